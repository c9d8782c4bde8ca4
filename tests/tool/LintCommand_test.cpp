// vantrel-tool lint: the stored example files, files as stored (not as the reader reconciles
// them), files the designer cannot load, a project with its companion menu file, several files in
// one run, the line form, JSON, --ignore and the exit status; run as a separate process.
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

// Each case runs lint on one stored example and compares the exit status and the whole standard
// output: 0 with no output for clean files, 1 with one line per warning.
TEST(LintCommand, TheExampleFilesGiveWhatTheirDesignsHold)
{
    // Args holds the file name under Files, then any options; Out holds the finding line without
    // the folder, which the loop adds in front.
    const std::vector<DataCase> cases = {
        {"empty.pum", 0, ""},
        {"example.pum", 0, ""},
        {"example.mp", 0, ""}, // with its companion example.pum
        {"example-bitmap.pum", 1,
         "example-bitmap.pum: warning: Add: bitmap is 1 x 1, not 16 x 16: the menu scales or centres it in its cell "
         "[bitmap-size]\n"},
        {"example-bitmap.pum --ignore bitmap-size", 0, ""},
    };
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.Args);
        const std::string args = c.Args;
        // The first word is the file name, quoted and prefixed with Files; the rest, with its
        // leading space, is passed as it stands. For example, "example-bitmap.pum --ignore
        // bitmap-size" becomes the quoted full path followed by " --ignore bitmap-size".
        const std::size_t space = args.find(' ');
        const ToolRun run = Lint(Quote(Files + args.substr(0, space)) + (space == std::string::npos ? "" : args.substr(space)));
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        // An empty Out must match an empty output exactly; otherwise the folder is prefixed, since
        // each finding line starts with the path as it was given.
        EXPECT_EQ(run.Out, c.Out[0] ? Files + c.Out : std::string());
    }
}

TEST(LintCommand, RefusesABitmapAsTheMenuReaderDoes)
{
    // The example's 1 x 1 bitmap with 7 bits per pixel, a depth no BMP has: check cannot read the
    // file, and lint does not pass it either.
    std::string bytes = ReadFileBytes(Files + "example-bitmap.pum");
    // The first "BM" is taken as the start of the embedded bitmap. Byte 28 from there is the
    // bits-per-pixel field of a BMP: 14 bytes of file header plus 14 into the info header.
    const std::size_t bm = bytes.find("BM");
    ASSERT_NE(bm, std::string::npos);
    // The 24 check makes sure the search found the bitmap rather than stray "BM" bytes before the
    // byte is changed.
    ASSERT_EQ(bytes[bm + 28], 24);
    bytes[bm + 28] = 7;
    const std::string file = TempFile("depth7.pum", bytes);
    const ToolRun check = RunTool("check", Quote(file));
    EXPECT_EQ(check.Status, 1);
    EXPECT_NE((check.Out + check.Err).find("7 bits per pixel is none of 1, 4, 8, 16, 24, 32"), std::string::npos) << check.Out;
    const ToolRun lint = Lint(Quote(file));
    // Where check fails with status 1, lint reports status 2 and writes nothing to standard
    // output; the reason goes to standard error, prefixed by the file name.
    EXPECT_EQ(lint.Status, 2) << lint.Out;
    EXPECT_EQ(lint.Out, "");
    EXPECT_NE(lint.Err.find(file + ": "), std::string::npos) << lint.Err;
    EXPECT_NE(lint.Err.find("7 bits per pixel is none of 1, 4, 8, 16, 24, 32"), std::string::npos) << lint.Err;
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
    // Each finding names the later item by its path "View / B" and names the earlier one, A, in
    // its text.
    EXPECT_EQ(run.Out,
              file + ": warning: View / B: a second default item in this level besides A: a level shows only one "
                     "[several-defaults]\n" +
                  file + ": warning: View / B: a second checked radio item in group 1 besides A [radio-group]\n");
    std::filesystem::remove(file);
}

