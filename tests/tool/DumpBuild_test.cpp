/*
 * Checks that TStreamDumper turns a binary stream into text exactly and that TStreamBuilder turns
 * that text back into the same bytes. EveryForm writes, through TWriter, a stream that uses many
 * value tags and awkward names, and EveryFormText is its expected text. Engine objects must
 * survive dump then build unchanged. Bytes in other encodings for the same value come back in the
 * writer's own forms, malformed bytes are reported with their offset, and text errors with their
 * line. The last test runs the vantrel-tool binary through the shell on files and pipes and checks
 * its exit statuses. Build, Dump and FromText wrap TMemoryStream so that every test works on byte
 * vectors.
 */
#include "stream/StreamTestClasses.h"

#include "base/EReadError.h"
#include "stream/TStreamBuilder.h"
#include "stream/TStreamDumper.h"

#include "support/ExpectThrow.h"
#include "support/TableRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace {

// The writer lives in an inner scope, so whatever its destruction does to the stream happens
// before TakeBytes collects the bytes.
std::vector<std::uint8_t> Build(const std::function<void(TWriter&)>& write)
{
    TMemoryStream stream;
    {
        TWriter writer(stream);
        write(writer);
    }
    return stream.TakeBytes();
}

// Throws EReadError on malformed bytes, with the message that MalformedStreamsGiveTheByteOffset
// expects.
std::string Dump(const std::vector<std::uint8_t>& bytes)
{
    TMemoryStream stream(bytes);
    return TStreamDumper::Dump(stream);
}

// Throws EReadError on a syntax error, with the line in its message.
std::vector<std::uint8_t> FromText(const std::string& text)
{
    TMemoryStream stream;
    TStreamBuilder::Build(text, stream);
    return stream.TakeBytes();
}

