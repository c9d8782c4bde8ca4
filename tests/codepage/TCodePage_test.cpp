// The ANSI code pages through the system's converter (iconv on Linux, Windows' own functions
// under Wine): known characters both ways, exact round trips of every byte string, refusal of
// characters a code page lacks (look-alikes included), and the system's own code page.
#include "base/Exception.h"
#include "codepage/TCodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

struct TKnownCase {
    const char* Name;
    const char* Charset;
    std::string Bytes;
    std::u16string Text;
};

const TKnownCase kKnown[] = {
    {"ASCII", "CP1252", "Menu...", u"Menu..."},
    {"1252 euro and umlaut", "CP1252", "\x80\xc4", u"\u20ac\u00c4"},
    {"1251 Cyrillic", "CP1251", "\xcc\xe5\xed\xfe", u"\u041c\u0435\u043d\u044e"},
    {"1250 Polish", "CP1250", "\xb9\xea", u"\u0105\u0119"},
    {"932 double byte", "CP932", "\x93\xfa\x96\x7b", u"\u65e5\u672c"},
    {"936 double byte", "CP936", "\xb2\xcb\xb5\xa5", u"\u83dc\u5355"},
};

TEST(TCodePageTest, KnownCharactersBothWays)
{
    for (const auto& c : kKnown) {
        SCOPED_TRACE(c.Name);
        TCodePage page(c.Charset);
        EXPECT_EQ(page.Charset(), c.Charset);
        EXPECT_EQ(page.ToUnicode(c.Bytes), c.Text);
        EXPECT_EQ(page.FromUnicode(c.Text).value_or("<refused>"), c.Bytes);
    }
}

// The same table passes on Linux (towlower) and under Wine (CharLowerBuffW): accelerator letters
// compare alike on both.
TEST(TCodePageTest, LowerCaseAgreesOnEverySystem)
{
    const struct {
        const char16_t* Text;
        const char16_t* Lower;
    } cases[] = {
        {u"ABCZ", u"abcz"},
        {u"\u00c9\u00c4\u00de", u"\u00e9\u00e4\u00fe"},           // É Ä Þ of 1252
        {u"\u0424\u0401\u0416", u"\u0444\u0451\u0436"},           // Ф Ё Ж of 1251
        {u"\u0141\u0104\u0179", u"\u0142\u0105\u017a"},           // Ł Ą Ź of 1250
        {u"\u0391\u03a9", u"\u03b1\u03c9"},                         // Greek of 1253
        {u"\uff21", u"\uff41"},                                       // full-width A
        {u"abc 09&-\u00e9\u65e5\u30a2\uf741", u"abc 09&-\u00e9\u65e5\u30a2\uf741"}, // unchanged
        {u"\xd83d\xde00", u"\xd83d\xde00"},                         // a surrogate pair stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCodePage::Lower(c.Text), std::u16string(c.Lower)) << static_cast<int>(c.Text[0]);
}

TEST(TCodePageTest, UnknownCodePageIsAnError)
{
    for (const char* charset : {"NO-SUCH-CODE-PAGE", "CP", "CP99999"}) {
        SCOPED_TRACE(charset);
        try {
            TCodePage page(charset);
            FAIL() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Unknown code page ") + charset);
        }
    }
}

TEST(TCodePageTest, EveryByteStringSurvivesARoundTrip)
{
    // Bytes a code page leaves undefined (0x98 in 1251, a lone lead byte or a bad trail byte in
    // 932) come back unchanged, so a caption read from a file is never altered by being shown.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    for (const char* charset : {"CP1252", "CP1251", "CP1250", "CP1255", "CP1258", "CP874", "CP932", "CP936",
                                "CP949", "CP950"}) {
        SCOPED_TRACE(charset);
        TCodePage page(charset);
        EXPECT_EQ(page.FromUnicode(page.ToUnicode(all)).value_or("<refused>"), all);
        std::mt19937 random(1234);
        std::uniform_int_distribution<int> byte(0, 255);
        std::uniform_int_distribution<std::size_t> length(1, 40);
        for (int round = 0; round < 300; ++round) {
            std::string bytes(length(random), '\0');
            for (char& c : bytes)
                c = static_cast<char>(byte(random));
            ASSERT_EQ(page.FromUnicode(page.ToUnicode(bytes)).value_or("<refused>"), bytes);
        }
    }
}