TEST(LintCommand, ProjectIsCheckedWithItsCompanionMenuFile)
{
    // The outline has Close, which the menu lacks, and a nested "Menu..." marker; the menu has
    // Old, which the outline lacks.
    const std::string project =
        ProjectFile("pair.mp", {{0, "Menu..."}, {1, "File"}, {2, "Open"}, {2, "Close"}, {2, "Menu..."}});
    // The companion name swaps the two-letter extension for "pum", so pair.mp pairs with pair.pum.
    // This relies on the project name ending in exactly "mp".
    const std::string menu = project.substr(0, project.size() - 2) + "pum";
    std::ofstream(menu, std::ios::binary) << MenuFile(Item("File", {}, Item("Open") + Item("Old")));
    // Each finding names the file it is about, in the form the project was given.
    const std::string dir = std::filesystem::path(project).parent_path().string();
    const std::string name = std::filesystem::path(project).filename().string();
    // The "/./" makes the argument differ in text from the written path. The expected lines use
    // this form, so lint must echo the path as given rather than a normalised one; givenMenu is
    // derived the same way.
    const std::string given = dir + "/./" + name, givenMenu = given.substr(0, given.size() - 2) + "pum";
    const ToolRun run = Lint(Quote(given));
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_EQ(run.Out,
              given + ": warning: File / Close: no item of the menu has this path: the next rebuild gives the node "
                      "blank properties [project-mismatch]\n" +
                  givenMenu + ": warning: File / Old: no node of the outline names this item: the next rebuild drops "
                              "it with its properties [project-mismatch]\n" +
                  given + ": warning: File / Menu...: \"Menu...\" below the root is a marker: item paths leave it out "
                          "and the rebuild puts the node that follows it in its place [marker-below-root]\n");
    std::filesystem::remove(menu);
    std::filesystem::remove(project);
}

#ifndef _WIN32
// A pair made where letter case does not count (PAIR.MP, PAIR.PUM) is checked as a pair.
TEST(LintCommand, CompanionOfAnotherLetterCaseIsFound)
{
    const std::string project = ProjectFile("CASE.MP", {{0, "Menu..."}, {1, "File"}, {2, "Open"}});
    // On this platform CASE.MP and CASE.PUM differ from a lowercase "pum" companion. The expected
    // finding names the menu path with its uppercase extension.
    const std::string menu = project.substr(0, project.size() - 2) + "PUM";
    std::ofstream(menu, std::ios::binary) << MenuFile(Item("File", {}, Item("Open") + Item("Old")));
    const ToolRun run = Lint(Quote(project));
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_EQ(run.Out, menu + ": warning: File / Old: no node of the outline names this item: the next rebuild drops "
                              "it with its properties [project-mismatch]\n");
    std::filesystem::remove(menu);
    std::filesystem::remove(project);
}
#endif

TEST(LintCommand, FilesTheDesignerCannotLoadGiveStatusTwo)
{
    // Group indexes 2 then 1 decrease among siblings, which loading refuses; the file built just
    // after it has 1 then 2, which loads.
    const std::string decreasing =
        TempFile("decreasing.pum", MenuFile(Item("A", Prop("GroupIndex", Int8(2))) + Item("B", Prop("GroupIndex", Int8(1)))));
    const std::string rising =
        TempFile("rising.pum", MenuFile(Item("A", Prop("GroupIndex", Int8(1))) + Item("B", Prop("GroupIndex", Int8(2)))));
    // Only the project is written here, so its companion lone.pum is missing until it is written
    // later in the test.
    const std::string lone = ProjectFile("lone.mp", {{0, "Menu..."}, {1, "A"}});
    // A project renamed .pum and a menu renamed .mp are each read by the kind their extension
    // names. The extra menu.pum gives menu.mp a companion, so the error concerns menu.mp itself.
    const std::string projectAsMenu = TempFile("project.pum", ReadFileBytes(Files + "example.mp"));
    const std::string menuAsProject = TempFile("menu.mp", ReadFileBytes(Files + "example.pum"));
    const std::string menuAsProjectCompanion = TempFile("menu.pum", ReadFileBytes(Files + "example.pum"));
    struct Case {
        std::string File;
        std::string ErrorHas;
    };
    const std::vector<Case> cases = {
        {decreasing, "GroupIndex at offset 76: Group index 1 is lower than that of an earlier item"},
        {lone, lone.substr(0, lone.size() - 2) + "pum: EFOpenError: "}, // the companion is missing
        {projectAsMenu, projectAsMenu + ": EReadError: "},
        {menuAsProject, menuAsProject + ": EReadError: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const ToolRun run = Lint(Quote(c.File));
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(c.ErrorHas), std::string::npos) << run.Err;
    }
    // The near misses: group indexes that rise, a project with its companion.
    std::ofstream(lone.substr(0, lone.size() - 2) + "pum", std::ios::binary) << MenuFile(Item("A"));
    for (const std::string& file : {rising, lone}) {
        const ToolRun run = Lint(Quote(file));
        EXPECT_EQ(run.Status, 0) << file << run.Err;
        EXPECT_EQ(run.Out + run.Err, "");
    }
    // The cleanup covers the companions written for lone and menuAsProject as well.
    for (const std::string& path : {decreasing, rising, lone, lone.substr(0, lone.size() - 2) + "pum", projectAsMenu,
                                    menuAsProject, menuAsProjectCompanion})
        std::filesystem::remove(path);
}

