// What every command of vantrel-tool does alike: "-" for standard input and output, the exit
// status (0 done, 1 a negative verdict, 2 wrong usage or a file that cannot be read or written),
// a failed write to standard output, --version, help, "--option=value" and the messages' prefix.
#include "tool/ToolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Ends with a slash so file names are appended directly; the expected messages below embed Files
// plus the name unquoted, exactly as the tool prints it.
const std::string Files = std::string(VANTREL_TEST_DATA) + "/files/";
const std::string Bitmap = std::string(VANTREL_TEST_DATA) + "/graphics/corpus/im_24bit.bmp";
const std::string Tool = VANTREL_TOOL;

// Wraps the path in single quotes without escaping any quote inside, so it holds only for paths
// that contain no single quote; the test paths here contain spaces but no quotes.
std::string Quote(const std::string& path) { return "'" + path + "'"; }

// Runs a shell line; "TOOL" in it stands for the tool. Standard error is collected for the whole
// line; a run is stopped after 60 seconds (status 124 then, as a failure).
ToolRun Shell(std::string line)
{
    // Every occurrence of "TOOL" is replaced, and the search restarts from the start of the line
    // after each replacement.
    for (std::size_t at; (at = line.find("TOOL")) != std::string::npos;)
        line.replace(at, 4, Quote(Tool));
    const std::string err = ToolTempPath("vantrel_conventions", "stderr.txt");
    // Each single quote becomes '\'' (close the word, an escaped quote, reopen), so "a'b" turns
    // into a'\''b and sh -c receives a'b again.
    std::string quoted; // the line as one single-quoted shell word
    for (const char c : line)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    // The timeout and the 2> redirect apply to the whole sh -c, so every command of a pipeline
    // shares the 60 seconds and writes its standard error into the same file.
    return RunShellLine("timeout -s KILL 60 sh -c '" + quoted + "' 2>" + Quote(err), err);
}

// rfind with position 0 can only match at the start, so this is a prefix test; an empty start is
// always a prefix.
bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

TEST(ToolConventions, DashIsStandardInputOrOutputForEveryCommand)
{
    // Reference bytes that the outputs of build, check --save and the stdin forms are compared
    // against.
    const std::string menu = ReadFileBytes(Files + "example.pum");
    const std::string project = ReadFileBytes(Files + "example.mp");
    const std::string bitmap = ReadFileBytes(Bitmap);
    // The text form as dump writes it from a named file; it is the expected output for dump from
    // standard input and the input for build.
    const std::string text = Shell("TOOL dump " + Quote(Files + "example.pum")).Out;
    // dump's text opens with its code page line; the test stops here if that line is missing.
    ASSERT_TRUE(StartsWith(text, "# codepage ")) << text;
    const std::string textFile = ToolTempPath("vantrel_conventions", "example.txt");
    // Saved to a file so that build can read it through a redirect of standard input.
    std::ofstream(textFile, std::ios::binary) << text;

    struct TCase {
        std::string Line;
        int Status;
        std::string OutStarts;   // standard output starts so
        std::string ErrHas;      // standard error holds this ("" for empty)
    };
    // Status is the exact exit status, OutStarts a prefix of standard output, and ErrHas a piece
    // of standard error.
    const std::vector<TCase> cases = {
        {"TOOL dump - < " + Quote(Files + "example.pum"), 0, text, ""},
        {"TOOL dump " + Quote(Files + "example.pum") + " -o -", 0, text, ""},
        {"TOOL build - -o - < " + Quote(textFile), 0, menu, ""},
        {"TOOL check - --menu < " + Quote(Files + "example.pum"), 0, "TPopupMenu \"\"\n", ""},
        {"TOOL check - --project < " + Quote(Files + "example.mp"), 0, "TTreeView \"TreeView1\"\n", ""},
        // The saved copy goes to standard output, so the report goes to standard error.
        {"TOOL check " + Quote(Files + "example.pum") + " --save -", 0, menu, "TPopupMenu \"\"\n"},
        {"TOOL check - --project --save - < " + Quote(Files + "example.mp"), 0, project, "TTreeView"},
        {"TOOL check - < " + Quote(Files + "example.pum"), 2, "", "needs --menu or --project"},
        {"TOOL lint - --menu < " + Quote(Files + "example.pum"), 0, "", ""},
        {"TOOL lint - --project < " + Quote(Files + "example.mp"), 0, "", "checked without its menu file"},
        {"TOOL lint - < " + Quote(Files + "example.pum"), 2, "", "needs --menu or --project"},
        {"TOOL lint - - --menu < " + Quote(Files + "example.pum"), 2, "", "can be read only once"},
        {"TOOL bmp - < " + Quote(Bitmap), 0, "file:           - (334 bytes)\nwidth:          13\n", ""},
        {"TOOL bmp " + Quote(Bitmap) + " --encode -", 0, "BM", "width:          13\n"},
        {"TOOL bmp " + Quote(Bitmap) + " --pam -", 0, "P7\nWIDTH 13\n", "width:"},
        {"TOOL bmp " + Quote(Bitmap) + " --encode - --pam -", 2, "", "only one output"},
#ifdef VANTREL_HAS_RENDER
        {"TOOL render - -o - < " + Quote(Files + "example.pum"), 0, "\x89PNG\r\n\x1a\n", ""},
#endif
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        const ToolRun run = Shell(c.Line);
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        // StartsWith with an empty prefix is always true, so an empty OutStarts has to be tested
        // as an exactly empty output instead.
        if (c.OutStarts.empty())
            EXPECT_EQ(run.Out, "");
        else
            EXPECT_TRUE(StartsWith(run.Out, c.OutStarts)) << run.Out.substr(0, 200);
        // With no expected message, standard error must hold no message with the tool's prefix;
        // any other text there is not checked.
        if (c.ErrHas.empty())
            EXPECT_EQ(run.Err.find("vantrel-tool"), std::string::npos) << run.Err;
        else
            EXPECT_NE(run.Err.find(c.ErrHas), std::string::npos) << run.Err;
    }
    // A menu file written to standard output is the whole file, byte for byte.
    EXPECT_EQ(Shell("TOOL check " + Quote(Files + "example.pum") + " --save -").Out, menu);
    // build reading standard input gives the same bytes as the original menu file.
    EXPECT_EQ(Shell("TOOL build - -o - < " + Quote(textFile)).Out, menu);
    // And "-" is never a file of that name.
    EXPECT_FALSE(std::filesystem::exists("-"));
    std::filesystem::remove(textFile);
}

