#pragma once
// The process-wide list of pending global references: component references read as
// "RootName.ComponentName" and not yet resolved. Each entry records the object and property to
// set, the component whose record held it and the root of the read. Guarded by its own lock.
// Destroying a component drops every entry whose object, record component or read root it is,
// so an entry never points at a freed object.
#include <cstddef>
#include <string>
#include <vector>

class TComponent;
class TPersistent;
class TPropertyInfo;

class TPendingReferences {
public:
    struct Entry {
        TPersistent* Instance = nullptr;
        const TPropertyInfo* Property = nullptr;
        TComponent* Record = nullptr;   // the component whose record held the reference
        TComponent* ReadRoot = nullptr; // the root of the read that recorded it
        std::string RootName;
        std::string Name;
    };

    static void Add(Entry entry);
    // Resolves every pending reference: found global root -> set (component it owns under the
    // name, the root itself for "Owner", else nil) and done; no such root but the property
    // already holds a value -> dropped; otherwise it stays pending.
    static void Resolve();
    // Drops the entries recorded by reads into root; with nullptr, drops all.
    static void Drop(TComponent* readRoot);
    // Drops the entries that would set a property of instance (an object about to be freed,
    // such as a collection item that a read replaces).
    static void DropInstance(const TPersistent* instance);
    static std::size_t Count();
    static std::vector<Entry> Entries();
};