TEST(LintCommand, SeveralFilesInOneRunGiveTheWorstStatus)
{
    // Two sibling items with the same caption give one duplicate-caption warning. The space in the
    // name checks that Quote keeps the path as one argument.
    const std::string warned = TempFile("with space.pum", MenuFile(Item("A") + Item("A")));
    const std::string clean = Files + "example.pum";
    const std::string missing = Files + "missing.pum";
    const std::string line = warned + ": warning: A#2: caption repeats A#1 of this level: the designer edits and "
                                      "rebuilds it from the first one's properties [duplicate-caption]\n";
    const ToolRun both = Lint(Quote(clean) + " " + Quote(warned));
    EXPECT_EQ(both.Status, 1) << both.Err;
    EXPECT_EQ(both.Out, line);
    // The missing file comes first: its EFOpenError goes to standard error and raises the status
    // to 2. The warned and clean files after it are still checked, so the warning line still
    // appears.
    const ToolRun all = Lint(Quote(missing) + " " + Quote(warned) + " " + Quote(clean));
    EXPECT_EQ(all.Status, 2);
    EXPECT_EQ(all.Out, line) << "the files after an unreadable one are still checked";
    EXPECT_NE(all.Err.find(missing + ": EFOpenError"), std::string::npos) << all.Err;
    const ToolRun cleanOnly = Lint(Quote(clean) + " " + Quote(Files + "empty.pum"));
    EXPECT_EQ(cleanOnly.Status, 0) << cleanOnly.Err;
    std::filesystem::remove(warned);
}

TEST(LintCommand, NotesAloneLeaveTheStatusZero)
{
    // The captions wrap from the inside out, "6" first, so "1" is the top item and "6" sits six
    // levels down.
    std::string items = Item("6");
    for (const char* caption : {"5", "4", "3", "2", "1"})
        items = Item(caption, {}, items);
    // With the .menu extension the kind comes from --menu; without an option, a file whose kind
    // cannot be told is refused (see the "cannot tell the kind" case below).
    const std::string file = TempFile("deep.menu", MenuFile(items));
    const ToolRun run = Lint(Quote(file) + " --menu");
    EXPECT_EQ(run.Status, 0) << run.Err;
    // The only finding is a note, and notes leave the exit status at 0.
    EXPECT_EQ(run.Out, file + ": note: 1 / 2 / 3 / 4 / 5 / 6: item is nested 6 levels deep; menus nested deeper "
                              "than five levels are hard to use [deep-nesting]\n");
    std::filesystem::remove(file);
}

