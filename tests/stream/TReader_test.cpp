/*
 * Checks the stream reader by building byte streams by hand with TWriter primitives and reading
 * them into TKinds and TChild objects through TMemoryStream::ReadComponent. Build, Root and Child
 * lay out the records, so each expected offset in an error message can be counted from the bytes
 * they write. The tests cover value forms per property kind, error messages that carry an object
 * path and offsets, root naming against global roots, child creation, ordering and cleanup, local
 * and pending global references, collections, limits on hostile lengths and depth, and the
 * name-space lock. The registrations, the pending-reference list, the global roots and the Loaded
 * log are process-wide, so the fixture resets what it can and tests take back what they add.
 */
#include "StreamTestClasses.h"

#include "base/EClassNotFound.h"
#include "base/EComponentError.h"
#include "base/EReadError.h"
#include "stream/TGlobalRoots.h"
#include "stream/TNameSpaceLock.h"
#include "stream/TPendingReferences.h"
#include "base/TStreamLimits.h"

#include "support/ExpectThrow.h"
#include "support/TableRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// Builds a stream with the writer's primitives.
std::vector<std::uint8_t> Build(const std::function<void(TWriter&)>& write)
{
    // The writer lives in an inner block, so it is gone before TakeBytes hands over the stream's
    // bytes.
    TMemoryStream stream;
    {
        TWriter writer(stream);
        write(writer);
    }
    return stream.TakeBytes();
}

// "TPF0", a root record "TKinds" named name with the given properties and children.
std::vector<std::uint8_t> Root(const std::string& name, const std::function<void(TWriter&)>& properties,
                               const std::function<void(TWriter&)>& children = {})
{
    // The layout is signature, class name, object name, properties, end marker, children, end
    // marker. Offsets follow from it: "TPF0" is 4 bytes and Str("TKinds") is 7, so with the name
    // "Root" (5 bytes) the first property starts at 16, and with an empty name (1 byte) it starts
    // at 12.
    return Build([&](TWriter& w) {
        w.WriteSignature();
        w.WriteStr("TKinds");
        w.WriteStr(name);
        if (properties)
            properties(w);
        w.WriteListEnd();
        if (children)
            children(w);
        w.WriteListEnd();
    });
}

// Same record as the root without the signature. Callers write any prefix byte, such as 0xF1 or
// 0xF3, just before calling this.
void Child(TWriter& w, const std::string& name, const std::function<void(TWriter&)>& properties = {},
           const std::function<void(TWriter&)>& children = {}, const std::string& className = "TChild")
{
    w.WriteStr(className);
    w.WriteStr(name);
    if (properties)
        properties(w);
    w.WriteListEnd();
    if (children)
        children(w);
    w.WriteListEnd();
}

// Returns the root that was read, which is a newly created one when root is nullptr.
TComponent* ReadInto(TComponent* root, const std::vector<std::uint8_t>& bytes)
{
    TMemoryStream stream(bytes);
    return stream.ReadComponent(root);
}

class TReaderTest : public ::testing::Test {
protected:
    // Registration happens only once. The pending-reference list and the Loaded log outlive a
    // test, so both are reset here, and pending references are dropped again in TearDown.
    void SetUp() override
    {
        RegisterStreamTestClasses();
        TPendingReferences::Drop(nullptr);
        GlobalLoadedOrder().clear();
    }
    void TearDown() override { TPendingReferences::Drop(nullptr); }
};

} // namespace

TEST_F(TReaderTest, SignatureAndTruncation)
{
    // A signature alone, a short signature and a wrong signature each raise EReadError. The root
    // keeps its name "Keep", so nothing is applied before the record is complete.
    TKinds k;
    k.SetName("Keep");
    EXPECT_THROW(ReadInto(&k, Bytes({'T', 'P', 'F', '0'})), EReadError);
    EXPECT_THROW(ReadInto(&k, Bytes({'T', 'P', 'F'})), EReadError);
    EXPECT_THROW(ReadInto(&k, Bytes({'T', 'P', 'F', '1', 6, 'T', 'K', 'i', 'n', 'd', 's', 0, 0, 0})), EReadError);
    EXPECT_EQ(k.Name(), "Keep");
    // The name "Other" takes 6 bytes, so Caption's name starts at 4 + 7 + 6 = 17. A cut at 20
    // leaves its length byte and "Ca", which is why the error names "Other.Ca" at offset 17 and
    // the end at 20.
    const auto whole = Root("Other", [](TWriter& w) { w.WritePropName("Caption"); w.WriteString("x");
});
    // A stream that ends inside a property path names the object and the path read so far.
    EXPECT_TRUE(ExpectThrow<EReadError>(
        [&] { ReadInto(&k, std::vector<std::uint8_t>(whole.begin(), whole.begin() + 20)); },
        "Error reading Other.Ca at offset 17: Unexpected end of stream at offset 20"));
    // Every cut of a valid stream fails cleanly.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        // Every prefix of the valid stream, including the empty one, must raise EReadError. Each
        // cut gets its own target.
        TKinds target;
        EXPECT_THROW(ReadInto(&target, std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n))), EReadError) << n;
    }
}

