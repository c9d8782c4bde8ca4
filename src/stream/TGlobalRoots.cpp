/*
 * Keeps the process-wide list of top-level roots in a function-local static that is built on first
 * use. Building it registers a destroy listener, so a component that is destroyed is removed from
 * the list under the list's own lock. Add and Remove take the name-space read guard before that
 * lock, while Find and All take only the list's lock. Add ignores nullptr and a root already
 * listed.
 */
#include "stream/TGlobalRoots.h"

#include "model/TComponent.h"
#include "stream/TNameSpaceLock.h"
#include "base/TNameText.h"

#include <algorithm>
#include <mutex>

namespace {

struct Roots {
    std::mutex Lock;
    std::vector<TComponent*> List;
    Roots()
    {
        // The listener captures this, which refers to the function-local static that lives until
        // the program exits.
        TComponent::AddDestroyListener([this](TComponent* component) {
            std::lock_guard lock(Lock);
            List.erase(std::remove(List.begin(), List.end(), component), List.end());
        });
    }
};

Roots& TheRoots()
{
    static Roots roots;
    return roots;
}

} // namespace

void TGlobalRoots::Add(TComponent* root)
{
    if (!root)
        return;
    // Lock order: the name-space read guard first, then the list's lock.
    TNameSpaceLock::ReadGuard nameSpace;
    Roots& roots = TheRoots();
    std::lock_guard lock(roots.Lock);
    // A duplicate is not added, so each root is listed once.
    if (std::find(roots.List.begin(), roots.List.end(), root) == roots.List.end())
        roots.List.push_back(root);
}

void TGlobalRoots::Remove(TComponent* root)
{
    TNameSpaceLock::ReadGuard nameSpace;
    Roots& roots = TheRoots();
    std::lock_guard lock(roots.Lock);
    roots.List.erase(std::remove(roots.List.begin(), roots.List.end(), root), roots.List.end());
}

TComponent* TGlobalRoots::Find(std::string_view name)
{
    if (name.empty())
        return nullptr;
    Roots& roots = TheRoots();
    std::lock_guard lock(roots.Lock);
    // This is a linear scan, and the first root added wins when two names differ only in letter
    // case.
    for (TComponent* root : roots.List)
        if (TNameText::Same(root->Name(), name))
            return root;
    return nullptr;
}

std::vector<TComponent*> TGlobalRoots::All()
{
    Roots& roots = TheRoots();
    std::lock_guard lock(roots.Lock);
    // Returns a copy, so the caller iterates without the lock, but the copy does not follow later
    // removals.
    return roots.List;
}
