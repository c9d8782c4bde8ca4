/*
 * Keeps a process-wide list of unresolved "RootName.ComponentName" references in one static List.
 * Its constructor subscribes to component destruction so that entries naming a destroyed component
 * are removed. Add appends under the list's mutex. Resolve sets and removes each entry whose root
 * is now registered. Drop and DropInstance remove entries by read root or by target object, and
 * Count and Entries return copies taken under the lock.
 */
#include "stream/TPendingReferences.h"

#include "model/TComponent.h"
#include "stream/TClassDescriptions.h"
#include "stream/TGlobalRoots.h"
#include "base/TNameText.h"
#include "stream/TPropertyInfo.h"

#include <algorithm>
#include <mutex>

namespace {

struct List {
    std::mutex Lock;
    std::vector<TPendingReferences::Entry> Entries;
    List()
    {
        // Registered once, when TheList first builds the list. Under the same lock it removes
        // every entry whose instance, record or read root is the destroyed component.
        TComponent::AddDestroyListener([this](TComponent* component) {
            std::lock_guard lock(Lock);
            if (Entries.empty())
                return;
            std::erase_if(Entries, [component](const TPendingReferences::Entry& e) {
                return e.Record == component || e.ReadRoot == component ||
                       e.Instance == static_cast<TPersistent*>(component);
            });
        });
    }
};

List& TheList()
{
    static List list;
    return list;
}

bool Accepts(const TPropertyInfo& property, const TComponent* component)
{
    // An empty declared class accepts any component; otherwise the component's class must be the
    // declared class or derive from it.
    return property.ObjectClassName.empty() ||
           TClassDescriptions::InheritsFrom(component->ClassName(), property.ObjectClassName);
}

} // namespace

void TPendingReferences::Add(Entry entry)
{
    List& list = TheList();
    std::lock_guard lock(list.Lock);
    list.Entries.push_back(std::move(entry));
}

void TPendingReferences::Resolve()
{
    List& list = TheList();
    // Each entry is taken out of the list before its setter runs, so a setter that destroys
    // components or reads streams never meets a half-handled entry.
    std::vector<Entry> pending;
    {
        std::lock_guard lock(list.Lock);
        // A snapshot taken under the lock. Each candidate is looked up again below, because the
        // live list can change while earlier setters run unlocked.
        pending = list.Entries;
    }
    for (const Entry& candidate : pending) {
        Entry entry;
        {
            std::lock_guard lock(list.Lock);
            // Still listed? (A setter run earlier may have destroyed its objects.)
            const auto found = std::find_if(list.Entries.begin(), list.Entries.end(), [&](const Entry& e) {
                // An entry is matched by instance, property, both names and read root; Record is
                // not compared.
                return e.Instance == candidate.Instance && e.Property == candidate.Property &&
                       e.RootName == candidate.RootName && e.Name == candidate.Name && e.ReadRoot == candidate.ReadRoot;
            });
            if (found == list.Entries.end())
                continue;
            entry = *found;
            TComponent* root = TGlobalRoots::Find(entry.RootName);
            if (!root) {
                // With no such root, the entry is dropped only if the property can be read and
                // already holds an object; otherwise it stays for a later Resolve.
                if (entry.Property->GetObject && entry.Property->GetObject(entry.Instance))
                    list.Entries.erase(found); // the property keeps the value it has
                continue;
            }
            list.Entries.erase(found);
        }
        TComponent* root = TGlobalRoots::Find(entry.RootName);
        TComponent* target = root->FindComponent(entry.Name);
        // A component that the property's class refuses counts as not found. The root itself is
        // taken only for the name Owner, compared by TNameText::Same; otherwise target stays
        // nullptr and the property is set to nil.
        if (target && !Accepts(*entry.Property, target))
            target = nullptr;
        if (!target && TNameText::Same(entry.Name, "Owner") && Accepts(*entry.Property, root))
            target = root;
        entry.Property->SetObject(entry.Instance, target);
    }
}

void TPendingReferences::Drop(TComponent* readRoot)
{
    List& list = TheList();
    std::lock_guard lock(list.Lock);
    // nullptr clears the whole list, whichever read recorded the entries.
    if (!readRoot)
        list.Entries.clear();
    else
        std::erase_if(list.Entries, [readRoot](const Entry& e) { return e.ReadRoot == readRoot; });
}

void TPendingReferences::DropInstance(const TPersistent* instance)
{
    List& list = TheList();
    std::lock_guard lock(list.Lock);
    std::erase_if(list.Entries, [instance](const Entry& e) { return e.Instance == instance; });
}

std::size_t TPendingReferences::Count()
{
    List& list = TheList();
    std::lock_guard lock(list.Lock);
    return list.Entries.size();
}

std::vector<TPendingReferences::Entry> TPendingReferences::Entries()
{
    List& list = TheList();
    std::lock_guard lock(list.Lock);
    return list.Entries;
}