TEST_F(TReaderTest, ValueFormsByPropertyKind)
{
    struct Case {
        const char* Name;
        std::function<void(TWriter&)> Entry;
        std::function<bool(const TKinds&)> Check;
    };
    // Each row writes one property entry into an unnamed root and then checks the field. The rows
    // show the accepted forms: identifiers and names matched in any case, integers cut to width, a
    // set's name list ended by an empty string, floats taken from integers, long strings, and
    // defined properties.
    const Case cases[] = {
        {"boolean byte 08", [](TWriter& w) { w.WritePropName("Flag"); w.WriteBoolean(false); }, [](const TKinds& k) { return !k.Flag; }},
        {"boolean ident in any case", [](TWriter& w) { w.WritePropName("flag"); w.WriteValue(vaIdent); w.WriteStr("fALSE"); }, [](const TKinds& k) { return !k.Flag; }},
        {"enumeration name in any case", [](TWriter& w) { w.WritePropName("Align"); w.WriteValue(vaIdent); w.WriteStr("ALBOTTOM"); }, [](const TKinds& k) { return k.Align == 2; }},
        {"integer from 32-bit form", [](TWriter& w) { w.WritePropName("Int16"); w.WriteValue(vaInt32); w.WriteInt32(-2); }, [](const TKinds& k) { return k.Int16 == -2; }},
        {"integer cut to the unsigned width", [](TWriter& w) { w.WritePropName("UInt8"); w.WriteInteger(0x1FE); }, [](const TKinds& k) { return k.UInt8 == 0xFE; }},
        {"integer cut to the signed width", [](TWriter& w) { w.WritePropName("Int8"); w.WriteInteger(200); }, [](const TKinds& k) { return k.Int8 == -56; }},
        {"colour by name in any case", [](TWriter& w) { w.WritePropName("Color"); w.WriteValue(vaIdent); w.WriteStr("CLRED"); }, [](const TKinds& k) { return k.Color == 0xFF; }},
        {"colour as integer", [](TWriter& w) { w.WritePropName("Color"); w.WriteInteger(0x123456); }, [](const TKinds& k) { return k.Color == 0x123456; }},
        {"charset of the embedded font", [](TWriter& w) { w.WritePropName("Font.Charset"); w.WriteValue(vaIdent); w.WriteStr("OEM_CHARSET"); }, [](const TKinds& k) { return k.Font.Charset == 255; }},
        {"path in any case", [](TWriter& w) { w.WritePropName("fONT.nAME"); w.WriteString("Arial"); }, [](const TKinds& k) { return k.Font.Name == "Arial"; }},
        {"char", [](TWriter& w) { w.WritePropName("Char"); w.WriteChar('\xE9'); }, [](const TKinds& k) { return k.Char == 0xE9; }},
        {"set", [](TWriter& w) { w.WritePropName("Options"); w.WriteValue(vaSet); w.WriteStr("OPC"); w.WriteStr("opA"); w.WriteStr(""); }, [](const TKinds& k) { return k.Options == 0b101; }},
        {"float from integer", [](TWriter& w) { w.WritePropName("Ratio"); w.WriteInteger(-3); }, [](const TKinds& k) { return k.Ratio == -3.0; }},
        {"single float rounds", [](TWriter& w) { w.WritePropName("Scale"); w.WriteFloat(0.1); }, [](const TKinds& k) { return k.Scale == static_cast<double>(0.1f); }},
        {"long string", [](TWriter& w) { w.WritePropName("Caption"); w.WriteValue(vaLString); w.WriteInt32(2); w.Write("ab", 2); }, [](const TKinds& k) { return k.Caption == "ab"; }},
        {"8-bit text kept byte for byte", [](TWriter& w) { w.WritePropName("Caption"); w.WriteString(std::string("\x00\xFF\x80", 3)); }, [](const TKinds& k) { return k.Caption == std::string("\x00\xFF\x80", 3); }},
        {"method nil", [](TWriter& w) { w.WritePropName("OnEvent"); w.WriteIdent("nil"); }, [](const TKinds& k) { return !k.OnEvent.Assigned(); }},
        {"method bound to the root", [](TWriter& w) { w.WritePropName("OnEvent"); w.WriteIdent("handleevent"); }, [](const TKinds& k) { return k.OnEvent.Name == "HandleEvent" && k.OnEvent.Data == &k; }},
        {"variant tag 2 is a signed byte", [](TWriter& w) { w.WritePropName("Value"); w.WriteInteger(-5); }, [](const TKinds& k) { return k.Value.AsInteger() == -5; }},
        {"variant null", [](TWriter& w) { w.WritePropName("Value"); w.WriteValue(vaNull); }, [](const TKinds& k) { return k.Value.Type() == TVarType::varNull; }},
        {"variant wide string", [](TWriter& w) { w.WritePropName("Value"); w.WriteWideString(u"\u20AC"); }, [](const TKinds& k) { return k.Value.AsOleStr() == u"\u20AC"; }},
        {"variant currency", [](TWriter& w) { w.WritePropName("Value"); w.WriteCurrency(-12345); }, [](const TKinds& k) { return k.Value == TVariant::Currency(-12345); }},
        {"design position", [](TWriter& w) { w.WritePropName("Left"); w.WriteInteger(0x12345); w.WritePropName("Top"); w.WriteInteger(7); }, [](const TKinds& k) { return k.DesignInfo() == 0x00072345u; }},
        {"strings replace the list", [](TWriter& w) { w.WritePropName("Strings"); w.WriteListBegin(); w.WriteString("a"); w.WriteListEnd(); }, [](const TKinds& k) { return k.Lines == std::vector<std::string>{"a"}; }},
        {"binary", [](TWriter& w) { w.WritePropName("Data"); w.WriteBinary("\x01\x02", 2); }, [](const TKinds& k) { return k.Data == Bytes({1, 2}); }},
        {"repeated property: last wins", [](TWriter& w) { w.WritePropName("Int32"); w.WriteInteger(1); w.WritePropName("Int32"); w.WriteInteger(2); }, [](const TKinds& k) { return k.Int32 == 2; }},
    };
    // A fresh TKinds for each row. Lines starts as {"old"} so the Strings row can show that the
    // list is replaced rather than appended to.
    ForEachRow(cases, [&](const Case& c) {
        TKinds k;
        k.Lines = {"old"};
        // The root name is empty, so every entry here begins at offset 12.
        ReadInto(&k, Root("", c.Entry));
        EXPECT_TRUE(c.Check(k)) << c.Name;
    });
}

