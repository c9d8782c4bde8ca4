/*
 * Implements ownership, naming, state bits and destroy notification for components. An inserted
 * component is appended to its owner's FComponents and records FOwner. The destructor first tells
 * the process-wide listeners, then deletes the components it owns, newest first, and then leaves
 * its own owner. Listeners sit in a static map keyed by increasing ids, so they run in the order
 * they were registered.
 */
#include "model/TComponent.h"

#include "base/EComponentError.h"
#include "base/TNameText.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>

namespace {

// Shared pointers: a listener removed while it runs stays alive until its call returns.
std::map<int, std::shared_ptr<TComponent::DestroyListener>>& Listeners()
{
    static std::map<int, std::shared_ptr<TComponent::DestroyListener>> listeners;
    return listeners;
}

} // namespace

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

void TComponent::BeginDestroy()
{
    // The csDestroying guard means a derived destructor that calls BeginDestroy, followed by
    // ~TComponent calling it again, notifies only once.
    if (HasState(TComponentState::csDestroying))
        return;
    SetState(TComponentState::csDestroying, true);
    // A listener may add or remove listeners: step by id instead of holding an iterator.
    auto& listeners = Listeners();
    for (auto it = listeners.begin(); it != listeners.end();) {
        const int id = it->first;
        // The local copy of the shared pointer keeps the listener alive if it removes itself
        // during the call.
        const std::shared_ptr<DestroyListener> listener = it->second;
        (*listener)(this);
        // upper_bound finds the next id even when the current entry was erased; listeners added
        // during the loop get higher ids and also run.
        it = listeners.upper_bound(id);
    }
}

TComponent::~TComponent()
{
    BeginDestroy();
    // Owned components go first, newest first, each leaving this list as it is destroyed.
    while (!FComponents.empty())
        delete FComponents.back();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

bool TComponent::IsIdentifier(const std::string& name)
{
    if (name.empty())
        return false;
    // Only ASCII letters and "_" count, so any byte above 0x7F fails.
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name[0]))
        return false;
    return std::all_of(name.begin() + 1, name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    for (TComponent* component : FComponents)
        if (TNameText::Same(component->FName, name))
            return component;
    return nullptr;
}

void TComponent::SetName(const std::string& name)
{
    if (name == FName)
        return;
    if (!name.empty() && !IsIdentifier(name))
        throw EComponentError("\"" + name + "\" is not a valid component name");
    // A rename that changes only letter case skips the clash check, which would otherwise find
    // this component itself.
    if (!name.empty() && FOwner && !TNameText::Same(name, FName) && FOwner->FindComponent(name))
        throw EComponentError("A component named " + name + " already exists");
    FName = name;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->FOwner == this)
        return;
    // The clash check runs before the component leaves its old owner, so a throw leaves ownership
    // unchanged; an empty name never clashes because FindComponent returns nullptr for it.
    if (FindComponent(component->FName))
        throw EComponentError("A component named " + component->FName + " already exists");
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* component)
{
    // From the back: components usually go newest first.
    const auto found = std::find(FComponents.rbegin(), FComponents.rend(), component);
    if (found == FComponents.rend())
        return;
    // std::next(found).base() turns the reverse iterator into the forward iterator for the same
    // element.
    FComponents.erase(std::next(found).base());
    component->FOwner = nullptr;
}

void TComponent::SetState(TComponentState state, bool on)
{
    if (on)
        FState |= static_cast<unsigned>(state);
    else
        FState &= ~static_cast<unsigned>(state);
}

void TComponent::Loaded() { SetState(TComponentState::csLoading, false); }

int TComponent::AddDestroyListener(DestroyListener listener)
{
    // Ids start at 1 and are never reused within a process.
    static int nextId = 1;
    const int id = nextId++;
    Listeners()[id] = std::make_shared<DestroyListener>(std::move(listener));
    return id;
}

void TComponent::RemoveDestroyListener(int id) { Listeners().erase(id); }