// A stream using every tag and the odd corners of names, in the writer's own forms.
std::vector<std::uint8_t> EveryForm()
{
    return Build([](TWriter& w) {
        w.WriteSignature();
        w.WriteStr("TRoot");
        w.WriteStr("Main");
        w.WritePropName("Null");
        w.WriteValue(vaNull);
        w.WritePropName("List");
        w.WriteListBegin();
        w.WriteInteger(1);
        w.WriteListBegin();
        w.WriteListEnd();
        w.WriteString("two");
        w.WriteListEnd();
        w.WritePropName("Ints");
        w.WriteListBegin();
        // Values on each side of the 8-bit and 16-bit signed limits, plus the 32-bit extremes, so
        // every integer width is written and read back.
        for (int v : {0, -128, 127, 128, -32768, 32767, 32768, INT32_MIN, INT32_MAX})
            w.WriteInteger(v);
        w.WriteListEnd();
        w.WritePropName("Floats");
        w.WriteListBegin();
        // -0.0 must dump as "-0.0", and 2.0 as "2.0" so it stays a float in the text; 5e-324 is
        // the smallest subnormal double.
        for (double v : {1.5, -0.0, 0.1, 1e300, 5e-324, 2.0})
            w.WriteFloat(v);
        // Ten raw bytes of an extended value; the dump shows them as hexadecimal in extended(#...)
        // rather than as a number.
        const std::uint8_t odd[10] = {1, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}; // 64 significant bits
        w.WriteExtended(odd);
        const std::uint8_t nan[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
        w.WriteExtended(nan);
        w.WriteListEnd();
        w.WritePropName("Text");
        // Eleven bytes: a quote, a backslash, control bytes, 7F and FF, each shown escaped in the
        // template line Text.
        w.WriteString(std::string("q\"b\\n\n\t\r\x01\x7F\xFF", 11));
        w.WritePropName("Long");
        // Longer than 255 bytes; the template holds the placeholder LONG300 in its place, replaced
        // by EveryFormTextOf.
        w.WriteString(std::string(300, 'L'));
        w.WritePropName("Empty");
        w.WriteString("");
        w.WritePropName("Ident");
        w.WriteIdent("clWindowText");
        w.WritePropName("Ref");
        w.WriteIdent("MainForm.LV_Menu");
        w.WritePropName("OddIdent");
        // Written as a raw identifier; bare it would read back as the boolean True, so the dump
        // shows ident("True").
        w.WriteValue(vaIdent);
        w.WriteStr("True");
        w.WritePropName("SpacedIdent");
        w.WriteValue(vaIdent);
        // An identifier with a space cannot be bare, so it dumps as ident("a b").
        w.WriteStr("a b");
        w.WritePropName("Bools");
        w.WriteListBegin();
        w.WriteBoolean(false);
        w.WriteBoolean(true);
        w.WriteValue(vaNil);
        w.WriteListEnd();
        w.WritePropName("Bin");
        w.WriteBinary("\xAA\xBB\xCC", 3);
        w.WritePropName("BigBin");
        std::vector<std::uint8_t> big(70);
        for (std::size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<std::uint8_t>(i);
        // Seventy bytes dump as 32 bytes per line: 32 + 32 + 6, the last line being 404142434445.
        w.WriteBinary(big.data(), 70);
        w.WritePropName("EmptyBin");
        w.WriteBinary("", 0);
        w.WritePropName("Set");
        // Set elements end with an empty string; "odd element" holds a space, so it is quoted in
        // the dump.
        w.WriteValue(vaSet);
        w.WriteStr("fsBold");
        w.WriteStr("odd element");
        w.WriteStr("");
        w.WritePropName("NoSet");
        w.WriteValue(vaSet);
        w.WriteStr("");
        w.WritePropName("Coll");
        // One item with Value = 3, then an order number 5 written before the next item's list,
        // which dumps as "item 5"; the final list end closes the collection.
        w.WriteValue(vaCollection);
        w.WriteListBegin();
        w.WritePropName("Value");
        w.WriteInteger(3);
        w.WriteListEnd();
        w.WriteInteger(5); // order number
        w.WriteListBegin();
        w.WriteListEnd();
        w.WriteListEnd();
        w.WritePropName("NoColl");
        w.WriteValue(vaCollection);
        // A collection that ends at once dumps as "<>".
        w.WriteListEnd();
        w.WritePropName("Variants");
        w.WriteListBegin();
        w.WriteSingle(1.5f);
        w.WriteValue(vaSingle);
        // Raw bits of a NaN single; stored little-endian as 01 00 C0 7F, they dump as
        // single(#0100C07F).
        w.WriteInt32(0x7FC00001); // a NaN single
        // Currency counts ten-thousandths: INT64_MIN shows as -922337203685477.5808, -1 as -0.0001
        // and 123456789 as 12345.6789.
        w.WriteCurrency(INT64_MIN);
        w.WriteCurrency(-1);
        w.WriteCurrency(123456789);
        w.WriteDate(45000.25);
        w.WriteValue(vaDate);
        // Infinity bits in a date are dumped as hexadecimal, date(#000000000000F07F).
        w.WriteInt64(0x7FF0000000000000); // infinity
        w.WriteWideString(u"A\"\\\u00E9\u20AC\n");
        w.WriteListEnd();
        // "end" is a word of the text form and "odd path" holds a space, so both are quoted in the
        // dump, while the dotted Font.Name stays bare.
        w.WritePropName("end"); // a word of the text form as a path
        w.WriteInteger(1);
        w.WritePropName("odd path");
        w.WriteInteger(2);
        w.WritePropName("Font.Name");
        w.WriteString("Arial");
        w.WriteListEnd();
        // children: unnamed, with prefix and position, oddly named
        w.WriteStr("TChild");
        w.WriteStr("");
        w.WriteListEnd();
        w.WriteListEnd();
        // In this stream the prefix 0xF3 dumps as flags 3 and is followed by the position -2,
        // while the 0xF0 below has flags 0 and no position.
        w.WriteValue(static_cast<TValueType>(0xF3));
        w.WriteInteger(-2);
        w.WriteStr("TChild");
        w.WriteStr("Kid");
        w.WriteListEnd();
        w.WriteValue(static_cast<TValueType>(0xF0));
        // A class name with a space and the name "object" are both quoted in the dump.
        w.WriteStr("T Odd");
        w.WriteStr("object");
        w.WriteListEnd();
        w.WriteListEnd();
        w.WriteListEnd();
        w.WriteListEnd();
        // Bytes after the root object are kept and dumped as "trailing {0102}".
        w.Write("\x01\x02", 2); // trailing bytes
    });
}

const std::string EveryFormTemplate = R"(object Main: TRoot
  Null = null
  List = (
    1
    ()
    "two"
  )
  Ints = (
    0
    -128
    127
    128
    -32768
    32767
    32768
    -2147483648
    2147483647
  )
  Floats = (
    1.5
    -0.0
    0.1
    1e+300
    5e-324
    2.0
    extended(#0100000000000080FF3F)
    extended(#00000000000000C0FF7F)
  )
  Text = "q\"b\\n\n\t\r\x01\x7F\xFF"
  Long = "LONG300"
  Empty = ""
  Ident = clWindowText
  Ref = MainForm.LV_Menu
  OddIdent = ident("True")
  SpacedIdent = ident("a b")
  Bools = (
    False
    True
    nil
  )
  Bin = {AABBCC}
  BigBin = {
    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F
    202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3F
    404142434445
  }
  EmptyBin = {}
  Set = [fsBold, "odd element"]
  NoSet = []
  Coll = <
    item
      Value = 3
    end
    item 5
    end
  >
  NoColl = <>
  Variants = (
    single(1.5)
    single(#0100C07F)
    currency(-922337203685477.5808)
    currency(-0.0001)
    currency(12345.6789)
    date(45000.25)
    date(#000000000000F07F)
    wide("A\"\\\u00E9\u20AC\u000A")
  )
  "end" = 1
  "odd path" = 2
  Font.Name = "Arial"
  object TChild
  end
  object Kid: TChild (flags 3, position -2)
    object "object": "T Odd" (flags 0)
    end
  end
end
trailing {0102}
)";

// 7 is the length of "LONG300".
std::string EveryFormTextOf()
{
    std::string text = EveryFormTemplate;
    text.replace(text.find("LONG300"), 7, std::string(300, 'L'));
    return text;
}

const std::string EveryFormText = EveryFormTextOf();

} // namespace

TEST(DumpBuild, EveryFormDumpsExactlyAndBuildsBackByteForByte)
{
    const auto bytes = EveryForm();
    EXPECT_EQ(Dump(bytes), EveryFormText);
    EXPECT_EQ(FromText(EveryFormText), bytes);
}

TEST(DumpBuild, EngineStreamsRoundTripByteForByte)
{
    // Registers the test classes before any of them is written.
    RegisterStreamTestClasses();
    for (int variant = 0; variant < 40; ++variant) {
        SCOPED_TRACE(variant);
        TKinds k;
        std::string name = std::to_string(variant);
        name.insert(name.begin(), 'K');
        k.SetName(name);
        // The caption grows by 9 bytes per variant, so it passes 255 bytes from variant 29 on (29
        // * 9 = 261); each variant uses its own high byte, 0x80 + variant.
        k.Caption = std::string(static_cast<std::size_t>(variant) * 9, static_cast<char>(0x80 + variant));
        k.Int32 = variant * 100003 - 2000000;
        k.Ratio = variant / 7.0;
        k.Scale = variant * 0.3;
        // Odd variants give colours with the top bit set, negative as int32; even ones give small
        // positive values.
        k.Color = variant % 2 ? static_cast<std::int32_t>(0x80000000u + static_cast<unsigned>(variant % 25)) : variant * 77;
        k.Options = variant & 7;
        k.Value = variant % 3 ? TVariant::Integer(TVarType::varInteger, variant - 20) : TVariant::String("v");
        k.Data.assign(static_cast<std::size_t>(variant) * 50, static_cast<std::uint8_t>(variant));
        k.Lines.assign(static_cast<std::size_t>(variant % 4), "line");
        for (int i = 0; i < variant % 3; ++i) {
            k.List.Items.push_back(std::make_unique<TKindsItem>());
            k.List.Items.back()->Text = "item" + std::to_string(i);
        }
        auto* child = new TChild(&k);
        child->Parent = &k;
        k.Children.push_back(child);
        const auto bytes = WriteToBytes(&k);
        // Dump then build must give the bytes that WriteToBytes produced.
        EXPECT_EQ(FromText(Dump(bytes)), bytes) << variant;
    }
}

TEST(DumpBuild, OtherFormsComeBackAsTheWritersForms)
{
    // The same values in other encodings: 5 as a 4-byte integer and "ab" as a long string.
    const auto loose = Build([](TWriter& w) {
        w.WriteSignature();
        w.WriteStr("T");
        w.WriteStr("");
        w.WritePropName("A");
        w.WriteValue(vaInt32);
        w.WriteInt32(5); // 5 in the 4-byte form
        w.WritePropName("B");
        w.WriteValue(vaLString);
        w.WriteInt32(2);
        w.Write("ab", 2); // a short text as a long string
        w.WriteListEnd();
        w.WriteListEnd();
    });
    // The text does not show which encoding was used, so building it gives the writer's forms; the
    // bytes differ from loose but dump to the same text.
    const std::string text = Dump(loose);
    EXPECT_EQ(text, "object T\n  A = 5\n  B = \"ab\"\nend\n");
    const auto tight = FromText(text);
    EXPECT_EQ(tight, Build([](TWriter& w) {
        w.WriteSignature();
        w.WriteStr("T");
        w.WriteStr("");
        w.WritePropName("A");
        w.WriteInteger(5);
        w.WritePropName("B");
        w.WriteString("ab");
        w.WriteListEnd();
        w.WriteListEnd();
    }));
    EXPECT_EQ(Dump(tight), text);
}

// A list item that is a word (False, or an identifier that spells a value form) followed by a
// list item that is a list: the word and the "(" on the next line are two values, not a form.
TEST(DumpBuild, AWordBeforeANestedListStaysTwoListItems)
{
    // False followed by an empty list, then the identifier single followed by (1); the dump must
    // keep the builder from reading single( as a single(...) value.
    const auto bytes = Build([](TWriter& w) {
        w.WriteSignature();
        w.WriteStr("T");
        w.WriteStr("");
        w.WritePropName("A");
        w.WriteListBegin();
        w.WriteBoolean(false);
        w.WriteListBegin();
        w.WriteListEnd();
        w.WriteIdent("single");
        w.WriteListBegin();
        w.WriteInteger(1);
        w.WriteListEnd();
        w.WriteListEnd();
        w.WriteListEnd();
        w.WriteListEnd();
    });
    const std::string text = Dump(bytes);
    EXPECT_EQ(FromText(text), bytes) << text;
}

TEST(DumpBuild, MalformedStreamsGiveTheByteOffset)
{
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        const char* Message;
    };
    // The signature, then the class name "T" with its length 1, then the length 0 of an empty
    // name: 7 bytes, so a stream that stops there fails at offset 7.
    const auto head = Bytes({'T', 'P', 'F', '0', 1, 'T', 0});
    const Case cases[] = {
        {"signature", Bytes({'X', 'P', 'F', '0'}), "Invalid stream format: the signature \"TPF0\" is missing"},
        {"ends early", head, "Unexpected end of stream at offset 7"},
        {"tag 19", Concat({head, Bytes({1, 'A', 19})}), "Invalid value tag 19 at offset 9"},
        // A length that cannot be: the offset of the length field.
        {"binary beyond the end", Concat({head, Bytes({1, 'A', 10, 0xFF, 0xFF, 0xFF, 0x7F})}),
         "Length 2147483647 exceeds the 0 bytes that remain at offset 10"},
        {"negative length", Concat({head, Bytes({1, 'A', 12, 0xFE, 0xFF, 0xFF, 0xFF})}), "Negative length -2 at offset 10"},
        {"wide count beyond the end", Concat({head, Bytes({1, 'A', 18, 0x00, 0x00, 0x00, 0x40})}),
         "Length 2147483648 exceeds the 0 bytes that remain at offset 10"},
        {"list nested too deep", Concat({head, Bytes({1, 'A'}), std::vector<std::uint8_t>(100000, 1)}),
         "Stream nested deeper than 256 levels at offset 265"},
    };
    ForEachRow(cases, [&](const Case& c) {
        EXPECT_TRUE(ExpectThrow<EReadError>([&] { Dump(c.Bytes); }, c.Message));
    });
}

TEST(DumpBuild, SyntaxErrorsGiveTheLine)
{
    struct Case {
        const char* Text;
        const char* Message;
    };
    const Case cases[] = {
        {"", "line 1: 'object' expected"},
        {"object A: T\n  P = \nend\n", "line 3: value expected before 'end'"},
        {"object A: T\n  P = \"open\nend\n", "line 2: string not closed"},
        {"object T\n  P = 1\n", "line 3: 'end' expected"},
        {"object T\n  P = 2147483648\nend\n", "line 2: integer out of range"},
        {"object T\n  P = {ABC}\nend\n", "line 2: odd number of hexadecimal digits"},
        {"object T\n  P = \"\\u0041\"\nend\n", "line 2: \\u escapes only in wide strings"},
        {"object T\n  P = currency(1.23456)\nend\n", "line 2: currency amount with at most 4 decimals expected"},
        {"object T\nend\nextra\n", "line 3: end of text expected"},
        {"object T (flags 2)\nend\n", "line 1: ',' expected"},
        {"object T\n  P = [\"\"]\nend\n", "line 2: a set element cannot be empty"},
    };
    ForEachRow(cases, [&](const Case& c) {
        EXPECT_TRUE(ExpectThrow<EReadError>([&] { FromText(c.Text); }, c.Message)) << c.Text;
    });
    // A name longer than 255 bytes cannot be stored.
    EXPECT_THROW(FromText("object " + std::string(256, 'n') + ": T\nend\n"), EReadError);
    EXPECT_THROW(FromText("object " + std::string(240, 'c') + "\nend\n"), EReadError);
}

namespace {

int RunShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    // Gives -1 when the shell did not exit normally, for example when it was killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace

TEST(DumpBuildCommands, FilesStandardStreamsAndExitStatus)
{
    const std::string tool = VANTREL_TOOL;
    // Files of this process only: other runs of the suite may share the folder.
    const std::string dir = ::testing::TempDir() + "dumpbuild_" + std::to_string(getpid()) + "_";
    const auto bytes = EveryForm();
    WriteFile(dir + "every.bin", std::string(bytes.begin(), bytes.end()));

    ASSERT_EQ(RunShell(tool + " dump --codepage 1252 " + dir + "every.bin > " + dir + "every.txt"), 0);
    // The tool names its code page first and shows the strings' bytes in it: FF is "ÿ" in 1252.
    std::string expected = "# codepage 1252\n" + EveryFormText;
    // Finds the escaped FF at the end of the Text string; the 4 characters \xFF are replaced by C3
    // BF, the UTF-8 of "ÿ" in code page 1252.
    const std::size_t ff = expected.find("\\xFF\"");
    ASSERT_NE(ff, std::string::npos);
    expected.replace(ff, 4, "\xC3\xBF");
    EXPECT_EQ(ReadFile(dir + "every.txt"), expected);
    // build takes its code page from the text's first line, so no option is needed here.
    ASSERT_EQ(RunShell(tool + " build " + dir + "every.txt -o " + dir + "again.bin"), 0);
    EXPECT_EQ(ReadFile(dir + "again.bin"), std::string(bytes.begin(), bytes.end()));
    // "-" for standard input and output, piped through both commands.
    ASSERT_EQ(RunShell(tool + " dump - < " + dir + "every.bin | " + tool + " build - -o - > " + dir + "piped.bin"), 0);
    EXPECT_EQ(ReadFile(dir + "piped.bin"), std::string(bytes.begin(), bytes.end()));

    // Bad input: status 1, the offset or line on standard error, the output file untouched.
    WriteFile(dir + "bad.bin", "TPF0\x01T");
    // The 6-byte file ends at offset 6.
    EXPECT_EQ(RunShell(tool + " dump " + dir + "bad.bin 2> " + dir + "err.txt"), 1);
    EXPECT_NE(ReadFile(dir + "err.txt").find("at offset 6"), std::string::npos) << ReadFile(dir + "err.txt");
    WriteFile(dir + "bad.txt", "object T\n  = 1\nend\n");
    WriteFile(dir + "out.bin", "keep");
    // A failed build must leave an existing output file as it was.
    EXPECT_EQ(RunShell(tool + " build " + dir + "bad.txt -o " + dir + "out.bin 2> " + dir + "err.txt"), 1);
    EXPECT_NE(ReadFile(dir + "err.txt").find("line 2"), std::string::npos) << ReadFile(dir + "err.txt");
    EXPECT_EQ(ReadFile(dir + "out.bin"), "keep");
    EXPECT_EQ(RunShell(tool + " dump " + dir + "missing.bin 2> /dev/null"), 2);
    EXPECT_EQ(RunShell(tool + " dump --help | grep -q 'wide(\"text\")'"), 0);
    EXPECT_EQ(RunShell(tool + " build --help | grep -q 'trailing {hex}'"), 0);
    // The help names the forms that "build" keeps apart from the writer's.
    EXPECT_EQ(RunShell(tool + " build --help | grep -q 'ident(\"True\")  ident(\"nil\")'"), 0);
}