TEST_F(TReaderTest, PropertyErrorsCarryObjectPathAndCause)
{
    struct Case {
        const char* Name;
        std::function<void(TWriter&)> Entry;
        std::string Expected;
    };
    // Messages read "Error reading <object>.<path> at offset <start of the property name>:
    // <cause>", and the cause may give the offset of the value's tag. For "Int8" the name takes 5
    // bytes from 16, so the wrong tag sits at 21. For "List" the collection tag at 21 and the
    // two-byte integer 1 push the expected list tag to 24.
    const Case cases[] = {
        {"unknown property", [](TWriter& w) { w.WritePropName("Nope"); w.WriteInteger(1); }, "Error reading Root.Nope at offset 16: Property Nope does not exist"},
        {"unknown path part", [](TWriter& w) { w.WritePropName("Nope.X"); w.WriteInteger(1); }, "Error reading Root.Nope.X at offset 16: Property Nope does not exist"},
        {"path through a non-object", [](TWriter& w) { w.WritePropName("Caption.X"); w.WriteInteger(1); }, "Error reading Root.Caption.X at offset 16: Invalid property path"},
        {"path through nil", [](TWriter& w) { w.WritePropName("Link.Name"); w.WriteString("x"); }, "Error reading Root.Link.Name at offset 16: Invalid property path"},
        {"read-only", [](TWriter& w) { w.WritePropName("ReadOnly"); w.WriteInteger(1); }, "Error reading Root.ReadOnly at offset 16: Property ReadOnly is read-only"},
        {"wrong tag", [](TWriter& w) { w.WritePropName("Int8"); w.WriteString("x"); }, "Error reading Root.Int8 at offset 16: Integer value expected at offset 21"},
        {"identifier on a type without map", [](TWriter& w) { w.WritePropName("Int32"); w.WriteValue(vaIdent); w.WriteStr("clRed"); }, "Error reading Root.Int32 at offset 16: Invalid property value clRed"},
        {"unknown enumeration name", [](TWriter& w) { w.WritePropName("Align"); w.WriteValue(vaIdent); w.WriteStr("alLeft"); }, "Error reading Root.Align at offset 16: Invalid property value alLeft"},
        {"unknown set element", [](TWriter& w) { w.WritePropName("Options"); w.WriteValue(vaSet); w.WriteStr("opZ"); w.WriteStr(""); }, "Error reading Root.Options at offset 16: Invalid property value opZ"},
        {"char of two bytes", [](TWriter& w) { w.WritePropName("Char"); w.WriteString("ab"); }, "Error reading Root.Char at offset 16: Character value expected at offset 22"},
        {"unknown method", [](TWriter& w) { w.WritePropName("OnEvent"); w.WriteIdent("N1Click"); }, "Error reading Root.OnEvent at offset 16: Method N1Click not found"},
        {"variant with a set", [](TWriter& w) { w.WritePropName("Value"); w.WriteValue(vaSet); w.WriteStr(""); }, "Error reading Root.Value at offset 16: Variant value expected at offset 22"},
        {"64-bit integer property", [](TWriter& w) { w.WritePropName("Big"); w.WriteInteger(1); }, "Error reading Root.Big at offset 16: Property Big cannot be read from a stream"},
        {"binary value needs tag 10", [](TWriter& w) { w.WritePropName("Data"); w.WriteString("x"); }, "Error reading Root.Data at offset 16: Binary value expected at offset 21"},
        {"tag above 18", [](TWriter& w) { w.WritePropName("Value"); w.WriteValue(static_cast<TValueType>(19)); }, "Error reading Root.Value at offset 16: Invalid value tag 19 at offset 22"},
        {"collection on a plain object", [](TWriter& w) { w.WritePropName("Font"); w.WriteValue(vaCollection); w.WriteListEnd(); }, "Error reading Root.Font at offset 16: Property Font does not hold a collection"},
        {"collection item without list tag", [](TWriter& w) { w.WritePropName("List"); w.WriteValue(vaCollection); w.WriteInteger(1); w.WriteInteger(2); }, "Error reading Root.List at offset 16: List expected at offset 24"},
    };
    // Every entry begins at offset 16, after "TPF0" and the root's header.
    ForEachRow(cases, [&](const Case& c) {
        // A fresh root for each row, so an earlier failure cannot leave state behind.
        TKinds k;
        EXPECT_TRUE(ExpectThrow<EReadError>([&] { ReadInto(&k, Root("Root", c.Entry)); }, c.Expected));
    });
    // An unnamed object is named by its class.
    TKinds k;
    // With an empty name the message uses the class, TKinds, and the entry starts at 12 because
    // the empty name takes one byte.
    EXPECT_TRUE(ExpectThrow<EReadError>(
        [&] { ReadInto(&k, Root("", [](TWriter& w) { w.WritePropName("Nope"); w.WriteInteger(1); })); },
        "Error reading TKinds.Nope at offset 12: Property Nope does not exist"));
}

