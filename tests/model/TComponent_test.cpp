/*
 * Tests component ownership, naming and design position. Destroying an owner destroys what it
 * owns, down the chain. Names clash without regard to letter case and must have identifier form.
 * The design position packs left and top into one 32-bit value.
 */
#include "base/EComponentError.h"
#include "model/TComponent.h"

#include <gtest/gtest.h>

#include <memory>

TEST(TComponent, DestroyingAnOwnerDestroysWhatItOwnsAndAChildLeavesItsOwner)
{
    std::vector<TComponent*> destroyed;
    // The listener is global and captures destroyed by reference, so it is removed before that
    // vector goes out of scope.
    const int id = TComponent::AddDestroyListener([&](TComponent* c) { destroyed.push_back(c); });
    auto owner = std::make_unique<TComponent>();
    auto* a = new TComponent(owner.get());
    auto* b = new TComponent(a);
    auto* c = new TComponent(owner.get());
    delete c;
    // Deleting c took it out of its owner's list, leaving only a.
    ASSERT_EQ(owner->ComponentCount(), 1);
    EXPECT_EQ(owner->Components()[0], a);
    TComponent* ownerPointer = owner.get();
    owner.reset();
    TComponent::RemoveDestroyListener(id);
    // Listeners hear of a component before the components it owns.
    EXPECT_EQ(destroyed, (std::vector<TComponent*>{c, ownerPointer, a, b}));
}

TEST(TComponent, RenameRule)
{
    TComponent owner;
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("Alpha");
    EXPECT_THROW(b->SetName("alpha"), EComponentError);   // clash, letter case ignored
    // A refused rename keeps the old name.
    EXPECT_EQ(b->Name(), "");
    a->SetName("ALPHA");                                  // own name in other case: no clash
    EXPECT_EQ(a->Name(), "ALPHA");
    struct Case { const char* name; bool valid; };
    for (const Case& c : {Case{"_x1", true}, Case{"x", true}, Case{"1x", false}, Case{"a b", false},
                          Case{"a.b", false}, Case{"\xE4", false}, Case{"", true}}) {
        SCOPED_TRACE(testing::Message() << "name '" << c.name << "'");
        TComponent lone;
        if (c.valid)
            EXPECT_NO_THROW(lone.SetName(c.name));
        else
            EXPECT_THROW(lone.SetName(c.name), EComponentError);
    }
    // Any number of unnamed components share an owner.
    new TComponent(&owner);
    EXPECT_NO_THROW(b->SetName(""));
    // The three are a, b and the unnamed one.
    EXPECT_EQ(owner.ComponentCount(), 3);
}

TEST(TComponent, DesignPositionHalvesAreLeftAndTop)
{
    TComponent c;
    c.SetDesignLeft(392);
    c.SetDesignTop(0xFFFF);
    // Left goes in the low 16 bits and top in the high 16: 392 is 0x188, so the value is
    // 0xFFFF0188.
    EXPECT_EQ(c.DesignInfo(), 0xFFFF0188u);
    c.SetDesignLeft(0);
    EXPECT_EQ(c.DesignTop(), 0xFFFF);
    EXPECT_EQ(c.DesignLeft(), 0);
}
