// vantrel-tool lint: the stored example files, files as stored (not as the reader reconciles
// them), a project with and without its companion menu file, JSON, --ignore and the exit status;
// run as a separate process.
#include "tool/ToolRun.h"

#include "model/TTreeView.h"
#include "stream/TFileStream.h"
#include "stream/TProjectFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string Files = std::string(VANTREL_TEST_DATA) + "/files/";

std::string Quote(const std::string& path) { return "'" + path + "'"; }

ToolRun Lint(const std::string& args) { return RunTool("lint", args); }

std::string TempFile(const std::string& name, const std::string& bytes)
{
    const std::string path = ToolTempPath("vantrel_lint", name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A menu file: "TPF0", an unnamed left-aligned "TPopupMenu", the given item records, the end.
std::string MenuFile(const std::string& items)
{
    std::string out("TPF0\x0ATPopupMenu\x00\x00", 17);
    out.append(items).append(1, '\0');
    return out;
}

// A property entry: the name as a short string, then the value's bytes.
std::string Prop(const std::string& name, const std::string& value)
{
    std::string out(1, static_cast<char>(name.size()));
    out.append(name).append(value);
    return out;
}

const std::string True = "\x09";
std::string Int8(int value) { return {'\x02', static_cast<char>(value)}; }

// An item record "TMenuItem" with its caption, more properties and sub-item records.
std::string Item(const std::string& caption, const std::string& more = {}, const std::string& children = {})
{
    std::string value = {'\x06', static_cast<char>(caption.size())};
    value.append(caption);
    std::string out("\x09TMenuItem\x00", 11);
    out.append(Prop("Caption", value)).append(more).append(1, '\0').append(children).append(1, '\0');
    return out;
}

// A project file of the outline given as (level, caption) pairs, written by the program's writer.
std::string ProjectFile(const std::string& name, const std::vector<std::pair<int, std::string>>& nodes)
{
    TTreeView view(nullptr);
    view.SetName("TreeView1");
    std::vector<TTreeNode*> open;
    for (const auto& [level, caption] : nodes) {
        open.resize(static_cast<std::size_t>(level));
        open.push_back(view.Items().AddChild(level == 0 ? nullptr : open.back(), caption));
    }
    const std::string path = ToolTempPath("vantrel_lint", name);
    TFileStream stream(path, TFileMode::fmCreate);
    TProjectFile::Write(stream, &view);
    return path;
}

struct DataCase {
    const char* Args;
    int Status;
    const char* Out;
};

TEST(LintCommand, TheExampleFilesGiveWhatTheirDesignsHold)
{
    const std::vector<DataCase> cases = {
        {"empty.pum", 0, ""},
        {"example.pum", 0, ""},
        {"example.mp", 0, ""}, // with its companion example.pum
        {"example-bitmap.pum", 1,
         "Add: warning: bitmap is 1 x 1, not 16 x 16: the menu scales or centres it in its cell [bitmap-size]\n"},
        {"example-bitmap.pum --ignore bitmap-size", 0, ""},
    };
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.Args);
        const std::string args = c.Args;
        const std::size_t space = args.find(' ');
        const ToolRun run = Lint(Quote(Files + args.substr(0, space)) + (space == std::string::npos ? "" : args.substr(space)));
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        EXPECT_EQ(run.Out, c.Out);
    }
}

TEST(LintCommand, RefusesABitmapAsTheMenuReaderDoes)
{
    // The example's 1 x 1 bitmap with 7 bits per pixel, a depth no BMP has: check cannot read the
    // file, and lint does not pass it either.
    std::string bytes = ReadFileBytes(Files + "example-bitmap.pum");
    const std::size_t bm = bytes.find("BM");
    ASSERT_NE(bm, std::string::npos);
    ASSERT_EQ(bytes[bm + 28], 24);
    bytes[bm + 28] = 7;
    const std::string file = TempFile("depth7.pum", bytes);
    const ToolRun check = RunTool("check", Quote(file));
    EXPECT_EQ(check.Status, 1);
    EXPECT_NE((check.Out + check.Err).find("7 bits per pixel is none of 1, 4, 8, 16, 24, 32"), std::string::npos) << check.Out;
    const ToolRun lint = Lint(Quote(file));
    EXPECT_EQ(lint.Status, 1) << lint.Err;
    EXPECT_EQ(lint.Out, "Add: warning: bitmap holds no valid BMP image: the menu file cannot be loaded [bitmap-size]\n");
    std::filesystem::remove(file);
}