TEST_F(TReaderTest, PathsDoNotStepThroughReferences)
{
    // Link holds a component, yet the path Link.Number is refused and the target's Number stays 0.
    // Paths go only through embedded objects such as Font, not through references.
    TKinds k;
    auto* target = new TChild(&k);
    target->SetName("Target");
    k.Link = target;
    EXPECT_TRUE(ExpectThrow<EReadError>(
        [&] { ReadInto(&k, Root("", [](TWriter& w) { w.WritePropName("Link.Number"); w.WriteInteger(3); })); },
        "Error reading TKinds.Link.Number at offset 12: Invalid property path"));
    EXPECT_EQ(target->Number, 0);
}

TEST_F(TReaderTest, RootNameIsMadeUniqueAmongGlobalRoots)
{
    // MainForm is a global root, and "mainform" clashes with it without regard to case, so the
    // stream's spelling gets the suffix _1. Once MainForm_1 is also a global root, "MainForm"
    // skips _1 and becomes MainForm_2.
    TComponent mainForm;
    mainForm.SetName("MainForm");
    TComponent other;
    other.SetName("MainForm_1");
    TGlobalRoots::Add(&mainForm);
    // Owned by mainForm, which frees it when the test ends.
    auto* k = new TKinds(&mainForm);
    ReadInto(k, Root("mainform", {}));
    EXPECT_EQ(k->Name(), "mainform_1");
    TGlobalRoots::Add(&other);
    ReadInto(k, Root("MainForm", {}));
    EXPECT_EQ(k->Name(), "MainForm_2");
    // Taken out of the shared global-root list before the locals go out of scope, so later tests
    // do not see them.
    TGlobalRoots::Remove(&other);
    TGlobalRoots::Remove(&mainForm);
}

TEST_F(TReaderTest, RootNameClashOrInvalidNameRaisesAndReadsNothingElse)
{
    // "taken" clashes with the sibling "Taken" in the same owner and raises EComponentError. The
    // Int8 entry that follows the name is never applied, and the old name stays.
    TComponent owner;
    auto* taken = new TComponent(&owner);
    taken->SetName("Taken");
    auto* k = new TKinds(&owner);
    k->SetName("Mine");
    EXPECT_THROW(ReadInto(k, Root("taken", [](TWriter& w) { w.WritePropName("Int8"); w.WriteInteger(9); })), EComponentError);
    EXPECT_EQ(k->Name(), "Mine");
    EXPECT_EQ(k->Int8, 0);
    EXPECT_THROW(ReadInto(k, Root("1bad", {})), EComponentError);
    EXPECT_EQ(k->Name(), "Mine");
}

TEST_F(TReaderTest, RootClassNameIsNotComparedAndTrailingBytesAreLeft)
{
    // The root's class name in the stream is not checked against the target. Reading stops after
    // the root's last end marker and leaves the four extra bytes unread.
    auto bytes = Build([](TWriter& w) {
        w.WriteSignature();
        w.WriteStr("TSomethingElse");
        w.WriteStr("");
        w.WritePropName("Int8");
        w.WriteInteger(4);
        w.WriteListEnd();
        w.WriteListEnd();
    });
    const std::size_t end = bytes.size();
    bytes.insert(bytes.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    TKinds k;
    TMemoryStream stream(bytes);
    stream.ReadComponent(&k);
    EXPECT_EQ(k.Int8, 4);
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(end));
}

TEST_F(TReaderTest, ChildrenAreAddedToExistingOnesWithRenameRuleAndLoadedOrder)
{
    // The existing child stays first, and each child read is appended after it. Several unnamed
    // children are allowed, and the child with Number 2 is attached under the first new child, not
    // under the root.
    TKinds k;
    auto* existing = new TChild(&k);
    existing->Parent = &k;
    k.Children.push_back(existing);
    ReadInto(&k, Root("Root", {}, [](TWriter& w) {
        Child(w, "", [](TWriter& p) { p.WritePropName("Number"); p.WriteInteger(1); },
              [](TWriter& c) { Child(c, "", [](TWriter& p) { p.WritePropName("Number"); p.WriteInteger(2); });
          });
        Child(w, "", [](TWriter& p) { p.WritePropName("Number"); p.WriteInteger(3);
    });
        Child(w, "Named");
    }));
    ASSERT_EQ(k.Children.size(), 4u);
    EXPECT_EQ(k.Children[0], existing);
    auto* first = static_cast<TChild*>(k.Children[1]);
    EXPECT_EQ(first->Number, 1);
    ASSERT_EQ(first->Children.size(), 1u);
    EXPECT_EQ(static_cast<TChild*>(first->Children[0])->Number, 2);
    EXPECT_EQ(static_cast<TChild*>(k.Children[3])->Name(), "Named");
    EXPECT_EQ(first->Owner(), &k); // owner of created children defaults to the root
    // Root first, then every object after its own children; loading cleared.
    EXPECT_EQ(GlobalLoadedOrder(), (std::vector<std::string>{"Root", "#2", "#1", "#3", "Named"}));
    EXPECT_FALSE(first->HasState(TComponentState::csLoading));
    EXPECT_FALSE(k.HasState(TComponentState::csReading));
}