TEST(TCodePageTest, BrokenDoubleByteSequencesAreEscaped)
{
    // A lead byte at the end, and a lead byte followed by a byte that cannot trail it.
    TCodePage page("CP932");
    EXPECT_EQ(page.ToUnicode("a\x93"), u"a\U000F0093");
    EXPECT_EQ(page.ToUnicode(std::string("\x93\x0a", 2)), u"\U000F0093\n");
}

TEST(TCodePageTest, CharactersOutsideTheCodePageAreRefused)
{
    struct TCase {
        const char* Name;
        const char* Charset;
        std::u16string Text;
    };
    const TCase cases[] = {
        {"CJK in 1252", "CP1252", u"a\u65e5"},
        {"Cyrillic in 1252", "CP1252", u"\u0416"},
        {"umlaut a in 1251", "CP1251", u"\u00e4"},
        // Windows' best fit would write these as "A" and "8": look-alikes are refused too.
        {"A with macron in 1252", "CP1252", u"\u0100"},
        {"infinity in 1252", "CP1252", u"\u221e"},
        {"emoji", "CP1252", u"\U0001F600"},
        {"emoji in 932", "CP932", u"\U0001F600"},
        {"lone high surrogate", "CP1252", std::u16string(1, char16_t(0xD800))},
        {"lone low surrogate", "CP1252", std::u16string(u"a") + char16_t(0xDC00)},
        // glibc's converter writes these look-alikes as the bytes of another character.
        {"yen sign in 932", "CP932", u"\u00a5"},
        {"wave dash in 932", "CP932", u"\u301c"},
        {"overline in 932", "CP932", u"\u203e"},
        // The high unit of the escapes with a low unit past them is no escape.
        {"plane 15 past the escapes", "CP1252", u"\U000F0100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCodePage page(c.Charset);
        EXPECT_FALSE(page.FromUnicode(c.Text).has_value());
    }
}

TEST(TCodePageTest, EscapeCharactersEncodeToTheirBytes)
{
    TCodePage page("CP1252");
    std::u16string text = u"a";
    text += TCodePage::Escape(0x00);
    text += TCodePage::Escape(0xFF);
    EXPECT_EQ(text, u"a\U000F0000\U000F00FF");
    EXPECT_EQ(page.FromUnicode(text).value_or("<refused>"), std::string("a\x00\xff", 3));
}

TEST(TCodePageTest, EscapesDoNotCollideWithCharactersOf950)
{
    // C6F0 decodes to U+F700, which the old escape of byte 00 was: both must come back apart.
    TCodePage page("CP950");
    const std::string bytes("\xc6\xf0\x00\xa4", 4); // a lone lead byte at the end
    const std::u16string text = page.ToUnicode(bytes);
    EXPECT_EQ(text, std::u16string(u"\uf700\0\U000F00A4", 4));
    EXPECT_EQ(page.FromUnicode(text).value_or("<refused>"), bytes);
    EXPECT_EQ(page.FromUnicode(u"\uf700").value_or("<refused>"), "\xc6\xf0");
}

TEST(TCodePageTest, SystemCodePage)
{
    // The Windows run pins Wine's locale and names the code page it must yield; Linux has none.
#ifdef _WIN32
    const char* expected = std::getenv("VANTREL_EXPECTED_ACP");
    if (expected == nullptr)
        GTEST_SKIP() << "VANTREL_EXPECTED_ACP is not set";
    const auto charset = TCodePage::SystemCharset();
    ASSERT_TRUE(charset.has_value());
    EXPECT_EQ(*charset, std::string("CP") + expected);
    TCodePage page(*charset);
    if (*charset == "CP1251") {
        EXPECT_EQ(page.FromUnicode(u"\u041c\u0435\u043d\u044e").value_or("<refused>"), "\xcc\xe5\xed\xfe");
        EXPECT_FALSE(page.FromUnicode(u"\u00e4").has_value());
    } else if (*charset == "CP1252") {
        EXPECT_EQ(page.FromUnicode(u"\u00e4").value_or("<refused>"), "\xe4");
        EXPECT_FALSE(page.FromUnicode(u"\u041c").has_value());
    }
#else
    EXPECT_FALSE(TCodePage::SystemCharset().has_value());
#endif
}

} // namespace
