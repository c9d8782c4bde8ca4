// vantrel-tool check: the printed tree, JSON, --save, the kind of file, failures; run as a
// separate process on the stored example files and on files made here.
#include "support/TmpfsMount.h"
#include "tool/ToolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The stored example menu and project files in the test data folder.
const std::string Files = std::string(VANTREL_TEST_DATA) + "/files/";

using CheckRun = ToolRun;

std::string ReadAll(const std::string& path) { return ReadFileBytes(path); }

std::string TempPath(const std::string& name) { return ToolTempPath("vantrel_check", name); }

// The caller removes the file when done.
std::string TempFile(const std::string& name, const std::string& bytes)
{
    const std::string path = TempPath(name);
    // The unnamed ofstream is flushed and closed at the end of the statement, so the file is
    // complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Runs the check subcommand; the tests read the result's Status, Out and Err.
CheckRun Check(const std::string& args) { return RunTool("check", args); }

// Keeps a path with spaces as one word of the argument string.
std::string Quote(const std::string& path) { return "'" + path + "'"; }

// A menu file holding the given item records after an unnamed, left-aligned root.
std::string MenuFile(const std::string& items)
{
    // The explicit length of 17 (4 for TPF0, 1 length byte, 10 for TPopupMenu, 2 NULs) keeps the
    // embedded NULs, where a plain literal would stop at the first one.
    return std::string("TPF0\x0ATPopupMenu\x00\x00", 17) + items + std::string(1, '\0');
}

std::string Item(const std::string& caption, const std::string& more = {})
{
    // These 20 bytes are counted the same way: a length byte, TMenuItem, a NUL, the Caption name
    // with its length byte, and one more byte. caption.size() is then written as a single char,
    // followed by the caption, any extra property records and two closing NULs.
    return std::string("\x09TMenuItem\x00\x07" "Caption\x06", 20) + static_cast<char>(caption.size()) + caption + more +
           std::string(2, '\0');
}

TEST(CheckCommand, PrintsTheMenuWithEveryItemProperty)
{
    const CheckRun run = Check(Quote(Files + "example-bitmap.pum"));
    EXPECT_EQ(run.Status, 0) << run.Err;
    // Every property of every item is printed, defaults included, and each level of sub-items is
    // indented two more spaces.
    EXPECT_EQ(run.Out,
              "TPopupMenu \"\"\n"
              "  Alignment=paCenter\n"
              "  Items:\n"
              "    \"Add\" Visible=True Enabled=True Checked=False Default=True RadioItem=False GroupIndex=0 "
              "Break=mbNone Bitmap=1x1x24\n"
              "    \"Edit\" Visible=True Enabled=True Checked=False Default=False RadioItem=False GroupIndex=0 "
              "Break=mbNone Bitmap=none\n"
              "      \"Left\" Visible=True Enabled=True Checked=True Default=False RadioItem=True GroupIndex=1 "
              "Break=mbNone Bitmap=none\n"
              "      \"Right\" Visible=True Enabled=True Checked=False Default=False RadioItem=True GroupIndex=1 "
              "Break=mbNone Bitmap=none\n"
              "    \"-\" Visible=True Enabled=True Checked=False Default=False RadioItem=False GroupIndex=0 "
              "Break=mbNone Bitmap=none\n"
              "    \"Exit\" Visible=True Enabled=False Checked=False Default=False RadioItem=False GroupIndex=0 "
              "Break=mbNone Bitmap=none\n");
}

TEST(CheckCommand, PrintsTheProjectSettingsAndNodesWithTheResolvedContextMenu)
{
    const CheckRun run = Check(Quote(Files + "example.mp"));
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out,
              "TTreeView \"TreeView1\"\n"
              "  Left=8 Top=40 Width=161 Height=297\n"
              "  DragMode=dmAutomatic\n"
              "  Font: Charset=RUSSIAN_CHARSET Color=clWindowText Height=-11 Name=\"MS Sans Serif\" Style=[]\n"
              "  HideSelection=False Indent=19 ParentFont=False ReadOnly=True TabOrder=0\n"
              "  PopupMenu=\"MainForm.LV_Menu\"\n"
              "  Nodes:\n"
              "    \"Menu...\"\n"
              "      \"Add\"\n"
              "      \"Edit\"\n"
              "        \"Left\"\n"
              "        \"Right\"\n"
              "      \"-\"\n"
              "      \"Exit\"\n");
}