TEST_F(TReaderTest, FailureInAChildFreesWhatWasCreatedOnTheWayAndKeepsEarlierChildren)
{
    // The second child's grandchild list holds "Done" and then "a", and "a" clashes with the
    // root-owned "A". This checks that a failure frees only the unfinished chain and keeps what
    // had already been applied.
    TKinds k;
    int destroyed = 0;
    // Counts every component destroyed while it is registered.
    const int id = TComponent::AddDestroyListener([&](TComponent*) { ++destroyed;
});
    const auto bytes = Root("NewName", [](TWriter& w) { w.WritePropName("Int8"); w.WriteInteger(5); },
                            [](TWriter& w) {
                                Child(w, "A");
                                Child(w, "", {}, [](TWriter& c) {
                                    Child(c, "", {}, [](TWriter& g) { Child(g, "Done"); Child(g, "a");
                                }); // clash
                                });
                            });
    EXPECT_THROW(ReadInto(&k, bytes), EComponentError);
    // Removed before the asserts, because the lambda captures destroyed, which is declared after k
    // and so is gone before k's destructor runs.
    TComponent::RemoveDestroyListener(id);
    EXPECT_EQ(destroyed, 3); // the clashing child and the two enclosing it
    ASSERT_EQ(k.Children.size(), 1u);
    EXPECT_EQ(k.Children[0]->Name(), "A");
    // "Done" was completed: it stays with its owner (the root), its freed parent gone.
    ASSERT_EQ(k.ComponentCount(), 2);
    EXPECT_EQ(static_cast<TChild*>(k.FindComponent("Done"))->Parent, nullptr);
    // The name and Int8 read before the failure are kept, and the loading and reading states stay
    // set on the root and its surviving child.
    EXPECT_EQ(k.Name(), "NewName");
    EXPECT_EQ(k.Int8, 5);
    EXPECT_TRUE(GlobalLoadedOrder().empty()); // Loaded runs for nothing
    EXPECT_TRUE(k.HasState(TComponentState::csLoading));
    EXPECT_TRUE(k.HasState(TComponentState::csReading));
    EXPECT_TRUE(k.Children[0]->HasState(TComponentState::csLoading));
}

TEST_F(TReaderTest, ClassLookupInheritedAndChildPosition)
{
    // An unknown class raises EClassNotFound, while "tchild" in lower case finds TChild.
    TKinds k;
    EXPECT_THROW(ReadInto(&k, Root("", {}, [](TWriter& w) { Child(w, "", {}, {}, "TUnknown"); })), EClassNotFound);
    // TKinds is registered; TChild is also a field class of the root.
    ReadInto(&k, Root("", {}, [](TWriter& w) { Child(w, "X", {}, {}, "tchild"); }));
    ASSERT_EQ(k.Children.size(), 1u);
    auto* x = static_cast<TChild*>(k.Children[0]);
    // Inherited: the existing "X" is filled, its parent stays; child position 0 moves it first.
    auto* holder = new TChild(&k);
    holder->SetName("Holder");
    k.Children.push_back(holder);
    holder->Parent = &k;
    ReadInto(&k, Root("", {}, [](TWriter& w) {
        w.WriteValue(static_cast<TValueType>(0xF3));
        w.WriteInteger(0);
        Child(w, "Holder", [](TWriter& p) { p.WritePropName("Number"); p.WriteInteger(8);
    });
    }));
    EXPECT_EQ(holder->Number, 8);
    ASSERT_EQ(k.Children.size(), 2u);
    EXPECT_EQ(k.Children[0], holder);
    EXPECT_EQ(k.Children[1], x);
    // With the 0xF1 prefix, a child name that the root does not hold raises EReadError.
    EXPECT_THROW(ReadInto(&k, Root("", {}, [](TWriter& w) { w.WriteValue(static_cast<TValueType>(0xF1)); Child(w, "Missing"); })),
                 EReadError);
}

TEST_F(TReaderTest, ReadWithoutRootCreatesTheRegisteredClass)
{
    // With no root, the registered TKinds is created with no owner, named from the stream and
    // filled. The caller deletes it.
    TComponent* root = ReadInto(nullptr, Root("Fresh", [](TWriter& w) { w.WritePropName("Int8"); w.WriteInteger(3); }));
    ASSERT_NE(dynamic_cast<TKinds*>(root), nullptr);
    EXPECT_EQ(root->Name(), "Fresh");
    EXPECT_EQ(root->Owner(), nullptr);
    EXPECT_EQ(static_cast<TKinds*>(root)->Int8, 3);
    delete root;
    // A read that fails after creating the root frees it, which gives exactly one destruction.
    int destroyed = 0;
    const int id = TComponent::AddDestroyListener([&](TComponent*) { ++destroyed;
});
    EXPECT_THROW(ReadInto(nullptr, Root("Fresh", [](TWriter& w) { w.WritePropName("Nope"); w.WriteInteger(3); })), EReadError);
    TComponent::RemoveDestroyListener(id);
    EXPECT_EQ(destroyed, 1); // the created root is freed
    // The root record names an unregistered class, so no object is created and EClassNotFound is
    // raised.
    EXPECT_THROW(ReadInto(nullptr, Build([](TWriter& w) { w.WriteSignature(); Child(w, "", {}, {}, "TNotRegistered"); })), EClassNotFound);
}

