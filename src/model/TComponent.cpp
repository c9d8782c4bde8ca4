#include "model/TComponent.h"

#include "model/EComponentError.h"

#include <algorithm>
#include <map>

namespace {

std::map<int, TComponent::DestroyListener>& Listeners()
{
    static std::map<int, TComponent::DestroyListener> listeners;
    return listeners;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    SetState(TComponentState::csDestroying, true);
    // Copy: a listener may add or remove listeners.
    const auto listeners = Listeners();
    for (const auto& [id, listener] : listeners)
        listener(this);
    // Owned components go first, newest first, each leaving this list as it is destroyed.
    while (!FComponents.empty())
        delete FComponents.back();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

bool TComponent::SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool TComponent::IsIdentifier(const std::string& name)
{
    if (name.empty())
        return false;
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
        if (SameText(component->FName, name))
            return component;
    return nullptr;
}

void TComponent::SetName(const std::string& name)
{
    if (name == FName)
        return;
    if (!name.empty() && !IsIdentifier(name))
        throw EComponentError("\"" + name + "\" is not a valid component name");
    if (!name.empty() && FOwner && !SameText(name, FName) && FOwner->FindComponent(name))
        throw EComponentError("A component named " + name + " already exists");
    FName = name;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->FOwner == this)
        return;
    if (FindComponent(component->FName))
        throw EComponentError("A component named " + component->FName + " already exists");
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* component)
{
    const auto found = std::find(FComponents.begin(), FComponents.end(), component);
    if (found == FComponents.end())
        return;
    FComponents.erase(found);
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
    static int nextId = 1;
    const int id = nextId++;
    Listeners()[id] = std::move(listener);
    return id;
}

void TComponent::RemoveDestroyListener(int id) { Listeners().erase(id); }
