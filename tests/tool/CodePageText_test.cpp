// Captions in their code page: build encodes the UTF-8 text of the text form into the code page
// that --codepage, the text's "# codepage N" line or the locale names, dump and check decode it,
// what a code page cannot hold is refused with its line, and dump | build gives back every
// stream's bytes in every code page.
#include "tool/ToolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string Tool = VANTREL_TOOL;
const std::string Data = VANTREL_TEST_DATA;

std::string Quote(const std::string& path) { return "'" + path + "'"; }

std::string TempFile(const std::string& name, const std::string& bytes)
{
    const std::string path = ToolTempPath("vantrel_codepage", name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Runs "[ENV] vantrel-tool ARGS" through the shell.
ToolRun RunIn(const std::string& args, const std::string& environment = "LC_ALL=C")
{
    const std::string err = ToolTempPath("vantrel_codepage", "stderr.txt");
    return RunShellLine("env " + environment + " timeout -s KILL 60 " + Quote(Tool) + " " + args + " 2>" + Quote(err),
                        err);
}

// The text form of a menu with one item of that caption (a string as the text form writes it).
std::string MenuText(const std::string& caption, const std::string& firstLine = "")
{
    return firstLine + "object TPopupMenu\n  object TMenuItem\n    Caption = \"" + caption + "\"\n  end\nend\n";
}

// The bytes of a menu file whose item has that caption.
std::string MenuBytes(const std::string& captionBytes)
{
    std::string escaped;
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : captionBytes) {
        const auto b = static_cast<unsigned char>(c);
        escaped += "\\x";
        escaped += hex[b >> 4];
        escaped += hex[b & 15];
    }
    const std::string text = TempFile("escaped.txt", MenuText(escaped));
    const ToolRun run = RunIn("build " + Quote(text) + " -o -");
    std::filesystem::remove(text);
    EXPECT_EQ(run.Status, 0) << run.Err;
    return run.Out;
}

struct TCaptionCase {
    const char* Page;
    std::string Text;   // UTF-8
    std::string Bytes;  // in the code page
};

const TCaptionCase kCaptions[] = {
    {"1252", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9 \x80"},                              // Café €
    {"1251", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB", "\xD4\xE0\xE9\xEB"},                   // Файл
    {"1250", "\xC5\x81\xC3\xB3\x64\xC5\xBA", "\xA3\xF3\x64\x9F"},                       // Łódź
    {"932", "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB", "\x83\x74\x83\x40\x83\x43\x83\x8B"}, // ファイル
    {"932", "\xE8\xA1\xA8\xE7\xA4\xBA", "\x95\x5C\x8E\xA6"},                            // 表示: a trail byte 5C
};

TEST(CodePageText, CaptionsAreEncodedAndDecodedInTheCodePage)
{
    for (const TCaptionCase& c : kCaptions) {
        SCOPED_TRACE(std::string(c.Page) + " " + c.Text);
        const std::string line = std::string("# codepage ") + c.Page + "\n";
        // build takes the code page from the text's first line, whatever the locale says.
        const std::string text = TempFile("caption.txt", MenuText(c.Text, line));
        const ToolRun built = RunIn("build " + Quote(text) + " -o -", "LC_ALL=ja_JP.UTF-8");
        ASSERT_EQ(built.Status, 0) << built.Err;
        EXPECT_EQ(built.Out, MenuBytes(c.Bytes));
        // dump writes the same text back, line first.
        const std::string menu = TempFile("caption.pum", built.Out);
        const ToolRun dumped = RunIn("dump --codepage " + std::string(c.Page) + " " + Quote(menu));
        EXPECT_EQ(dumped.Out, MenuText(c.Text, line));
        // check prints the caption decoded, as text and as JSON.
        const ToolRun checked = RunIn("check --codepage " + std::string(c.Page) + " " + Quote(menu));
        EXPECT_NE(checked.Out.find("    \"" + c.Text + "\" Visible="), std::string::npos) << checked.Out;
        const ToolRun json = RunIn("check --json --codepage " + std::string(c.Page) + " " + Quote(menu));
        EXPECT_EQ(nlohmann::json::parse(json.Out)["items"][0]["caption"], c.Text);
        std::filesystem::remove(text);
        std::filesystem::remove(menu);
    }
}

TEST(CodePageText, ChoiceOfTheCodePage)
{
    const std::string cyrillic = "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB"; // Файл
    const std::string inPage = "\xD4\xE0\xE9\xEB";
    const std::string noLine = TempFile("noline.txt", MenuText(cyrillic));
    const std::string otherLine = TempFile("otherline.txt", MenuText(cyrillic, "# codepage 1252\n"));
    // Without line or option the locale decides, LC_ALL before LC_CTYPE before LANG.
    EXPECT_EQ(RunIn("build " + Quote(noLine) + " -o -", "-u LC_ALL LC_CTYPE=ru_RU.UTF-8 LANG=C").Out, MenuBytes(inPage));
    EXPECT_EQ(RunIn("build " + Quote(noLine) + " -o -", "LC_ALL=C LANG=ru_RU.UTF-8").Status, 1);
    // A byte order mark before the line, as Windows editors write one, is skipped.
    const std::string marked = TempFile("marked.txt", MenuText(cyrillic, "\xEF\xBB\xBF# codepage 1251\n"));
    EXPECT_EQ(RunIn("build " + Quote(marked) + " -o -").Out, MenuBytes(inPage));
    std::filesystem::remove(marked);
    // --codepage goes before the line.
    EXPECT_EQ(RunIn("build " + Quote(otherLine) + " -o - --codepage 1251").Out, MenuBytes(inPage));
    EXPECT_EQ(RunIn("build " + Quote(otherLine) + " -o -", "LC_ALL=ru_RU.UTF-8").Status, 1);
    // dump names the locale's code page when no option is given.
    const std::string menu = TempFile("cyrillic.pum", MenuBytes(inPage));
    EXPECT_EQ(RunIn("dump " + Quote(menu), "LC_ALL=ru_RU.UTF-8").Out, MenuText(cyrillic, "# codepage 1251\n"));
    EXPECT_EQ(RunIn("dump " + Quote(menu), "LC_ALL=C").Out,
              MenuText("\xC3\x94\xC3\xA0\xC3\xA9\xC3\xAB", "# codepage 1252\n")); // Ôàéë
    for (const std::string& path : {noLine, otherLine, menu})
        std::filesystem::remove(path);
}

#ifdef VANTREL_HAS_RENDER
TEST(CodePageText, RenderDrawsCaptionsInTheCodePage)
{
    const std::string menu = TempFile("render.pum", MenuBytes("\xD4\xE0\xE9\xEB")); // Файл in 1251
    const ToolRun cyrillic = RunIn("render " + Quote(menu) + " -o - --codepage 1251");
    ASSERT_EQ(cyrillic.Status, 0) << cyrillic.Err;
    EXPECT_EQ(RunIn("render " + Quote(menu) + " -o -", "LC_ALL=ru_RU.UTF-8").Out, cyrillic.Out);
    const ToolRun latin = RunIn("render " + Quote(menu) + " -o - --codepage=1252");
    ASSERT_EQ(latin.Status, 0) << latin.Err;
    EXPECT_NE(latin.Out, cyrillic.Out);
    EXPECT_EQ(RunIn("render " + Quote(menu) + " -o - --codepage 77777").Status, 2);
    std::filesystem::remove(menu);
}
#endif

TEST(CodePageText, CharactersTheCodePageCannotHoldAreRefusedWithTheirLine)
{
    const struct {
        const char* Page;
        std::string Text;
        std::string ErrHas;
    } cases[] = {
        {"1252", "\xD0\xA4\xD0\xB0", "line 4: the character \"\xD0\xA4\" (U+0424) is not in code page 1252"},
        {"1251", "caf\xC3\xA9", "\"\xC3\xA9\" (U+00E9) is not in code page 1251"},
        {"1250", "\xF0\x9F\x98\x80", "(U+1F600) is not in code page 1250"},
        // Look-alikes that the C library would write as other characters' bytes (5C, 8160).
        {"932", "\xC2\xA5", "(U+00A5) is not in code page 932"},
        {"932", "\xE3\x80\x9C", "(U+301C) is not in code page 932"},
        // The escape characters of undecodable bytes are written \xHH, never as themselves.
        {"1252", "\xF3\xB0\x81\x81", "(U+F0041) is not in code page 1252"},
        {"1252", "\xFF", "line 4: the string is not UTF-8 text"},
        {"1252", "\xED\xA0\x80", "line 4: the string is not UTF-8 text"}, // a surrogate
    };
    const std::string out = TempFile("kept.pum", "keep");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ErrHas);
        const std::string text = TempFile("refused.txt", MenuText(c.Text, std::string("# codepage ") + c.Page + "\n"));
        const ToolRun run = RunIn("build " + Quote(text) + " -o " + Quote(out));
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find(c.ErrHas), std::string::npos) << run.Err;
        EXPECT_EQ(ReadFileBytes(out), "keep");
        std::filesystem::remove(text);
    }
    std::filesystem::remove(out);
    // A first line naming no code page is an error of line 1.
    const std::string unknown = TempFile("unknown.txt", MenuText("a", "# codepage 99999\n"));
    const ToolRun run = RunIn("build " + Quote(unknown) + " -o -");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("line 1: unknown code page 99999"), std::string::npos) << run.Err;
    std::filesystem::remove(unknown);
}