TEST_F(TReaderTest, LocalReferences)
{
    struct Case {
        const char* Name;
        const char* Ident;
        std::function<TComponent*(TKinds&)> Expected;
    };
    // Local names are looked up among the root's owned components without regard to case. "Owner"
    // means the root itself, a missing name gives nil, and a leading dot still counts as local.
    const Case cases[] = {
        {"owned component, any case", "target", [](TKinds& k) { return k.FindComponent("Target"); }},
        {"Owner is the root", "OWNER", [](TKinds& k) { return static_cast<TComponent*>(&k); }},
        {"missing name gives nil", "Nobody", [](TKinds&) { return static_cast<TComponent*>(nullptr); }},
        {"leading dot is local", ".Target", [](TKinds& k) { return k.FindComponent("Target"); }},
    };
    ForEachRow(cases, [&](const Case& c) {
        // A fresh root and target for each row. Link is preset so that the nil row shows the read
        // overwriting it.
        TKinds k;
        auto* target = new TChild(&k);
        target->SetName("Target");
        k.Link = target; // overwritten by the read, also with nil
        const std::string ident = c.Ident;
        ReadInto(&k, Root("", [&](TWriter& w) { w.WritePropName("Link"); w.WriteValue(vaIdent); w.WriteStr(ident); }));
        EXPECT_EQ(k.Link, c.Expected(k)) << c.Name;
    });
}

TEST_F(TReaderTest, ReferenceToAComponentOfTheWrongClassIsNotFound)
{
    // TChild.Link accepts only TKinds; "Owner" is a TKinds, "Other" a TChild.
    TClassDescription d("TChildWithLink", TClassDescriptions::Find("TChild"));
    // Declares Link again, typed TKinds and stored in Parent, on a description derived from
    // TChild's.
    d.AddObject("Link", "TKinds", [](TPersistent* p) { return static_cast<TPersistent*>(static_cast<TChild*>(p)->Parent); },
                [](TPersistent* p, TPersistent* v) { static_cast<TChild*>(p)->Parent = static_cast<TComponent*>(v);
            });
    TClassDescriptions::Register(std::move(d));
    // A local class whose ClassName matches the description registered above.
    class TChildWithLink : public TChild {
    public:
        using TChild::TChild;
        std::string ClassName() const override { return "TChildWithLink"; }
    };
    // "Owner" resolves to the root, a TKinds, and is accepted. "Other" is a TChild, so it is
    // treated as not found and Link reads as nil.
    TKinds k;
    auto* other = new TChild(&k);
    other->SetName("Other");
    auto* probe = new TChildWithLink(&k);
    probe->SetName("Probe");
    auto readLink = [&](const std::string& ident) {
        ReadInto(&k, Root("", {}, [&](TWriter& w) {
            // With the 0xF1 prefix the record fills the existing Probe instead of creating a
            // child.
            w.WriteValue(static_cast<TValueType>(0xF1));
            Child(w, "Probe", [&](TWriter& p) { p.WritePropName("Link"); p.WriteValue(vaIdent); p.WriteStr(ident);
        });
        }));
    };
    readLink("Owner");
    EXPECT_EQ(probe->Parent, &k);
    readLink("Other");
    EXPECT_EQ(probe->Parent, nullptr);
    probe->Parent = nullptr;
}

TEST_F(TReaderTest, GlobalReferencesLifetime)
{
    // Builds a root whose Link is the identifier given, in the form "Root.Name" for global
    // references.
    const auto linkTo = [](const std::string& ident) {
        return Root("", [ident](TWriter& w) { w.WritePropName("Link"); w.WriteValue(vaIdent); w.WriteStr(ident);
    });
    };
    TComponent mainForm;
    mainForm.SetName("MainForm");
    auto* menu = new TComponent(&mainForm);
    menu->SetName("LV_Menu");

    // Not a global root yet, property nil: stays pending.
    TKinds k;
    // MainForm is not a global root yet and Link is nil, so the reference waits in the pending
    // list.
    ReadInto(&k, linkTo("MainForm.LV_Menu"));
    EXPECT_EQ(k.Link, nullptr);
    EXPECT_EQ(TPendingReferences::Count(), 1u);
    // A later read (of anything) resolves it once the root exists.
    TGlobalRoots::Add(&mainForm);
    TKinds other;
    // Once MainForm is a global root, any later read resolves the waiting reference, even a read
    // that has nothing to do with it.
    ReadInto(&other, Root("", {}));
    EXPECT_EQ(k.Link, menu);
    EXPECT_EQ(TPendingReferences::Count(), 0u);
    // Found root: "Owner" is the root itself, an unknown name is nil.
    ReadInto(&k, linkTo("mainform.owner"));
    EXPECT_EQ(k.Link, &mainForm);
    ReadInto(&k, linkTo("MainForm.Nothing"));
    EXPECT_EQ(k.Link, nullptr);
    TGlobalRoots::Remove(&mainForm);
    // Unknown root but the property holds a value: dropped, value kept.
    k.Link = menu;
    ReadInto(&k, linkTo("Elsewhere.X"));
    EXPECT_EQ(k.Link, menu);
    EXPECT_EQ(TPendingReferences::Count(), 0u);
    // Destroying the object that holds a pending reference drops it.
    {
        // Destroying the object that waits for a reference removes its pending entry.
        auto doomed = std::make_unique<TKinds>();
        ReadInto(doomed.get(), linkTo("Elsewhere.X"));
        EXPECT_EQ(TPendingReferences::Count(), 1u);
    }
    EXPECT_EQ(TPendingReferences::Count(), 0u);
    // A failed read into a root drops the references of reads into that root only.
    TKinds keep;
    k.Link = nullptr;
    ReadInto(&keep, linkTo("Elsewhere.Y"));
    ReadInto(&k, linkTo("Elsewhere.X"));
    EXPECT_EQ(TPendingReferences::Count(), 2u);
    EXPECT_THROW(ReadInto(&k, Root("", [](TWriter& w) { w.WritePropName("Nope"); w.WriteInteger(1); })), EReadError);
    ASSERT_EQ(TPendingReferences::Count(), 1u);
    EXPECT_EQ(TPendingReferences::Entries()[0].Instance, &keep);
}