TEST(LintCommand, JudgesTheFileAsStoredNotAsTheReaderReconcilesIt)
{
    // Two defaults and two checked radio items of group 1 in one level: reading the file keeps
    // one of each, the file holds both.
    const std::string radio = Prop("Checked", True) + Prop("GroupIndex", Int8(1)) + Prop("RadioItem", True);
    const std::string file = TempFile(
        "stored.pum", MenuFile(Item("View", {}, Item("A", Prop("Default", True) + radio) +
                                                   Item("B", Prop("Default", True) + radio))));
    const ToolRun run = Lint(Quote(file));
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_EQ(run.Out,
              "View / B: warning: a second default item in this level besides A: a level shows only one "
              "[several-defaults]\n"
              "View / B: warning: a second checked radio item in group 1 besides A [radio-group]\n");
    std::filesystem::remove(file);
}

TEST(LintCommand, ProjectIsCheckedWithItsCompanionMenuFile)
{
    const std::string project =
        ProjectFile("pair.mp", {{0, "Menu..."}, {1, "File"}, {2, "Open"}, {2, "Close"}, {2, "Menu..."}});
    const std::string menu = project.substr(0, project.size() - 2) + "pum";
    std::ofstream(menu, std::ios::binary) << MenuFile(Item("File", {}, Item("Open") + Item("Old")));
    const ToolRun run = Lint(Quote(project));
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_EQ(run.Out,
              "File / Close: warning: no item of the menu has this path: the next rebuild gives the node blank "
              "properties [project-mismatch]\n"
              "File / Old: warning: no node of the outline names this item: the next rebuild drops it with its "
              "properties [project-mismatch]\n"
              "File / Menu...: warning: \"Menu...\" below the root is a marker: item paths leave it out and the "
              "rebuild puts the node that follows it in its place [marker-below-root]\n");

    // Without the companion only the rules on captions and structure apply.
    std::filesystem::remove(menu);
    const ToolRun alone = Lint(Quote(project) + " --ignore marker-below-root");
    EXPECT_EQ(alone.Status, 0) << alone.Err;
    EXPECT_EQ(alone.Out, "");
    std::filesystem::remove(project);
}

TEST(LintCommand, NotesAloneLeaveTheStatusZero)
{
    std::string items = Item("6");
    for (const char* caption : {"5", "4", "3", "2", "1"})
        items = Item(caption, {}, items);
    const std::string file = TempFile("deep.menu", MenuFile(items));
    const ToolRun run = Lint(Quote(file) + " --menu");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "1 / 2 / 3 / 4 / 5 / 6: note: item is nested 6 levels deep; menus nested deeper than five "
                       "levels are hard to use [deep-nesting]\n");
    std::filesystem::remove(file);
}

TEST(LintCommand, JsonHasTheFileAndEveryFinding)
{
    const std::string file =
        TempFile("shape.pum", MenuFile(Item("Caf\xE9 / Bar", {}, Item("-") + Item("x") + Item("x"))));
    const ToolRun run = Lint(Quote(file) + " --json --ignore duplicate-caption");
    EXPECT_EQ(run.Status, 1) << run.Err;
    const nlohmann::json expected = {
        {"file", file},
        {"findings",
         {{{"id", "separator-position"},
           {"severity", "warning"},
           {"path", {"\"Caf\u00E9 / Bar\"", "-#1"}},
           {"message", "separator is first in its level"}}}},
    };
    EXPECT_EQ(nlohmann::json::parse(run.Out), expected);
    EXPECT_EQ(run.Out.substr(0, 12), "{\n  \"file\": ") << "the file comes first";
    std::filesystem::remove(file);
}

TEST(LintCommand, UnreadableFilesAndWrongArgumentsGiveStatusTwo)
{
    const std::string truncated = TempFile("truncated.pum", MenuFile(Item("A")).substr(0, 30));
    const std::string project = ProjectFile("badpair.mp", {{0, "Menu..."}, {1, "A"}});
    const std::string badMenu = project.substr(0, project.size() - 2) + "pum";
    std::ofstream(badMenu, std::ios::binary) << "TPF1";
    struct Case {
        std::string Args;
        std::string ErrorHas;
    };
    const std::vector<Case> cases = {
        {Quote(truncated), truncated + ": EReadError: "},
        {Quote(project), badMenu + ": EReadError: "},
        {Quote(Files + "missing.pum"), "EFOpenError"},
        {Quote(Files + "example.pum") + " --ignore no-such-rule", "no rule has the id no-such-rule"},
        {Quote(Files + "example.pum") + " --menu --project", "exclude each other"},
        {Quote(truncated.substr(0, truncated.size() - 4)), "cannot tell the kind"},
        {"", "usage: vantrel-tool lint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        const ToolRun run = Lint(c.Args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(c.ErrorHas), std::string::npos) << run.Err;
    }
    for (const std::string& path : {truncated, project, badMenu})
        std::filesystem::remove(path);
}

} // namespace
