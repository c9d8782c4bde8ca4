/*
 * Keeps per-component extra values in one mutex-guarded map from component pointer to an Entry of
 * named ordinals, strings and owned helper objects. Each list is searched by exact name, so letter
 * case counts here. The first call of TheStore also hooks a destroy listener that drops a
 * component's entry, so values never outlive their owner.
 */
#include "stream/TExtraValues.h"

#include "model/TComponent.h"
#include "model/TPersistent.h"

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct Entry {
    std::vector<std::pair<std::string, std::int32_t>> Ords;
    std::vector<std::pair<std::string, std::string>> Strs;
    std::vector<std::pair<std::string, std::unique_ptr<TPersistent>>> Objects;
};

struct Store {
    std::mutex Lock;
    std::unordered_map<const TComponent*, Entry> Entries;
};

// The store; its entry for a component goes when the component is destroyed.
Store& TheStore()
{
    static Store store;
    // Registered once, by the static's initializer on the first call; the lambda reaches store
    // without capturing it because store is a static local.
    static const int listener = TComponent::AddDestroyListener([](TComponent* component) {
        Entry gone;
        {
            std::lock_guard lock(store.Lock);
            const auto found = store.Entries.find(component);
            if (found == store.Entries.end())
                return;
            gone = std::move(found->second);
            store.Entries.erase(found);
        }
        // gone's helper objects are destroyed here, outside the lock.
    });
    (void)listener;
    return store;
}

// Linear search by exact, case-sensitive name; the returned pointer points into the vector and
// stays valid only until that vector grows.
template <class T> T* FindValue(std::vector<std::pair<std::string, T>>& values, std::string_view name)
{
    for (auto& [key, value] : values)
        if (key == name)
            return &value;
    return nullptr;
}

} // namespace

// Returns fallback both when owner has no entry and when its entry holds no value of that name.
std::int32_t TExtraValues::Ord(const TComponent* owner, std::string_view name, std::int32_t fallback)
{
    Store& store = TheStore();
    std::lock_guard lock(store.Lock);
    const auto found = store.Entries.find(owner);
    if (found == store.Entries.end())
        return fallback;
    const std::int32_t* value = FindValue(found->second.Ords, name);
    return value ? *value : fallback;
}

void TExtraValues::SetOrd(const TComponent* owner, std::string_view name, std::int32_t value)
{
    Store& store = TheStore();
    std::lock_guard lock(store.Lock);
    // operator[] makes an entry for an owner seen for the first time; Ord and Str only search, so
    // reading never adds an owner to OwnerCount.
    Entry& entry = store.Entries[owner];
    if (std::int32_t* existing = FindValue(entry.Ords, name))
        *existing = value;
    else
        entry.Ords.emplace_back(std::string(name), value);
}

std::string TExtraValues::Str(const TComponent* owner, std::string_view name)
{
    Store& store = TheStore();
    std::lock_guard lock(store.Lock);
    const auto found = store.Entries.find(owner);
    if (found == store.Entries.end())
        return {};
    const std::string* value = FindValue(found->second.Strs, name);
    return value ? *value : std::string();
}

void TExtraValues::SetStr(const TComponent* owner, std::string_view name, const std::string& value)
{
    Store& store = TheStore();
    std::lock_guard lock(store.Lock);
    Entry& entry = store.Entries[owner];
    if (std::string* existing = FindValue(entry.Strs, name))
        *existing = value;
    else
        entry.Strs.emplace_back(std::string(name), value);
}

TPersistent* TExtraValues::Object(const TComponent* owner, std::string_view name,
                                  const std::function<std::unique_ptr<TPersistent>()>& make)
{
    Store& store = TheStore();
    {
        std::lock_guard lock(store.Lock);
        const auto found = store.Entries.find(owner);
        if (found != store.Entries.end())
            if (std::unique_ptr<TPersistent>* object = FindValue(found->second.Objects, name))
                return object->get();
    }
    // make runs without the lock held, so it may itself call TExtraValues; if another thread
    // stored the same name meanwhile, the check below returns that object and made is destroyed
    // unused.
    std::unique_ptr<TPersistent> made = make();
    std::lock_guard lock(store.Lock);
    Entry& entry = store.Entries[owner];
    if (std::unique_ptr<TPersistent>* object = FindValue(entry.Objects, name))
        return object->get();
    entry.Objects.emplace_back(std::string(name), std::move(made));
    return entry.Objects.back().second.get();
}

std::size_t TExtraValues::OwnerCount()
{
    Store& store = TheStore();
    std::lock_guard lock(store.Lock);
    return store.Entries.size();
}