TEST_F(TReaderTest, Collections)
{
    // A preset item with Value 42 shows what an empty collection leaves in place.
    TKinds k;
    k.List.Items.push_back(std::make_unique<TKindsItem>());
    k.List.Items.back()->Value = 42;
    // An empty collection leaves the items in place.
    ReadInto(&k, Root("", [](TWriter& w) { w.WritePropName("List"); w.WriteValue(vaCollection); w.WriteListEnd(); }));
    ASSERT_EQ(k.List.Items.size(), 1u);
    EXPECT_EQ(k.List.Items[0]->Value, 42);
    // A non-empty one replaces them; order numbers are skipped.
    ReadInto(&k, Root("", [](TWriter& w) {
        w.WritePropName("List");
        w.WriteValue(vaCollection);
        // An order number before an item is read and skipped; the items are still appended in
        // stream order.
        w.WriteInteger(7);
        w.WriteListBegin();
        w.WritePropName("Value");
        w.WriteInteger(1);
        w.WriteListEnd();
        w.WriteListBegin();
        w.WritePropName("Text");
        w.WriteString("two");
        w.WriteListEnd();
        w.WriteListEnd();
    }));
    ASSERT_EQ(k.List.Items.size(), 2u);
    EXPECT_EQ(k.List.Items[0]->Value, 1);
    EXPECT_EQ(k.List.Items[1]->Text, "two");
}

TEST_F(TReaderTest, HostileLengthsAndNesting)
{
    // Each length is refused at its own offset, before anything is allocated. For Data the name
    // starts at 12 and takes 5 bytes, the tag is at 17 and the length at 18, and only the 2 end
    // markers remain. A wide string length of 0x7FFFFFFF counts characters, so 2147483647 × 2 =
    // 4294967294 bytes are checked.
    TKinds k;
    // A binary value claiming 2 GB, a negative one, a long string claiming more than remains:
    // refused at the offset of the length, before anything is allocated.
    const struct {
        const char* Name;
        std::function<void(TWriter&)> Entry;
        const char* Message;
    } entries[] = {
        {"binary of 2 GB", [](TWriter& w) { w.WritePropName("Data"); w.WriteValue(vaBinary); w.WriteInt32(0x7FFFFFFF); }, "Error reading TKinds.Data at offset 12: Length 2147483647 exceeds the 2 bytes that remain at offset 18"},
        {"negative binary", [](TWriter& w) { w.WritePropName("Data"); w.WriteValue(vaBinary); w.WriteInt32(-1); }, "Error reading TKinds.Data at offset 12: Negative length -1 at offset 18"},
        {"negative long string", [](TWriter& w) { w.WritePropName("Caption"); w.WriteValue(vaLString); w.WriteInt32(-100); }, "Error reading TKinds.Caption at offset 12: Negative length -100 at offset 21"},
        {"long string beyond the end", [](TWriter& w) { w.WritePropName("Caption"); w.WriteValue(vaLString); w.WriteInt32(1000); }, "Error reading TKinds.Caption at offset 12: Length 1000 exceeds the 2 bytes that remain at offset 21"},
        {"wide string of 4 GB", [](TWriter& w) { w.WritePropName("Value"); w.WriteValue(vaWString); w.WriteInt32(0x7FFFFFFF); }, "Error reading TKinds.Value at offset 12: Length 4294967294 exceeds the 2 bytes that remain at offset 19"},
        {"most negative wide string", [](TWriter& w) { w.WritePropName("Value"); w.WriteValue(vaWString); w.WriteInt32(INT32_MIN); }, "Error reading TKinds.Value at offset 12: Negative length -2147483648 at offset 19"},
    };
    ForEachRow(entries, [&](const auto& row) {
        EXPECT_TRUE(ExpectThrow<EReadError>([&] { ReadInto(&k, Root("", row.Entry)); }, row.Message));
    });

    // Nesting: up to the bound reads, one more level fails.
    const auto nested = [](int levels) {
        return Build([levels](TWriter& w) {
            w.WriteSignature();
            w.WriteStr("TKinds");
            w.WriteStr("");
            w.WriteListEnd();
            for (int i = 0; i < levels; ++i) {
                w.WriteStr("TChild");
                w.WriteStr("");
                w.WriteListEnd();
            }
            for (int i = 0; i < levels; ++i)
                w.WriteListEnd();
            w.WriteListEnd();
        });
    };
    TKinds deep;
    // Every level is created owned by the root, so MaxStreamDepth - 1 levels give that many
    // components.
    ReadInto(&deep, nested(TStreamLimits::MaxStreamDepth - 1));
    EXPECT_EQ(deep.ComponentCount(), TStreamLimits::MaxStreamDepth - 1);
    TKinds tooDeep;
    // The offset is that of the child one level too deep. The root takes 4 + 7 + 1 + 1 = 13 bytes
    // and each child header takes 7 + 1 + 1 = 9, so 13 + 255 × 9 = 2308. The failed read leaves
    // the root with no components.
    EXPECT_TRUE(ExpectThrow<EReadError>([&] { ReadInto(&tooDeep, nested(TStreamLimits::MaxStreamDepth)); }, "Stream nested deeper than 256 levels at offset 2308"));
    EXPECT_EQ(tooDeep.ComponentCount(), 0);
    TKinds veryDeep;
    // Far past the bound, the read still ends in EReadError.
    EXPECT_THROW(ReadInto(&veryDeep, nested(100000)), EReadError);
}