// Every case here must end with status 2, and standard error must hold the named piece of the
// message.
TEST(ToolConventions, FailedWritesAndUnreadableFilesGiveStatusTwo)
{
    const std::string menu = Quote(Files + "example.pum");
    // A name with spaces that does not exist; the expected messages show it unquoted inside double
    // quotes.
    const std::string missing = Quote(Files + "no such file.pum");
    struct TCase {
        std::string Line;
        std::string ErrHas;
    };
    // Writing to /dev/full fails with "No space left on device", which turns each command's output
    // into a failed write.
    const std::vector<TCase> cases = {
        // Standard output on a full disk.
        {"TOOL dump " + menu + " > /dev/full", "vantrel-tool dump: EWriteError: Cannot write standard output: No space left on device"},
        {"TOOL check " + menu + " > /dev/full", "vantrel-tool check: EWriteError: Cannot write standard output: No space left"},
        {"TOOL check " + menu + " --json > /dev/full", "vantrel-tool check: EWriteError"},
        {"TOOL check " + menu + " --save - > /dev/full", "vantrel-tool check: EWriteError"},
        {"TOOL bmp " + Quote(Bitmap) + " > /dev/full", "vantrel-tool bmp: EWriteError: Cannot write standard output"},
        {"TOOL bmp " + Quote(Bitmap) + " --encode - > /dev/full", "vantrel-tool bmp: EWriteError"},
        {"TOOL dump " + menu + " | TOOL build - -o - > /dev/full", "vantrel-tool build: EWriteError"},
        {"TOOL lint --json " + menu + " > /dev/full", "vantrel-tool lint: EWriteError"},
        {"TOOL --version > /dev/full", "vantrel-tool: EWriteError"},
        {"TOOL dump --help > /dev/full", "vantrel-tool dump: EWriteError"},
#ifdef VANTREL_HAS_RENDER
        {"TOOL render " + menu + " -o - > /dev/full", "vantrel-tool render: EWriteError"},
#endif
        // Files that cannot be opened, named with the system's reason.
        {"TOOL dump " + missing, "vantrel-tool dump: EFOpenError: Cannot open file \"" + Files + "no such file.pum\". No such file or directory"},
        {"TOOL build " + missing + " -o -", "vantrel-tool build: EFOpenError: Cannot open file \"" + Files + "no such file.pum\". No such file or directory"},
        {"TOOL check " + missing, "vantrel-tool check: EFOpenError: Cannot open file"},
        {"TOOL lint " + missing, "vantrel-tool lint: " + Files + "no such file.pum: EFOpenError"},
        {"TOOL bmp " + missing, "vantrel-tool bmp: EFOpenError: Cannot open file"},
        {"TOOL dump " + Quote(Files), "It is a folder"},
        // An output that cannot be made names the output, not the input.
        {"TOOL dump " + menu + " | TOOL build - -o /nonexistent-folder/out.pum",
         "vantrel-tool build: EFCreateError: Cannot create file \"/nonexistent-folder/out.pum\". No such file or directory"},
        {"TOOL dump " + menu + " -o /nonexistent-folder/out.txt", "\"/nonexistent-folder/out.txt\". No such file or directory"},
        {"TOOL check " + menu + " --save /nonexistent-folder/out.pum", "\"/nonexistent-folder/out.pum\". No such file"},
        {"TOOL bmp " + Quote(Bitmap) + " --pam /nonexistent-folder/out.pam", "\"/nonexistent-folder/out.pam\". No such file"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        const ToolRun run = Shell(c.Line);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(c.ErrHas), std::string::npos) << run.Err;
    }
}