TEST(CheckCommand, JsonOfAMenuKeepsEveryByteOfTheCaptions)
{
    // Its 18 bytes are 1+5 for the name, 1, then 1+10 for the value; the explicit length keeps the
    // control bytes in the literal.
    const std::string breakBar = std::string("\x05" "Break\x07\x0A" "mbBarBreak", 18);
    const std::string group = std::string("\x0AGroupIndex\x03\x2C\x01", 14); // 300: cut to 44 (an 8-bit value)
    // The caption mixes a Latin-1 letter, the bytes 0x80, 0xFF and 0x81, and a quote and backslash
    // that the JSON must escape.
    const std::string file = TempFile("bytes.pum", MenuFile(Item("Caf\xE9 \x80\xFF\x81\"\\", breakBar + group)));
    // --codepage=1252 chooses how the caption bytes are decoded into the JSON text.
    const CheckRun run = Check(Quote(file) + " --json --codepage=1252");
    // The file is removed before the ASSERTs, so an early return leaves nothing behind.
    std::filesystem::remove(file);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const nlohmann::json out = nlohmann::json::parse(run.Out);
    EXPECT_EQ(out["class"], "TPopupMenu");
    EXPECT_EQ(out["name"], "");
    // MenuFile writes no Alignment property, and such a root reads as paLeft.
    EXPECT_EQ(out["alignment"], "paLeft");
    ASSERT_EQ(out["items"].size(), 1u);
    const nlohmann::json& item = out["items"][0];
    // Decoded in the code page; 81, which it leaves undefined, as the escape character U+F0081.
    EXPECT_EQ(item["caption"], "Caf\xC3\xA9 \xE2\x82\xAC\xC3\xBF\xF3\xB0\x82\x81\"\\");
    EXPECT_EQ(item["break"], "mbBarBreak");
    EXPECT_EQ(item["groupIndex"], 44);
    EXPECT_EQ(item["visible"], true);
    // With no Bitmap property, the bitmap is null rather than an object.
    EXPECT_EQ(item["bitmap"], nullptr);
    // An item without children still carries an empty items array.
    EXPECT_EQ(item["items"], nlohmann::json::array());
}

TEST(CheckCommand, JsonOfAProject)
{
    const CheckRun run = Check(Quote(Files + "example.mp") + " --json");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const nlohmann::json out = nlohmann::json::parse(run.Out);
    EXPECT_EQ(out["class"], "TTreeView");
    EXPECT_EQ(out["name"], "TreeView1");
    EXPECT_EQ(out["left"], 8);
    EXPECT_EQ(out["height"], 297);
    EXPECT_EQ(out["dragMode"], "dmAutomatic");
    EXPECT_EQ(out["font"], nlohmann::json::parse(R"({"charset": "RUSSIAN_CHARSET", "color": "clWindowText",
                                                     "height": -11, "name": "MS Sans Serif", "style": []})"));
    EXPECT_EQ(out["hideSelection"], false);
    EXPECT_EQ(out["indent"], 19);
    EXPECT_EQ(out["parentFont"], false);
    EXPECT_EQ(out["readOnly"], true);
    EXPECT_EQ(out["tabOrder"], 0);
    EXPECT_EQ(out["popupMenu"], "MainForm.LV_Menu");
    EXPECT_EQ(out["nodes"][0]["text"], "Menu...");
    // This path takes the first node's second child ("Edit"), then that node's second child.
    EXPECT_EQ(out["nodes"][0]["children"][1]["children"][1]["text"], "Right");
}

TEST(CheckCommand, FailurePrintsTheErrorAndTheStateLeftBehind)
{
    const std::string group = [](int value) { return std::string("\x0AGroupIndex\x02", 12) + static_cast<char>(value); }(2);
    // B's GroupIndex of 1 is below A's 2, which the read turns into the EReadError naming
    // GroupIndex that the checks below expect.
    const std::string lower = std::string("\x0AGroupIndex\x02\x01", 13);
    const std::string file = TempFile("fail.pum", MenuFile(Item("A", group) + Item("B", lower)));

    const CheckRun text = Check(Quote(file));
    EXPECT_EQ(text.Status, 1);
    // An rfind at position 0 checks that Out starts with the error class.
    EXPECT_EQ(text.Out.rfind("EReadError: ", 0), 0u) << text.Out;
    // After the error comes the tree as far as it was read: A is in it, and B is not.
    EXPECT_NE(text.Out.find("\n  Items:\n    \"A\" Visible=True"), std::string::npos) << text.Out;
    EXPECT_EQ(text.Out.find("\"B\""), std::string::npos) << text.Out;

    const CheckRun json = Check(Quote(file) + " --json");
    std::filesystem::remove(file);
    EXPECT_EQ(json.Status, 1);
    // In JSON, the error and the partial result sit side by side under "error" and "result".
    const nlohmann::json out = nlohmann::json::parse(json.Out);
    EXPECT_EQ(out["error"]["class"], "EReadError");
    EXPECT_NE(out["error"]["message"].get<std::string>().find("GroupIndex"), std::string::npos);
    ASSERT_EQ(out["result"]["items"].size(), 1u);
    EXPECT_EQ(out["result"]["items"][0]["caption"], "A");
    EXPECT_EQ(out["result"]["items"][0]["groupIndex"], 2);

    // A broken project keeps the outline as laid out: the root node alone.
    const std::string project = ReadAll(Files + "example.mp");
    // The first 300 bytes of the example project make a read that fails part-way through.
    const std::string broken = TempFile("broken.mp", project.substr(0, 300));
    const nlohmann::json projectOut = nlohmann::json::parse(Check(Quote(broken) + " --json").Out);
    std::filesystem::remove(broken);
    EXPECT_EQ(projectOut["error"]["class"], "EReadError");
    EXPECT_EQ(projectOut["result"]["nodes"], nlohmann::json::parse(R"([{"text": "Menu...", "children": []}])"));

    // A file that cannot be opened is no verdict: nothing is reported on it.
    const CheckRun missing = Check(Quote(TempPath("missing.pum")));
    // Status 2 and an empty stdout: no error object and no partial result, with the message on
    // stderr instead.
    EXPECT_EQ(missing.Status, 2);
    EXPECT_EQ(missing.Out, "");
    EXPECT_EQ(missing.Err.rfind("vantrel-tool check: EFOpenError: ", 0), 0u) << missing.Err;
}