TEST_F(TReaderTest, ReaderPrimitives)
{
    // The bytes are tag vaInt16 at 0, the value -2 at 1-2, tag 0x42 at 3, tag vaInt8 at 4 and tag
    // vaList at 5.
    TMemoryStream stream(Build([](TWriter& w) {
        w.WriteValue(vaInt16);
        w.WriteInt16(-2);
        w.WriteValue(static_cast<TValueType>(0x42));
        w.WriteValue(vaInt8);
        w.WriteValue(vaList);
    }));
    TReader reader(stream);
    EXPECT_EQ(reader.ReadInteger(), -2);
    EXPECT_FALSE(reader.ReadBoolean()); // any tag but 9 is false, and is consumed
    // Checks the tag at 4 without consuming it.
    EXPECT_FALSE(reader.EndOfList());
    // A refused value is not consumed: the error names its tag, and the next read finds it.
    EXPECT_TRUE(ExpectThrow<EReadError>([&] { reader.ReadString(); }, "String value expected at offset 4"));
    EXPECT_TRUE(ExpectThrow<EReadError>([&] { reader.ReadListBegin(); }, "List expected at offset 4"));
    // Reads tag vaInt8 at 4 and takes the list tag at 5 as its one-byte value. The stream then
    // ends at 6.
    EXPECT_EQ(reader.ReadInteger(), 0x01); // tag 2, then the list tag as its byte
    EXPECT_TRUE(ExpectThrow<EReadError>([&] { reader.ReadIdent(); }, "Unexpected end of stream at offset 6"));
}

TEST_F(TReaderTest, NameSpaceLockHoldsOffGlobalRootChangesOfOtherThreads)
{
    // The main thread holds the lock as a read does, and takes it again on the same thread. The
    // other thread's TGlobalRoots::Add waits until both guards are released; the 100 ms sleep
    // gives it time to run if it could.
    TComponent form;
    std::atomic<bool> added{false};
    std::thread other;
    {
        TNameSpaceLock::WriteGuard read; // as a read holds it
        TNameSpaceLock::ReadGuard nested; // the same thread may take it again
        other = std::thread([&] {
            TGlobalRoots::Add(&form);
            added = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(added.load());
    }
    // Joined only after the guards have left scope, so Add has been able to finish.
    other.join();
    EXPECT_TRUE(added.load());
    TGlobalRoots::Remove(&form);
}

TEST_F(TReaderTest, ReferencesOfReplacedCollectionItemsAreDropped)
{
    // Items of TKindsList get a reference property for this test.
    TClassDescription d("TKindsItem", TClassDescriptions::Find("TKindsItem"));
    // Static, so the capture-free accessor lambdas can reach it.
    static TComponent* slot = nullptr;
    d.AddObject("Ref", "", [](TPersistent*) { return static_cast<TPersistent*>(slot); },
                [](TPersistent*, TPersistent* v) { slot = static_cast<TComponent*>(v);
            });
    const TClassDescription* saved = TClassDescriptions::Find("TKindsItem");
    TClassDescriptions::Register(std::move(d));
    const auto itemWithRef = [](const std::string& ident) {
        return Root("", [ident](TWriter& w) {
            w.WritePropName("List");
            w.WriteValue(vaCollection);
            w.WriteListBegin();
            w.WritePropName("Ref");
            w.WriteValue(vaIdent);
            w.WriteStr(ident);
            w.WriteListEnd();
            w.WriteListEnd();
        });
    };
    TKinds k;
    // "Nowhere" is not a global root, so the item's reference waits, with the item itself as its
    // instance.
    ReadInto(&k, itemWithRef("Nowhere.X"));
    ASSERT_EQ(TPendingReferences::Count(), 1u);
    EXPECT_EQ(TPendingReferences::Entries()[0].Instance, k.List.Items[0].get());
    // The next read replaces the item: its pending reference must not outlive it.
    ReadInto(&k, itemWithRef("Nowhere.Y"));
    ASSERT_EQ(TPendingReferences::Count(), 1u);
    EXPECT_EQ(TPendingReferences::Entries()[0].Instance, k.List.Items[0].get());
    EXPECT_EQ(TPendingReferences::Entries()[0].RootName, "Nowhere");
    EXPECT_EQ(TPendingReferences::Entries()[0].Name, "Y");
    TClassDescriptions::Register(*saved);
}