TEST(ToolConventions, NegativeVerdictsAndWrongUsage)
{
    // A file of only 6 bytes: the signature, then a name length of 1 and a single 'T'. It ends
    // before the name is complete, which is a negative verdict and not a usage error.
    const std::string bad = ToolTempPath("vantrel_conventions", "bad.pum");
    std::ofstream(bad, std::ios::binary) << "TPF0\x01T";
    const std::string badText = ToolTempPath("vantrel_conventions", "bad.txt");
    std::ofstream(badText, std::ios::binary) << "object T\n  = 1\nend\n";
    const std::string menu = Quote(Files + "example.pum");
    const struct {
        std::string Line;
        int Status;
        // find("") always succeeds, so for usage errors only the tool's prefix is checked.
        std::string Names; // what the message names besides the command ("" for usage errors)
    } cases[] = {
        {"TOOL check " + Quote(bad), 1, bad},
        {"TOOL dump " + Quote(bad), 1, bad},
        {"TOOL build " + Quote(badText) + " -o -", 1, badText},
        {"TOOL bmp " + menu, 1, Files + "example.pum"},
#ifdef VANTREL_HAS_RENDER
        {"TOOL render " + Quote(Files + "example.mp") + " -o -", 1, Files + "example.mp"},
        {"TOOL render " + menu, 2, ""},
#endif
        {"TOOL", 2, ""},
        {"TOOL frobnicate", 2, "frobnicate"},
        {"TOOL dump", 2, ""},
        {"TOOL dump " + menu + " --frobnicate", 2, "--frobnicate"},
        {"TOOL dump " + menu + " --codepage", 2, ""},
        {"TOOL dump " + menu + " --codepage 12345", 2, "unknown code page 12345"},
        {"TOOL build " + menu, 2, ""},
        {"TOOL check " + menu + " --codepage=abc", 2, "unknown code page abc"},
        {"TOOL bmp", 2, ""},
        {"TOOL lint", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const ToolRun run = Shell(c.Line);
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        // Every message, whether a negative verdict or wrong usage, carries the tool's name.
        EXPECT_NE(run.Err.find("vantrel-tool"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(c.Names), std::string::npos) << run.Err;
    }
    std::filesystem::remove(bad);
    std::filesystem::remove(badText);
}

TEST(ToolConventions, VersionHelpAndOptionsWithEquals)
{
    const ToolRun version = Shell("TOOL --version");
    EXPECT_EQ(version.Status, 0);
    // A major.minor version with an optional third number, and exactly one newline after it.
    EXPECT_TRUE(std::regex_match(version.Out, std::regex("vantrel-tool [0-9]+\\.[0-9]+(\\.[0-9]+)?\n"))) << version.Out;
    // The word "version" gives exactly what --version gives.
    EXPECT_EQ(Shell("TOOL version").Out, version.Out);
    const ToolRun overview = Shell("TOOL help");
    EXPECT_EQ(overview.Status, 0);
    for (const char* command : {"bmp", "build", "check", "dump", "lint", "render"}) {
        SCOPED_TRACE(command);
        // The overview lists each command on its own line, indented by two spaces and followed by
        // a space; the space keeps a longer word that starts with the name from matching.
        EXPECT_NE(overview.Out.find(std::string("\n  ") + command + " "), std::string::npos);
        const ToolRun help = Shell(std::string("TOOL ") + command + " --help");
        EXPECT_EQ(help.Status, 0);
        // "help CMD" and "CMD --help" print the same text.
        EXPECT_EQ(Shell(std::string("TOOL help ") + command).Out, help.Out);
        // A description beyond the usage line, and the exit status with all three values.
        EXPECT_TRUE(StartsWith(help.Out, std::string("usage: vantrel-tool ") + command)) << help.Out;
        const std::size_t status = help.Out.find("Exit status:");
        ASSERT_NE(status, std::string::npos) << help.Out;
        // Runs of white space are collapsed so that the exit status text may wrap over lines; the
        // regex then wants 0, 1 and 2 in that order, each of the first two followed by its own
        // semicolon.
        const std::string values = std::regex_replace(help.Out.substr(status), std::regex("\\s+"), " ");
        EXPECT_TRUE(std::regex_search(values, std::regex(" 0 [^;]+; 1 [^;]+; 2 "))) << values;
        // Each command's help mentions "-" in double quotes.
        EXPECT_NE(help.Out.find("\"-\""), std::string::npos) << help.Out;
    }
    // "--option=value" is "--option value".
    const std::string menu = Quote(Files + "example.pum");
    // The file that --save writes in the last pair; cat puts its bytes on standard output so that
    // both forms can be compared.
    const std::string out = ToolTempPath("vantrel_conventions", "saved.pum");
    const struct {
        std::string Spaced, Joined;
    } pairs[] = {
        {"TOOL dump " + menu + " --codepage 1251", "TOOL dump " + menu + " --codepage=1251"},
        {"TOOL check " + menu + " --codepage 932 --json", "TOOL check --codepage=932 " + menu + " --json"},
        {"TOOL lint " + menu + " --json --ignore duplicate-caption", "TOOL lint " + menu + " --json --ignore=duplicate-caption"},
        {"TOOL bmp " + Quote(Bitmap) + " --pam -", "TOOL bmp " + Quote(Bitmap) + " --pam=-"},
        {"TOOL check " + menu + " --save " + Quote(out) + " && cat " + Quote(out),
         "TOOL check " + menu + " --save=" + Quote(out) + " && cat " + Quote(out)},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.Joined);
        const ToolRun spaced = Shell(p.Spaced);
        const ToolRun joined = Shell(p.Joined);
        EXPECT_EQ(spaced.Status, 0) << spaced.Err;
        EXPECT_EQ(joined.Status, 0) << joined.Err;
        EXPECT_EQ(joined.Out, spaced.Out);
        // A non-empty output keeps two equally empty outputs from passing as a match.
        EXPECT_NE(joined.Out, "");
    }
    std::filesystem::remove(out);
}

TEST(ToolConventions, JsonNamesFilesInUtf8Once)
{
    // The error names a file whose name is Cyrillic; the JSON holds it as it is, and so does the
    // message on standard error.
    const std::string name = ToolTempPath("vantrel_conventions", "\xD0\x9C\xD0\xB5\xD0\xBD\xD1\x8E.pum");
    const ToolRun run = Shell("TOOL check " + Quote(name) + " --json");
    EXPECT_EQ(run.Status, 2);
    // Even on an open failure the JSON output carries an error object with a class and a message.
    const nlohmann::json out = nlohmann::json::parse(run.Out);
    EXPECT_EQ(out["error"]["class"], "EFOpenError");
    // After parsing, the message holds the name as the same UTF-8 bytes; standard error holds
    // those raw bytes as well.
    EXPECT_NE(out["error"]["message"].get<std::string>().find(name), std::string::npos) << out.dump();
    EXPECT_NE(run.Err.find(name), std::string::npos) << run.Err;
}

} // namespace