TEST(LintCommand, JsonNamesFileAndPathOfEveryFindingAndCountsThem)
{
    // The caption contains " / " and the byte 0xE9, which JSON gives as é. The path is an array of
    // caption and index, so the slash cannot be confused with the path separator. The separator
    // "-" first in its level is the one warning left once duplicate-caption is ignored.
    const std::string file =
        TempFile("shape.pum", MenuFile(Item("Caf\xE9 / Bar", {}, Item("-") + Item("x") + Item("x") + Item("Deep", {}, Item("y")))));
    const std::string missing = Files + "missing.pum";
    const ToolRun run = Lint(Quote(file) + " " + Quote(missing) + " --json --ignore duplicate-caption");
    EXPECT_EQ(run.Status, 2) << run.Err;
    const nlohmann::json out = nlohmann::json::parse(run.Out);
    // The version and the error message are copied from the output itself, so the equality checks
    // only the structure; the two checks after it require them to be non-empty.
    const nlohmann::json expected = {
        {"tool", "vantrel-tool lint"},
        {"version", out.value("version", "")},
        {"findings",
         {{{"file", file},
           {"path", {{{"caption", "Caf\u00E9 / Bar"}, {"index", 0}}, {{"caption", "-"}, {"index", 0}}}},
           {"severity", "warning"},
           {"id", "separator-position"},
           {"message", "separator is first in its level"}}}},
        {"errors",
         {{{"file", missing}, {"class", "EFOpenError"}, {"message", out["errors"][0].value("message", "")}}}},
        {"counts", {{"files", 2}, {"warnings", 1}, {"notes", 0}, {"errors", 1}}},
    };
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(out["version"].get<std::string>().empty());
    EXPECT_NE(out["errors"][0]["message"].get<std::string>(), "");

    // The index counts every sibling, the separator and the repeated captions too.
    const std::string deep = TempFile(
        "index.pum",
        MenuFile(Item("M", {}, Item("-") + Item("x") + Item("x") +
                                   Item("Sub", {}, Item("B", Prop("Default", True)) + Item("C", Prop("Default", True))))));
    const ToolRun second = Lint(Quote(deep) + " --json --ignore separator-position --ignore duplicate-caption");
    EXPECT_EQ(second.Status, 1) << second.Err;
    const nlohmann::json findings = nlohmann::json::parse(second.Out)["findings"];
    ASSERT_EQ(findings.size(), 1u) << second.Out;
    // Index counts all siblings: Sub is at 3 after "-", "x" and "x", and C, the second default, is
    // at 1 under Sub.
    EXPECT_EQ(findings[0]["path"], nlohmann::json::parse(R"([{"caption":"M","index":0},{"caption":"Sub","index":3},)"
                                                         R"({"caption":"C","index":1}])"));
    EXPECT_EQ(findings[0]["id"], "several-defaults");
    std::filesystem::remove(file);
    std::filesystem::remove(deep);
}

TEST(LintCommand, AcceleratorsAreComparedInTheCodePageGiven)
{
    // 0xA3 and 0xB3 are L and l with a stroke in 1250, pound sign and superscript three in 1252.
    const std::string file = TempFile("letters.pum", MenuFile(Item("&\xA3") + Item("&\xB3")));
    // Under 1252 the two accelerator characters are different symbols, so there is no clash and
    // the status is 0.
    const ToolRun latin = Lint(Quote(file) + " --codepage 1252");
    EXPECT_EQ(latin.Status, 0) << latin.Out << latin.Err;
    // The old option name is the same choice; captions show in the code page.
    for (const char* option : {" --charset CP1250", " --codepage 1250", " --codepage=1250"}) {
        const ToolRun central = Lint(Quote(file) + option);
        EXPECT_EQ(central.Status, 1) << option << central.Err;
        EXPECT_EQ(central.Out, file + ": warning: &\u0142: accelerator \"&\u0142\" is also taken by &\u0141 [accelerator-clash]\n")
            << option;
    }
    std::filesystem::remove(file);
}

TEST(LintCommand, UnreadableFilesAndWrongArgumentsGiveStatusTwo)
{
    // MenuFile(Item("A")) is 42 bytes: 17 for the header, 24 for the record and one terminator.
    // Keeping 30 cuts it inside A's caption property.
    const std::string truncated = TempFile("truncated.pum", MenuFile(Item("A")).substr(0, 30));
    const std::string project = ProjectFile("badpair.mp", {{0, "Menu..."}, {1, "A"}});
    const std::string badMenu = project.substr(0, project.size() - 2) + "pum";
    // The companion holds only a four-byte signature, so the project reads but its menu file gives
    // EReadError.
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
        {Quote(Files + "example.pum") + " --charset CP99999", "unknown code page CP99999"},
        {Quote(Files + "example.pum") + " --codepage 65001x", "unknown code page 65001x"},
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