TEST(CodePageText, DumpThenBuildGivesBackEveryStreamInEveryCodePage)
{
    std::vector<std::string> streams;
    const std::filesystem::path root = std::filesystem::path(Data).parent_path().parent_path();
    for (const char* folder : {"tests/data/files", "fuzz/corpus/menufile", "fuzz/corpus/projectfile",
                               "fuzz/corpus/stream", "fuzz/corpus/lint", "fuzz/corpus/dump"})
        for (const auto& entry : std::filesystem::directory_iterator(root / folder))
            if (entry.path().extension() != ".txt" && entry.path().filename() != "regression-word-before-nested-list")
                streams.push_back(ReadFileBytes(entry.path().string()));
    ASSERT_GT(streams.size(), 10u);
    // Captions of random bytes: broken double-byte pairs, bytes a code page leaves undefined.
    std::mt19937 random(24);
    std::uniform_int_distribution<int> byte(1, 255);
    for (int i = 0; i < 12; ++i) {
        std::string caption(static_cast<std::size_t>(1 + i * 5), '\0');
        for (char& c : caption)
            c = static_cast<char>(byte(random));
        streams.push_back(MenuBytes(caption));
    }
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    streams.push_back(MenuBytes(all));

    for (const char* page : {"1250", "1251", "1252", "932", "936", "949", "950", "874"}) {
        for (std::size_t i = 0; i < streams.size(); ++i) {
            SCOPED_TRACE(std::string(page) + " stream " + std::to_string(i));
            const std::string file = TempFile("stream.bin", streams[i]);
            // Built on a machine with another locale: the first line decides.
            const ToolRun run = RunIn("dump --codepage " + std::string(page) + " " + Quote(file) + " | env LC_ALL=ko_KR.UTF-8 "
                                    + Quote(Tool) + " build - -o -");
            EXPECT_EQ(run.Status, 0) << run.Err;
            EXPECT_TRUE(run.Out == streams[i]) << run.Out.size() << " bytes against " << streams[i].size();
            std::filesystem::remove(file);
        }
    }
}

} // namespace
