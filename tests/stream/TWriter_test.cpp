/*
 * Checks that TWriter turns values, properties, references and component trees into the exact
 * binary form, using the TKinds and TChild test classes that RegisterStreamTestClasses sets up.
 * The value and property tests are row tables run through ForEachRow: each row sets something up,
 * writes it, and compares or searches the bytes. QuietKinds gives property rows a baseline where
 * only the field a row sets can show up, so a row can check for a single entry by byte search. The
 * later tests cover reference names, the 255-byte name limit, child nesting, the csWriting state,
 * and what happens when a write fails partway through.
 */
#include "StreamTestClasses.h"

#include "base/EWriteError.h"
#include "stream/TExtended.h"
#include "stream/TFileStream.h"

#include "support/TableRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <unistd.h>

namespace {

// Runs one write call against a fresh writer and returns every byte the stream received. The
// writer lives in its own scope and is destroyed before TakeBytes, so any bytes its destructor
// emits are part of the result.
std::vector<std::uint8_t> WriteValue(const std::function<void(TWriter&)>& write)
{
    TMemoryStream stream;
    {
        TWriter writer(stream);
        write(writer);
    }
    return stream.TakeBytes();
}

// Tells whether needle occurs as a contiguous run in haystack. Absence checks pass a
// length-prefixed Str(name), so a name only matches as a whole encoded name and not as a substring
// of longer text.
bool Contains(const std::vector<std::uint8_t>& haystack, const std::vector<std::uint8_t>& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// A TKinds whose no-default properties hold the one value that is never written, so that a
// case sees only what it sets (Font.Charset, 8-bit unsigned without a default, is always written).
std::unique_ptr<TKinds> QuietKinds()
{
    // Registering first lets TKinds find its class description before the writer looks it up.
    RegisterStreamTestClasses();
    auto k = std::make_unique<TKinds>();
    k->Int32 = INT32_MIN;
    k->Color = INT32_MIN; // clScrollBar
    k->Mask = INT32_MIN;
    k->Font.Color = INT32_MIN;
    k->Font.Height = INT32_MIN;
    k->Font.Style = INT32_MIN;
    return k;
}

} // namespace

// One row of the value table. Expected is the complete stream that WriteValue must return for
// Write.
struct ValueCase {
    const char* Name;
    std::function<void(TWriter&)> Write;
    std::vector<std::uint8_t> Expected;
};

// Integers take the smallest signed width that holds them, in little-endian order: tag 0x02 for
// 8-bit, 0x03 for 16-bit and 0x04 for 32-bit. So 127 fits one byte, 128 needs 0x03 0x80 0x00, and
// -129 is 0x03 0x7F 0xFF (0xFF7F).
TEST(TWriter, ValueEncodings)
{
    // Lengths either side of 255 test the switch from tag 0x06 with a one-byte length to tag 0x0C
    // with a four-byte length. For example, 300 = 0x012C is written as 0x2C 0x01 0x00 0x00.
    const std::string text300(300, 'x');
    const std::string text255(255, 'y');
    const std::string text256(256, 'z');
    // The idents nil, true and false match in any letter case and collapse to the single-byte tags
    // 0x0D, 0x09 and 0x08. Floats are 80-bit extended: an 8-byte mantissa, then sign and exponent
    // (1.5 gives mantissa 0xC000… and exponent 0x3FFF). Currency 1.5 is passed as 15000 and stored
    // as an 8-byte integer (0x3A98). WriteStr writes no tag and keeps only the first 255 bytes.
    const ValueCase cases[] = {
        {"5", [](TWriter& w) { w.WriteInteger(5); }, Bytes({0x02, 0x05})},
        {"-1", [](TWriter& w) { w.WriteInteger(-1); }, Bytes({0x02, 0xFF})},
        {"127", [](TWriter& w) { w.WriteInteger(127); }, Bytes({0x02, 0x7F})},
        {"128", [](TWriter& w) { w.WriteInteger(128); }, Bytes({0x03, 0x80, 0x00})},
        {"-128", [](TWriter& w) { w.WriteInteger(-128); }, Bytes({0x02, 0x80})},
        {"200", [](TWriter& w) { w.WriteInteger(200); }, Bytes({0x03, 0xC8, 0x00})},
        {"-129", [](TWriter& w) { w.WriteInteger(-129); }, Bytes({0x03, 0x7F, 0xFF})},
        {"32767", [](TWriter& w) { w.WriteInteger(32767); }, Bytes({0x03, 0xFF, 0x7F})},
        {"-32768", [](TWriter& w) { w.WriteInteger(-32768); }, Bytes({0x03, 0x00, 0x80})},
        {"32768", [](TWriter& w) { w.WriteInteger(32768); }, Bytes({0x04, 0x00, 0x80, 0x00, 0x00})},
        {"65535", [](TWriter& w) { w.WriteInteger(65535); }, Bytes({0x04, 0xFF, 0xFF, 0x00, 0x00})},
        {"-32769", [](TWriter& w) { w.WriteInteger(-32769); }, Bytes({0x04, 0xFF, 0x7F, 0xFF, 0xFF})},
        {"Open", [](TWriter& w) { w.WriteString("Open"); }, Bytes({0x06, 0x04, 0x4F, 0x70, 0x65, 0x6E})},
        {"empty text", [](TWriter& w) { w.WriteString(""); }, Bytes({0x06, 0x00})},
        {"text 255", [&](TWriter& w) { w.WriteString(text255); }, Concat({Bytes({0x06, 0xFF}), std::vector<std::uint8_t>(255, 'y')})},
        {"text 256", [&](TWriter& w) { w.WriteString(text256); }, Concat({Bytes({0x0C, 0x00, 0x01, 0x00, 0x00}), std::vector<std::uint8_t>(256, 'z')})},
        {"text 300", [&](TWriter& w) { w.WriteString(text300); }, Concat({Bytes({0x0C, 0x2C, 0x01, 0x00, 0x00}), std::vector<std::uint8_t>(300, 'x')})},
        {"8-bit text", [](TWriter& w) { w.WriteString("\xC4\x80"); }, Bytes({0x06, 0x02, 0xC4, 0x80})},
        {"clWindowText", [](TWriter& w) { w.WriteIdent("clWindowText"); }, Concat({Bytes({0x07}), Str("clWindowText")})},
        {"True", [](TWriter& w) { w.WriteBoolean(true); }, Bytes({0x09})},
        {"False", [](TWriter& w) { w.WriteBoolean(false); }, Bytes({0x08})},
        {"ident nil", [](TWriter& w) { w.WriteIdent("NIL"); }, Bytes({0x0D})},
        {"ident true", [](TWriter& w) { w.WriteIdent("tRUE"); }, Bytes({0x09})},
        {"ident false", [](TWriter& w) { w.WriteIdent("false"); }, Bytes({0x08})},
        {"list No, Break", [](TWriter& w) { w.WriteListBegin(); w.WriteString("No"); w.WriteString("Break"); w.WriteListEnd(); },
         Bytes({0x01, 0x06, 0x02, 0x4E, 0x6F, 0x06, 0x05, 0x42, 0x72, 0x65, 0x61, 0x6B, 0x00})},
        {"binary", [](TWriter& w) { const std::uint8_t b[] = {0xAA, 0xBB, 0xCC}; w.WriteBinary(b, 3); },
         Bytes({0x0A, 0x03, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC})},
        {"1.5", [](TWriter& w) { w.WriteFloat(1.5); }, Bytes({0x05, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F})},
        {"-2", [](TWriter& w) { w.WriteFloat(-2); }, Bytes({0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0})},
        {"Left = 392", [](TWriter& w) { w.WritePropName("Left"); w.WriteInteger(392); }, Bytes({0x04, 0x4C, 0x65, 0x66, 0x74, 0x03, 0x88, 0x01})},
        {"single 1", [](TWriter& w) { w.WriteSingle(1.0f); }, Bytes({0x0F, 0x00, 0x00, 0x80, 0x3F})},
        {"currency 1.5", [](TWriter& w) { w.WriteCurrency(15000); }, Bytes({0x10, 0x98, 0x3A, 0, 0, 0, 0, 0, 0})},
        {"date 1.0", [](TWriter& w) { w.WriteDate(1.0); }, Bytes({0x11, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        {"wide Ab", [](TWriter& w) { w.WriteWideString(u"A\u0101"); }, Bytes({0x12, 0x02, 0, 0, 0, 0x41, 0x00, 0x01, 0x01})},
        {"short string cut", [](TWriter& w) { w.WriteStr(std::string(300, 'n')); }, Concat({Bytes({0xFF}), std::vector<std::uint8_t>(255, 'n')})},
    };
    // Each row gets its own writer and stream, so nothing carries over between rows.
    ForEachRow(cases, [&](const ValueCase& c) {
        EXPECT_EQ(WriteValue(c.Write), c.Expected) << c.Name;
    });
}

// An unnamed root gives the signature, the class name, a zero-length name byte, then 0x00 for the
// end of properties and 0x00 for the end of children.
TEST(TWriter, EmptyUnnamedRootIsHeaderAndTwoEndMarkers)
{
    RegisterStreamTestClasses();
    TComponent root;
    EXPECT_EQ(WriteToBytes(&root), Concat({Bytes({'T', 'P', 'F', '0'}), Str("TComponent"), Bytes({0x00, 0x00, 0x00})}));
}

// One property row. When Entry is empty, the row instead asserts that the length-prefixed
// AbsentPath does not occur anywhere in the stream.
struct PropertyCase {
    const char* Name;
    std::function<void(TKinds&)> Set;
    std::vector<std::uint8_t> Entry; // expected path and value; empty: the path must not appear
    std::string AbsentPath;
};

// Integer properties are cut to their declared width before the smallest-width encoding applies.
// Int8 0x1FF keeps its low byte, which reads as -1, and UInt8 -1 becomes 255, which needs 16 bits.
// Colours and cursors found in their maps are written as idents; other values are written as
// integers. Sets list member names in bit order (0b101 gives opA then opC) and end with 0x00.
// SetDesignInfo packs Left in the low 16 bits and Top in the high 16 bits (0x00010188 gives Left
// 392 and Top 1). A collection is 0x0E followed by one 0x01 … 0x00 record per item and a closing
// 0x00.
TEST(TWriter, PropertyRules)
{
    const PropertyCase cases[] = {
        {"signed byte -1", [](TKinds& k) { k.Int8 = -1; }, Concat({Str("Int8"), Bytes({0x02, 0xFF})}), ""},
        {"signed byte widened from its low 8 bits", [](TKinds& k) { k.Int8 = 0x1FF; }, Concat({Str("Int8"), Bytes({0x02, 0xFF})}), ""},
        {"unsigned byte 200", [](TKinds& k) { k.UInt8 = 200; }, Concat({Str("UInt8"), Bytes({0x03, 0xC8, 0x00})}), ""},
        {"unsigned byte -1 is 255", [](TKinds& k) { k.UInt8 = -1; }, Concat({Str("UInt8"), Bytes({0x03, 0xFF, 0x00})}), ""},
        {"unsigned 16-bit 40000", [](TKinds& k) { k.UInt16 = 40000; }, Concat({Str("UInt16"), Bytes({0x04, 0x40, 0x9C, 0x00, 0x00})}), ""},
        {"signed 16-bit -1", [](TKinds& k) { k.Int16 = 0xFFFF; }, Concat({Str("Int16"), Bytes({0x02, 0xFF})}), ""},
        {"default not written", [](TKinds& k) { k.Int16 = 0; }, {}, "Int16"},
        {"no default: 0 written", [](TKinds& k) { k.Int32 = 0; }, Concat({Str("Int32"), Bytes({0x02, 0x00})}), ""},
        {"no default: marker value omitted", [](TKinds& k) { k.Int32 = INT32_MIN; }, {}, "Int32"},
        {"colour in the map", [](TKinds& k) { k.Color = static_cast<std::int32_t>(0x80000008u); }, Concat({Str("Color"), Bytes({0x07}), Str("clWindowText")}), ""},
        {"colour clNone", [](TKinds& k) { k.Color = 0x1FFFFFFF; }, Concat({Str("Color"), Bytes({0x07}), Str("clNone")}), ""},
        {"colour outside the map", [](TKinds& k) { k.Color = 0x123456; }, Concat({Str("Color"), Bytes({0x04, 0x56, 0x34, 0x12, 0x00})}), ""},
        {"clScrollBar without default omitted", [](TKinds& k) { k.Color = static_cast<std::int32_t>(0x80000000u); }, {}, "Color"},
        {"cursor -5 is crSize, last entry", [](TKinds& k) { k.Cursor = -5; }, Concat({Str("Cursor"), Bytes({0x07}), Str("crSize")}), ""},
        {"cursor at its default", [](TKinds& k) { k.Cursor = 0; }, {}, "Cursor"},
        {"charset 204", [](TKinds& k) { k.Font.Charset = 204; }, Concat({Str("Font.Charset"), Bytes({0x07}), Str("RUSSIAN_CHARSET")}), ""},
        {"char", [](TKinds& k) { k.Char = 'q'; }, Concat({Str("Char"), Bytes({0x06, 0x01, 'q'})}), ""},
        {"char at default", [](TKinds& k) { k.Char = 'A'; }, {}, "Char"},
        {"enumeration", [](TKinds& k) { k.Align = 2; }, Concat({Str("Align"), Bytes({0x07}), Str("alBottom")}), ""},
        {"boolean False", [](TKinds& k) { k.Flag = false; }, Concat({Str("Flag"), Bytes({0x08})}), ""},
        {"boolean at default", [](TKinds& k) { k.Flag = true; }, {}, "Flag"},
        {"set in ordinal order", [](TKinds& k) { k.Options = 0b101; }, Concat({Str("Options"), Bytes({0x0B}), Str("opA"), Str("opC"), Bytes({0x00})}), ""},
        {"empty set without default", [](TKinds& k) { k.Mask = 0; }, Concat({Str("Mask"), Bytes({0x0B, 0x00})}), ""},
        {"font style set", [](TKinds& k) { k.Font.Style = 1; }, Concat({Str("Font.Style"), Bytes({0x0B}), Str("fsBold"), Bytes({0x00})}), ""},
        {"float", [](TKinds& k) { k.Ratio = 1.5; }, Concat({Str("Ratio"), Bytes({0x05, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F})}), ""},
        {"float 0 omitted", [](TKinds& k) { k.Ratio = 0; }, {}, "Ratio"},
        {"string", [](TKinds& k) { k.Caption = "Open"; }, Concat({Str("Caption"), Bytes({0x06}), Str("Open")}), ""},
        {"empty string omitted", [](TKinds& k) { k.Caption.clear(); }, {}, "Caption"},
        {"stored never", [](TKinds& k) { k.Secret = std::string(3, 'x'); }, {}, "Secret"},
        {"stored test says yes", [](TKinds& k) { k.Hint = "go"; }, Concat({Str("Hint"), Bytes({0x06}), Str("go")}), ""},
        {"stored test says no", [](TKinds& k) { k.Hint = "skip"; }, {}, "Hint"},
        {"no setter", [](TKinds& k) { k.ReadOnly = 99; }, {}, "ReadOnly"},
        {"embedded object path", [](TKinds& k) { k.Font.Name = "MS Sans Serif"; }, Concat({Str("Font.Name"), Bytes({0x06}), Str("MS Sans Serif")}), ""},
        {"unpublished handler", [](TKinds& k) { k.OnEvent = {"N1Click", nullptr}; }, {}, "OnEvent"},
        {"published handler", [](TKinds& k) { k.OnEvent = {"HandleEvent", nullptr}; }, Concat({Str("OnEvent"), Bytes({0x07}), Str("HandleEvent")}), ""},
        {"empty variant omitted", [](TKinds& k) { k.Value = TVariant(); }, {}, "Value"},
        {"null variant", [](TKinds& k) { k.Value = TVariant::Null(); }, Concat({Str("Value"), Bytes({0x00})}), ""},
        {"byte variant", [](TKinds& k) { k.Value = TVariant::Integer(TVarType::varByte, 200); }, Concat({Str("Value"), Bytes({0x03, 0xC8, 0x00})}), ""},
        {"int64 variant as text", [](TKinds& k) { k.Value = TVariant::Integer(TVarType::varInt64, 12); }, Concat({Str("Value"), Bytes({0x06}), Str("12")}), ""},
        {"design position", [](TKinds& k) { k.SetDesignInfo(0x00010188); }, Concat({Str("Left"), Bytes({0x03, 0x88, 0x01}), Str("Top"), Bytes({0x02, 0x01})}), ""},
        {"design left 65535", [](TKinds& k) { k.SetDesignInfo(0xFFFF); }, Concat({Str("Left"), Bytes({0x04, 0xFF, 0xFF, 0, 0})}), ""},
        {"no design position", [](TKinds& k) { k.SetDesignInfo(0); }, {}, "Left"},
        {"strings", [](TKinds& k) { k.Lines = {"No", "Break"}; },
         Concat({Str("Strings"), Bytes({0x01, 0x06, 0x02, 0x4E, 0x6F, 0x06, 0x05, 0x42, 0x72, 0x65, 0x61, 0x6B, 0x00})}), ""},
        {"no strings", [](TKinds& k) { k.Lines.clear(); }, {}, "Strings"},
        {"binary value", [](TKinds& k) { k.Data = {0xAA, 0xBB, 0xCC}; }, Concat({Str("Data"), Bytes({0x0A, 3, 0, 0, 0, 0xAA, 0xBB, 0xCC})}), ""},
        {"collection", [](TKinds& k) { k.List.Items.push_back(std::make_unique<TKindsItem>()); k.List.Items.back()->Value = 3; k.List.Items.push_back(std::make_unique<TKindsItem>()); },
         Concat({Str("List"), Bytes({0x0E, 0x01}), Str("Value"), Bytes({0x02, 0x03, 0x00, 0x01, 0x00, 0x00})}), ""},
        {"empty collection is still written", [](TKinds& k) { k.List.Items.clear(); }, Concat({Str("List"), Bytes({0x0E, 0x00})}), ""},
    };
    ForEachRow(cases, [&](const PropertyCase& c) {
        // A fresh baseline for each row keeps one row's change from showing up in another.
        auto k = QuietKinds();
        c.Set(*k);
        const auto bytes = WriteToBytes(k.get());
        if (c.Entry.empty())
            EXPECT_FALSE(Contains(bytes, Str(c.AbsentPath))) << c.Name;
        else
            EXPECT_TRUE(Contains(bytes, c.Entry)) << c.Name;
    });
}

// ReferenceText is checked against the root set below. A component the root owns gets its bare
// name. The root itself is "Owner". A component owned by the root's owner is qualified by that
// owner's name. One with an unnamed owner starts with a dot.
TEST(TWriter, ReferenceTexts)
{
    RegisterStreamTestClasses();
    TComponent form;
    form.SetName("MainForm");
    auto* menu = new TComponent(&form);
    menu->SetName("LV_Menu");
    auto* root = new TKinds(&form);
    root->SetName("Root");
    auto* owned = new TChild(root);
    owned->SetName("Owned");
    auto* unnamedOwned = new TChild(root);
    TComponent orphan;
    orphan.SetName("Alone");
    TComponent unnamedOwner;
    auto* unnamedChild = new TComponent(&unnamedOwner);
    unnamedChild->SetName("X");

    TWriter writer(*std::make_unique<TMemoryStream>());
    // The root chosen here decides which references come out relative.
    writer.SetRoot(root);
    EXPECT_EQ(writer.ReferenceText(owned), "Owned");
    EXPECT_EQ(writer.ReferenceText(unnamedOwned), "");
    EXPECT_EQ(writer.ReferenceText(root), "Owner");
    EXPECT_EQ(writer.ReferenceText(menu), "MainForm.LV_Menu");
    EXPECT_EQ(writer.ReferenceText(&orphan), "Alone.Owner");
    EXPECT_EQ(writer.ReferenceText(unnamedChild), ".X");

    // As a property: the identifier, and nothing for an unnamed component the root owns.
    auto k = QuietKinds();
    // As a property, the reference text is written as an ident.
    k->Link = menu;
    EXPECT_TRUE(Contains(WriteToBytes(k.get()), Concat({Str("Link"), Bytes({0x07}), Str("MainForm.LV_Menu")})));
    // An unnamed component the root owns has an empty reference text, so the Link entry is left
    // out.
    auto* unnamed = new TChild(k.get());
    k->Link = unnamed;
    EXPECT_FALSE(Contains(WriteToBytes(k.get()), Str("Link")));
}

// The 300-byte name is written as 0xFF and its first 255 bytes. The first property, Font.Charset,
// follows straight after with no remaining name bytes in between.
TEST(TWriter, NamesAndPathsAreCutAt255Bytes)
{
    RegisterStreamTestClasses();
    auto k = QuietKinds();
    const std::string name(300, 'n');
    // SetName would accept it; the header keeps 255 bytes.
    k->SetName(name);
    const auto bytes = WriteToBytes(k.get());
    EXPECT_TRUE(Contains(bytes, Concat({Str("TKinds"), Bytes({0xFF}), std::vector<std::uint8_t>(255, 'n'), Str("Font.Charset")})));
}

// Child b has a as its parent, so b's record must be written inside a's, after a's properties. In
// the expected bytes, child a has an empty name and Number = 1, then 0x00 to end its properties.
// The nested b record follows (empty name, end of properties, end of children), and then 0x00 ends
// a's children.
TEST(TWriter, ChildrenFollowTheirParentsProperties)
{
    RegisterStreamTestClasses();
    auto k = QuietKinds();
    auto* a = new TChild(k.get());
    a->Number = 1;
    k->Children.push_back(a);
    a->Parent = k.get();
    auto* b = new TChild(k.get());
    b->Parent = a;
    a->Children.push_back(b);
    const auto bytes = WriteToBytes(k.get());
    const auto child = Concat({Str("TChild"), Bytes({0x00}), Str("Number"), Bytes({0x02, 0x01, 0x00}),
                               Str("TChild"), Bytes({0x00, 0x00, 0x00}), Bytes({0x00})});
    EXPECT_TRUE(Contains(bytes, child));
    // Root: end of children just after the child record.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - static_cast<std::ptrdiff_t>(child.size()) - 1, bytes.end()), Concat({child, Bytes({0x00})}));
}

TEST(TWriter, StateIsWritingDuringItsRecord)
{
    RegisterStreamTestClasses();
    auto k = QuietKinds();
    bool sawWriting = false;
    // The probe class derives from the TKinds description and adds a string property. The getter
    // records whether the instance is in csWriting at the moment the writer reads it. The setter
    // does nothing.
    TClassDescription d("TWritingProbe", TClassDescriptions::Find("TKinds"));
    d.AddString("Probe", [&](TPersistent* p) {
        sawWriting = static_cast<TComponent*>(p)->HasState(TComponentState::csWriting);
        return std::string();
    }, [](TPersistent*, const std::string&) {});
    TClassDescriptions::Register(std::move(d));
    // Overriding ClassName makes the writer use the TWritingProbe description, so the probe getter
    // runs during the write.
    class Probe : public TKinds {
    public:
        std::string ClassName() const override { return "TWritingProbe"; }
    } probe;
    WriteToBytes(&probe);
    EXPECT_TRUE(sawWriting);
    // The state must be cleared again once writing has finished.
    EXPECT_FALSE(probe.HasState(TComponentState::csWriting));
}

// The 10000 data bytes make the full output longer than every limit below, so each write has to
// fail partway through.
TEST(TWriter, ShortStreamRaisesEWriteErrorAndKeepsWhatWasAccepted)
{
    RegisterStreamTestClasses();
    auto k = QuietKinds();
    k->Data.assign(10000, 0x5A);
    const auto full = WriteToBytes(k.get());
    // With each limit, the stream must hold exactly that many bytes, they must be a prefix of the
    // unlimited output, and csWriting must be cleared even though an exception was thrown. A limit
    // of 0 checks a failure before the signature is written.
    for (std::int64_t limit : {std::int64_t(0), std::int64_t(100), std::int64_t(4096), std::int64_t(9000)}) {
        TMemoryStream stream;
        stream.SetWriteLimit(limit);
        EXPECT_THROW(stream.WriteComponent(k.get()), EWriteError) << limit;
        ASSERT_EQ(stream.Size(), limit);
        EXPECT_TRUE(std::equal(stream.Bytes().begin(), stream.Bytes().end(), full.begin())) << limit;
        EXPECT_FALSE(k->HasState(TComponentState::csWriting));
    }
}

TEST(TWriter, FullFileRaisesEWriteError)
{
    RegisterStreamTestClasses();
    auto k = QuietKinds();
    // Adding the process id to the file name keeps concurrent test processes from sharing one
    // file.
    const std::string path = ::testing::TempDir() + "short_write_" + std::to_string(getpid()) + ".bin";
    TFileStream file(path, TFileMode::fmCreate);
    file.SetWriteLimit(10);
    EXPECT_THROW(file.WriteComponent(k.get()), EWriteError);
    EXPECT_EQ(file.Size(), 10);
}

TEST(TWriter, ClassExceptionsPassThroughUnchangedAndThePartialStreamRemains)
{
    RegisterStreamTestClasses();
    auto k = QuietKinds();
    // An array variant cannot be encoded, so writing it raises EWriteError.
    k->Value = TVariant::Of(TVarType::varArray);
    TMemoryStream stream;
    EXPECT_THROW(stream.WriteComponent(k.get()), EWriteError);
    // More than 4 bytes means output beyond the 4-byte signature reached the stream before the
    // throw.
    EXPECT_GT(stream.Size(), 4); // the buffered bytes reached the stream
    // Writing again appends to the same partial stream; an unknown variant type must also raise
    // EWriteError.
    k->Value = TVariant::Of(TVarType::varUnknown);
    EXPECT_THROW(stream.WriteComponent(k.get()), EWriteError);
}

TEST(TWriter, PositionEndsPastTheLastByte)
{
    RegisterStreamTestClasses();
    TMemoryStream stream;
    // Three bytes are already in the stream, so WriteComponent must append after them and not
    // start at offset 0.
    stream.Write("abc", 3);
    TComponent root;
    stream.WriteComponent(&root);
    EXPECT_EQ(stream.Position(), stream.Size());
    // 3 existing bytes, then 4 signature bytes, 11 for "TComponent" with its length byte, and 3
    // for the empty name, end of properties and end of children.
    EXPECT_EQ(stream.Size(), 3 + 4 + 11 + 3);
}
