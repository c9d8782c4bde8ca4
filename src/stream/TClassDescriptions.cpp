/*
 * Keeps one description per lower-cased class name in a function-local static table behind one
 * mutex. Register swaps in the new description and parks the replaced one in Retired, so pointers
 * handed out earlier still point at live objects. Find first makes sure the TPersistent and
 * TComponent descriptions exist, then looks the name up.
 */
#include "stream/TClassDescriptions.h"

#include "model/TPersistent.h"
#include "base/TNameText.h"
#include "stream/TStandardDescriptions.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

struct Table {
    std::mutex Lock;
    std::map<std::string, std::unique_ptr<TClassDescription>> ByName; // key: lower-case name
    std::vector<std::unique_ptr<TClassDescription>> Retired;           // replaced, kept valid
};

Table& TheTable()
{
    static Table table;
    return table;
}

// The base descriptions are registered on first use of the table.
void EnsureBase()
{
    static const bool done = [] {
        TStandardDescriptions::Persistent();
        TStandardDescriptions::Component();
        return true;
    }();
    (void)done;
}

} // namespace

const TClassDescription* TClassDescriptions::Register(TClassDescription description)
{
    Table& table = TheTable();
    std::lock_guard lock(table.Lock);
    // operator[] makes an empty slot for a new name; "Shop" and "SHOP" share one slot, and the
    // later registration wins.
    auto& slot = table.ByName[TNameText::Key(description.ClassName())];
    if (slot)
        table.Retired.push_back(std::move(slot));
    slot = std::make_unique<TClassDescription>(std::move(description));
    return slot.get();
}

const TClassDescription* TClassDescriptions::Find(std::string_view className)
{
    // Runs before table.Lock is taken, because Register locks that same std::mutex, which one
    // thread cannot lock twice.
    EnsureBase();
    Table& table = TheTable();
    const std::string key = TNameText::Key(className);
    std::lock_guard lock(table.Lock);
    const auto found = table.ByName.find(key);
    return found == table.ByName.end() ? nullptr : found->second.get();
}

const TClassDescription* TClassDescriptions::Of(const TPersistent* object)
{
    return object ? Find(object->ClassName()) : nullptr;
}

bool TClassDescriptions::InheritsFrom(std::string_view className, std::string_view baseName)
{
    // Compared by name first, so a class without a registered description still counts as
    // inheriting from itself.
    if (TNameText::Same(className, baseName))
        return true;
    const TClassDescription* description = Find(className);
    return description && description->InheritsFrom(baseName);
}