TEST(CheckCommand, SaveWritesTheSameBytesBack)
{
    // Each stored example, menus and a project, must come back byte for byte. The output name
    // keeps the input's extension, since the extension picks the kind of file.
    for (const char* name : {"empty.pum", "example.pum", "example-bitmap.pum", "example.mp"}) {
        SCOPED_TRACE(name);
        const std::string extension = std::filesystem::path(name).extension().string();
        const std::string out = TempPath(std::string("saved") + extension);
        const CheckRun run = Check(Quote(Files + name) + " --save " + Quote(out));
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(ReadAll(out), ReadAll(Files + name));
        std::filesystem::remove(out);
    }
    // Nothing is saved after a failed read.
    const std::string out = TempPath("not-saved.pum");
    // A file with only the four-byte signature, whose read fails with status 1.
    const std::string bad = TempFile("bad.pum", "TPF0");
    EXPECT_EQ(Check(Quote(bad) + " --save " + Quote(out)).Status, 1);
    EXPECT_FALSE(std::filesystem::exists(out));
    std::filesystem::remove(bad);
}

// --save goes through the designer's protected save: a named pipe is refused at once, as input
// and as output, and a disk that fills up keeps the previous file.
TEST(CheckCommand, SaveIsProtected)
{
    const std::string pipe = TempPath("pipe.pum");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const CheckRun read = RunTool("check", Quote(pipe), 10);
    EXPECT_EQ(read.Status, 2);
    // A named pipe is refused with its own reason instead of being opened, both when it is read
    // and when it is the --save target.
    EXPECT_EQ(read.Err, "vantrel-tool check: EFOpenError: Cannot open file \"" + pipe + "\". It is a named pipe\n");
    const CheckRun write = RunTool("check", Quote(Files + "example.pum") + " --save " + Quote(pipe), 10);
    EXPECT_EQ(write.Status, 2);
    EXPECT_EQ(write.Err, "vantrel-tool check: EFCreateError: Cannot create file \"" + pipe + "\". It is a named pipe\n");
    std::filesystem::remove(pipe);

    // A 16 KiB tmpfs. Where mounting is not allowed, only this part is skipped, because the pipe
    // checks above have already run.
    TmpfsMount disk("size=16k");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    const std::string target = (disk.Path() / "saved.pum").string();
    // The old file takes all the room there is.
    std::ofstream(target, std::ios::binary) << std::string(16 * 1024, 'x');
    const std::string old = ReadAll(target);
    ASSERT_EQ(old.size(), 16u * 1024);
    const CheckRun full = Check(Quote(Files + "example-bitmap.pum") + " --save " + Quote(target));
    EXPECT_EQ(full.Status, 2);
    // Status 2, and a message saying the previous file was kept; the next line confirms that its
    // bytes are unchanged.
    EXPECT_EQ(full.Err, "vantrel-tool check: EWriteError: Cannot write " + target + ": No space left on device. The file was left as it was.\n");
    EXPECT_EQ(ReadAll(target), old);
}

TEST(CheckCommand, KindComesFromTheFlagOrElseTheExtension)
{
    const std::string menu = TempFile("menu.dat", ReadAll(Files + "example.pum"));
    // A .dat name matches neither kind, so without a flag the tool refuses it with status 2.
    EXPECT_EQ(Check(Quote(menu)).Status, 2);
    const CheckRun asMenu = Check(Quote(menu) + " --menu");
    EXPECT_EQ(asMenu.Status, 0) << asMenu.Err;
    EXPECT_EQ(asMenu.Out.rfind("TPopupMenu", 0), 0u);
    std::filesystem::remove(menu);

    // A project file read as a menu: the tree view's settings are no menu properties.
    const CheckRun projectAsMenu = Check(Quote(Files + "example.mp") + " --menu");
    // The project opens but fails as a menu, giving status 1 with the error on stdout.
    EXPECT_EQ(projectAsMenu.Status, 1);
    EXPECT_NE(projectAsMenu.Out.find("EReadError"), std::string::npos);

    // These are no file, both kinds at once, two files, --save without a path, and an unknown
    // flag; each is a usage error.
    for (const char* usage : {"", "--menu --project x.pum", "x.pum y.pum", "x.pum --save", "x.pum --bogus"})
        EXPECT_EQ(Check(usage).Status, 2) << usage;
}

} // namespace
