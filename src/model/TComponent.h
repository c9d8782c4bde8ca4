#pragma once
// A named object that can own other components. Destroying an owner destroys everything it
// owns; destroying a component takes it out of its owner's list and tells every registered
// destroy listener first, so structures that point at it can forget it.
#include "model/TPersistent.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class TComponentState : unsigned {
    csLoading = 1u << 0,   // filled by a read; cleared by Loaded
    csReading = 1u << 1,   // its own record is being read
    csWriting = 1u << 2,   // its own record is being written
    csDestroying = 1u << 3 // its destructor has started
};

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;

    std::string ClassName() const override { return "TComponent"; }

    // Names are 8-bit texts as the files store them.
    const std::string& Name() const { return FName; }
    // The rename rule: an equal name changes nothing; a non-empty name must be an identifier
    // (ASCII letter or "_" first, then ASCII letters, digits, "_"); a name that differs from the
    // current one other than in letter case must not be owned already by the owner (letter case
    // ignored). An empty name is always accepted and never clashes. Raises EComponentError.
    void SetName(const std::string& name);

    TComponent* Owner() const { return FOwner; }
    // Owned components in the order they were inserted.
    const std::vector<TComponent*>& Components() const { return FComponents; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    // The owned component with that name, letter case ignored; nullptr for an empty name or none.
    TComponent* FindComponent(const std::string& name) const;
    // Moves ownership: takes the component from its current owner (if any) and appends it here.
    // The name is checked against this owner's components first (EComponentError on a clash).
    void InsertComponent(TComponent* component);
    // Gives up ownership without destroying; the component then has no owner.
    void RemoveComponent(TComponent* component);

    // Component states.
    bool HasState(TComponentState state) const { return (FState & static_cast<unsigned>(state)) != 0; }
    void SetState(TComponentState state, bool on);
    // Run once a whole stream has been read into the component: clears the loading state.
    virtual void Loaded();

    // The 32-bit design position; its low half is the defined value "Left", its high half "Top".
    std::uint32_t DesignInfo() const { return FDesignInfo; }
    void SetDesignInfo(std::uint32_t value) { FDesignInfo = value; }
    std::uint16_t DesignLeft() const { return static_cast<std::uint16_t>(FDesignInfo & 0xFFFFu); }
    std::uint16_t DesignTop() const { return static_cast<std::uint16_t>(FDesignInfo >> 16); }
    void SetDesignLeft(std::uint16_t left) { FDesignInfo = (FDesignInfo & 0xFFFF0000u) | left; }
    void SetDesignTop(std::uint16_t top) { FDesignInfo = (FDesignInfo & 0x0000FFFFu) | (std::uint32_t(top) << 16); }

    // Process-wide listeners told about every component whose destructor starts (before its owned
    // components are destroyed). Returns an id for RemoveDestroyListener. Single GUI thread only.
    using DestroyListener = std::function<void(TComponent*)>;
    static int AddDestroyListener(DestroyListener listener);
    static void RemoveDestroyListener(int id);

    static bool IsIdentifier(const std::string& name);

    // The published Tag value (default 0); the system itself never sets it.
    std::int32_t Tag() const { return FTag; }
    void SetTag(std::int32_t value) { FTag = value; }

protected:
    // Marks the component as destroying and tells the destroy listeners, once. A derived class
    // whose listeners need its own data calls this first thing in its destructor (by the time
    // ~TComponent runs, the derived part is gone).
    void BeginDestroy();

private:
    std::string FName;
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    unsigned FState = 0;
    std::uint32_t FDesignInfo = 0;
    std::int32_t FTag = 0;
};
