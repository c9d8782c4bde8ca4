// The design check's rules: for each rule a small design that fires it and a near miss that must
// not, as menus (items with properties), outlines, or both as a project holds them.
#include "LintDesignText.h"

#include "lint/TDesignChecker.h"

#include <gtest/gtest.h>

#include <cctype>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// "PATH severity id" for every finding, in the order given.
std::vector<std::string> Summary(const std::vector<TLintFinding>& findings)
{
    // Each finding becomes one "PATH severity id" string, in the checker's own order, so a whole
    // result can be compared with a row's Expected vector in a single EXPECT_EQ; a finding in the
    // wrong order fails just like a missing one.
    std::vector<std::string> out;
    for (const TLintFinding& finding : findings)
        out.push_back(finding.PathText() + " " + TLintFinding::SeverityName(finding.Severity) + " " + finding.Id);
    return out;
}

// One row of the rule table: Name labels the generated test, Menu and Outline are indented text in
// the rows' form with item properties in braces, and an empty Expected means the design must raise
// nothing.
struct Case {
    const char* Name;
    const char* Menu;     // nullptr: no menu
    const char* Outline;  // nullptr: no outline
    std::vector<std::string> Expected;
};

// A failing row is shown by its name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.Name; }

// Only the trees a row supplies are built and null is passed for the other, so one table covers
// menu-only, outline-only and project checks, where both trees are compared.
std::vector<TLintFinding> CheckCase(const Case& c)
{
    // The optionals keep each built tree alive until Check returns, so the addresses passed to it
    // stay valid for the whole call.
    std::optional<TLintTree> menu, outline;
    if (c.Menu)
        menu = LintText::Menu(c.Menu);
    if (c.Outline)
        outline = LintText::Outline(c.Outline);
    // When both pointers are given, the checker also compares the two trees, which is what raises
    // project-mismatch in the rows below.
    return TDesignChecker::Check(menu ? &*menu : nullptr, outline ? &*outline : nullptr);
}

// These are std::string globals because Case holds only a const char*; they are declared before
// Cases, and globals in one file are initialised in declaration order, so the c_str pointers taken
// in the table already point at built strings.
const std::string LongCaption(256, 'x');
const std::string LongestCaption(255, 'x');

// Rows are grouped by rule id, each firing row followed by a near miss. Expected paths join levels
// with " / " and add #n to the nth repeat of a caption or separator, as in "File / Open#2". The
// outline's top "Menu..." root never shows in a path, but a Menu... node below it does.
const std::vector<Case> Cases = {
    // duplicate-caption
    {"duplicate siblings", "File\n  Open\n  Open\n  Open", nullptr,
     {"File / Open#2 warning duplicate-caption", "File / Open#3 warning duplicate-caption"}},
    {"same caption in different levels", "File\n  Open\nEdit\n  Open\n  File", nullptr, {}},
    {"duplicates judged on the outline, one finding for the second", "A", "Menu...\n  A\n  A",
     {"A#2 warning duplicate-caption"}},
    // path-separator
    {"caption holding =>", "a=>b\nc\n  d=>", nullptr,
     {"a=>b warning path-separator", "c / d=> warning path-separator"}},
    {"caption with = and > apart", "a = > b\n>=", nullptr, {}},
    // marker-below-root
    {"marker below the root", nullptr, "Menu...\n  File\n    Menu...\n      Recent",
     {"File / Menu... warning marker-below-root"}},
    {"the root marker and a caption Menu", nullptr, "Menu...\n  Menu\n  Menu..x", {}},
    {"an item Menu... of a menu alone is no marker", "Menu...", nullptr, {}},
    // caption-length
    {"caption of 256 bytes", LongCaption.c_str(), nullptr, {LongCaption + " warning caption-length"}},
    {"caption of 255 bytes", LongestCaption.c_str(), nullptr, {}},
    // project-mismatch
    {"node without item", "File\n  Open", "Menu...\n  File\n    Open\n    Close",
     {"File / Close warning project-mismatch"}},
    {"item without node", "File\n  Open\n  Old", "Menu...\n  File\n    Open",
     {"File / Old warning project-mismatch"}},
    {"matching project with separators, duplicates and a marker", "A\n-\nB\n  C\n-\nB",
     "Menu...\n  A\n  -\n  B\n    Menu...\n      C\n  -\n  B",
     {"B#1 / Menu... warning marker-below-root", "B#2 warning duplicate-caption"}},
    {"a separator missing from the menu", "A\n-\nB", "Menu...\n  A\n  -\n  B\n  -\n  C",
     {"C warning project-mismatch"}},
    // separator-position
    {"separator first", "-\nA", nullptr, {"-#1 warning separator-position"}},
    {"separator last before hidden items", "A\n-\nB {hidden}", nullptr, {"-#1 warning separator-position"}},
    {"two separators together", "A\n-\n-\nB", nullptr, {"-#2 warning separator-position"}},
    {"separator last in its column", "A\n-\nB {break}\nC", nullptr, {"-#1 warning separator-position"}},
    {"separator carrying the break that opens a column", "A\n- {barbreak}\nB", nullptr,
     {"-#1 warning separator-position"}},
    {"break on the item after a separator", "A\n-\nB\nC {barbreak}\nD", nullptr, {}},
    {"hidden separator beside a visible one", "A\n- {hidden}\n-\nB", nullptr, {}},
    {"separators of an outline alone", nullptr, "Menu...\n  -\n  A\n  -\n  -", 
     {"-#1 warning separator-position", "-#3 warning separator-position"}},
    // separator-children
    {"separator holding a sub-item", "A\n-\n  X {checked}\nB", nullptr, {"-#1 warning separator-children"}},
    {"separator holding outline nodes", nullptr, "Menu...\n  A\n  -\n    X\n  B", {"-#1 warning separator-children"}},
    {"sub-items below the item after a separator", "A\n-\nB\n  X", nullptr, {}},
    // several-defaults
    {"two defaults in a level", "A {default}\nB\nC {default}", nullptr, {"C warning several-defaults"}},
    {"defaults in different levels", "A {default}\n  C {default}\nB", nullptr, {}},
    // radio-group
    {"radio items apart", "A {radio g=1}\nX\nB {radio g=1}", nullptr, {"B warning radio-group"}},
    {"two checked radio items", "A {radio g=1 checked}\nB {radio g=1 checked}", nullptr, {"B warning radio-group"}},
    {"radio item alone", "A {radio g=2}\nB {radio g=3}\nC {radio g=3}", nullptr, {"A warning radio-group"}},
    {"checked plain item in a radio group", "A {radio g=1}\nB {radio g=1}\nC {checked g=1}", nullptr,
     {"C warning radio-group"}},
    {"checked plain item beside a group-0 radio group", "Show toolbar {checked}\n-\nS {radio checked}\nL {radio}",
     nullptr, {}},
    {"sound radio group", "A {radio g=1 checked}\nH {hidden}\nB {radio g=1}\nC {checked g=2}", nullptr, {}},
    // accelerator-clash
    {"same letter in a level", "&Open\n&options\nS&ave", nullptr, {"&options warning accelerator-clash"}},
    {"caption ending with a single &", "Save &\nTom &&&", nullptr,
     {"Save & warning accelerator-clash", "Tom &&& warning accelerator-clash"}},
    {"a letter after the tab is no accelerator", "Open\tCtrl+&O\n&Options", nullptr, {}},
    {"a letter before the tab is", "&Open\tCtrl+O\n&Options", nullptr, {"&Options warning accelerator-clash"}},
    {"an ampersand before a space", "Tom & Jerry\nTom && Jerry", nullptr, {"Tom & Jerry warning accelerator-clash"}},
    {"a single & ending the text before the tab", "Save &\tCtrl+S\nSave\tCtrl+&\nSave &&\tCtrl+S", nullptr,
     {"\"Save &\\tCtrl+S\" warning accelerator-clash"}},
    {"letters of disabled, hidden or other-level items and &&", "&Open\n&Over {disabled}\n&Out {hidden}\nF&ile\n  &Open\nTom && &Jerry\n&&Jam",
     nullptr, {}},
    // empty-submenu
    {"all sub-items hidden", "A\n  B {hidden}\n  C {hidden}", nullptr, {"A warning empty-submenu"}},
    {"one sub-item visible, or the item hidden", "A\n  B {hidden}\n  C\nD {hidden}\n  E {hidden}", nullptr, {}},
    // break-ignored
    {"break on the first visible item", "H {hidden}\nA {break}\nB", nullptr, {"A warning break-ignored"}},
    {"bar break on a hidden item", "A\nB {hidden barbreak}", nullptr, {"B warning break-ignored"}},
    {"break opening a column", "A\nB {break}\n  C\n  D {barbreak}", nullptr, {}},
    // bitmap-size
    {"bitmap not 16 x 16", "A {bmp=32x32}\nB {bmp=16x15}\nC {badbmp}", nullptr,
     {"A warning bitmap-size", "B warning bitmap-size", "C warning bitmap-size"}},
    {"large bitmap is a note", "A {bytes=5000 bmp=16x16}", nullptr, {"A note bitmap-size"}},
    {"16 x 16 bitmap of 4 KB", "A {bytes=4096 bmp=16x16}", nullptr, {}},
    // shortcut-clash
    {"same shortcut anywhere in the menu", "A {shortcut=16467}\nB\n  C {shortcut=16467}", nullptr,
     {"B / C warning shortcut-clash"}},
    {"different shortcuts", "A {shortcut=16467}\nB {shortcut=24659}", nullptr, {}},
    // deep-nesting
    {"six levels", "1\n  2\n    3\n      4\n        5\n          6\n            7", nullptr,
     {"1 / 2 / 3 / 4 / 5 / 6 note deep-nesting"}},
    {"five levels", "1\n  2\n    3\n      4\n        5", nullptr, {}},
    // paths
    {"a caption holding / quoted", "a / b\n  &x\n  &x", nullptr,
     {"\"a / b\" / &x#2 warning duplicate-caption", "\"a / b\" / &x#2 warning accelerator-clash"}},
    {"a second Open and an item captioned Open#2", "Open {default}\nOpen\nOpen#2 {default}\nOpen#\nOpen#x", nullptr,
     {"Open#2 warning duplicate-caption", "\"Open#2\" warning several-defaults"}},
    // marker nodes are no level
    {"marker node on the way to the fifth level", nullptr, "Menu...\n  1\n    2\n      3\n        4\n          Menu...\n            5",
     {"1 / 2 / 3 / 4 / Menu... warning marker-below-root"}},
    {"marker node on the way to the sixth level", nullptr,
     "Menu...\n  1\n    2\n      3\n        4\n          Menu...\n            5\n              6",
     {"1 / 2 / 3 / 4 / Menu... warning marker-below-root", "1 / 2 / 3 / 4 / Menu... / 5 / 6 note deep-nesting"}},
    // a clean design
    {"clean design", "&File {default}\n  &New {bmp=16x16}\n  &Open\n  -\n  E&xit\n&View\n  &Small {radio g=1 checked}\n  "
                     "&Large {radio g=1}\n  -\n  &Toolbar {checked g=2}\n&Help {barbreak}",
     "Menu...\n  &File\n    &New\n    &Open\n    -\n    E&xit\n  &View\n    &Small\n    &Large\n    -\n    &Toolbar\n  &Help",
     {}},
};

// Empty fixture: it exists only so TEST_P can draw its rows from Cases.
class DesignCheckerRules : public testing::TestWithParam<Case> {};

// Every row is checked for its full list of findings, so an extra finding fails the row as surely
// as a missing one.
TEST_P(DesignCheckerRules, FindsWhatTheDesignHolds)
{
    EXPECT_EQ(Summary(CheckCase(GetParam())), GetParam().Expected);
}

// Test names may hold only letters, digits and underscores, so every other character of a row's
// name becomes '_'; for example "caption of 256 bytes" runs as caption_of_256_bytes. Two rows
// whose names become the same after this are rejected as duplicate test names.
INSTANTIATE_TEST_SUITE_P(Table, DesignCheckerRules, testing::ValuesIn(Cases), [](const testing::TestParamInfo<Case>& row) {
    std::string name;
    // The cast to unsigned char keeps isalnum defined for bytes above 0x7F, where a plain char
    // could be negative.
    for (const char c : std::string(row.param.Name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// Line() gives the full text form, "path: severity: message [id]", and each message names the
// other item involved; the expected vector also fixes the order of the four lines.
TEST(DesignChecker, MessagesNameTheOtherItemAndTheLineHasItsFixedShape)
{
    // &Old clashes with &Open on its letter. The fifth item is the second plain "Open", so it is
    // Open#2: Open and &Open differ as captions. That one item raises three findings, against
    // Open#1 and against &Open's shortcut.
    const TLintTree menu = LintText::Menu("File\n  &Open {shortcut=16467}\n  &Old\n  Open {default}\n  Open {default shortcut=16467}");
    std::vector<std::string> lines;
    for (const TLintFinding& finding : TDesignChecker::Check(&menu, nullptr))
        lines.push_back(finding.Line());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "File / &Old: warning: accelerator \"&O\" is also taken by &Open [accelerator-clash]",
                         "File / Open#2: warning: caption repeats Open#1 of this level: the designer edits and "
                         "rebuilds it from the first one's properties [duplicate-caption]",
                         "File / Open#2: warning: a second default item in this level besides Open#1: a level "
                         "shows only one [several-defaults]",
                         "File / Open#2: warning: shortcut Ctrl+S is also on File / &Open [shortcut-clash]",
                     }));
}

// Accelerator letters in the menu's code page: compared ignoring case as the native popup does,
// one double-byte character one letter.
TEST(DesignChecker, AcceleratorLettersCompareInTheMenusCodePage)
{
    // Each row names a code page, passed as Check's fourth argument, and lists the exact lines
    // expected; an empty list means the two letters must not be taken as the same.
    const struct {
        const char* Charset;
        const char* Menu;
        std::vector<std::string> Lines;
    } cases[] = {
        {"CP1252", "&\xc9t\xe9\n&\xe9" "cole", {"&\xe9" "cole: warning: accelerator \"&\xe9\" is also taken by &\xc9t\xe9 [accelerator-clash]"}},
        {"CP1251", "&\xd4\n&\xf4", {"&\xf4: warning: accelerator \"&\xf4\" is also taken by &\xd4 [accelerator-clash]"}},
        {"CP1250", "&\xa3\n&\xb3", {"&\xb3: warning: accelerator \"&\xb3\" is also taken by &\xa3 [accelerator-clash]"}},
        {"CP1250", "&\xa3\n&\xb9", {}}, // Ł and ą
        {"CP932", "&\x93\xfa\n&\x93\xfb", {}}, // two characters sharing a lead byte
        {"CP932", "&\x93\xfa\n&\x93\xfa\x96\x7b",
         {"&\x93\xfa\x96\x7b: warning: accelerator \"&\x93\xfa\" is also taken by &\x93\xfa [accelerator-clash]"}},
        {"CP932", "&\x82\x60\n&\x82\x81",
         {"&\x82\x81: warning: accelerator \"&\x82\x81\" is also taken by &\x82\x60 [accelerator-clash]"}},
    };
    // All rows run in one test, so SCOPED_TRACE tags any failure with the row's code page and
    // menu.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Charset) + " " + c.Menu);
        const TLintTree menu = LintText::Menu(c.Menu);
        std::vector<std::string> lines;
        // The empty third argument ignores no rule, so every rule still runs and only the code
        // page differs from the two-argument call.
        for (const TLintFinding& finding : TDesignChecker::Check(&menu, nullptr, {}, c.Charset))
            lines.push_back(finding.Line());
        EXPECT_EQ(lines, c.Lines);
    }
}

// Segment quotes a caption that holds a control character or a quote and escapes it inside the
// quotes. A caption that reads like a numbered repeat, such as "-#1", is also quoted, so it cannot
// be taken for the first of several separators. A trailing backslash with nothing else to escape
// stays bare.
TEST(DesignChecker, PathSegmentsShowControlCharactersEscaped)
{
    TLintTree tree(true);
    // Each caption is added with -1 as Add's first argument, and the loop below reads the segments
    // back by index in the order they were added.
    for (const char* caption : {"a\nb", "Save\tCtrl+S", "\"q\\", "x\x01", "plain\\", "-#1"}) {
        TLintEntry entry;
        entry.Caption = caption;
        tree.Add(-1, entry);
    }
    std::vector<std::string> segments;
    for (int i = 0; i < tree.Count(); ++i)
        segments.push_back(tree.Segment(i));
    EXPECT_EQ(segments, (std::vector<std::string>{"\"a\\nb\"", "\"Save\\tCtrl+S\"", "\"\\\"q\\\\\"", "\"x\\x01\"",
                                                  "plain\\", "\"-#1\""}));
}

// The third argument lists rule ids to skip. Without it, the leading "-" would raise
// separator-position and the second A would raise duplicate-caption; only several-defaults
// remains.
TEST(DesignChecker, IgnoredRulesAreLeftOut)
{
    const TLintTree menu = LintText::Menu("-\nA {default}\nA {default}");
    // The second A is still named A#2: ignoring duplicate-caption drops its finding but not the
    // numbering of repeated captions.
    EXPECT_EQ(Summary(TDesignChecker::Check(&menu, nullptr, {"duplicate-caption", "separator-position"})),
              (std::vector<std::string>{"A#2 warning several-defaults"}));
}

// Source holds the 0-based outline line of the node that matches the item a finding refers to, or
// -1 when no node matches.
TEST(DesignChecker, MenuFindingsNameTheirOutlineNode)
{
    // Outline lines: 0 Menu..., 1 A, 2 Menu..., 3 B, 4 C, 5 Gone.
    const TLintTree outline = LintText::Outline("Menu...\n  A\n    Menu...\n      B\n  C\n  Gone");
    // B is the first visible item of its level, so its break is ignored; C is a radio item alone
    // in its group; Extra has no outline node.
    const TLintTree menu = LintText::Menu("A\n  B {break}\nC {radio}\nExtra");
    std::vector<std::pair<std::string, int>> sources;
    for (const TLintFinding& finding : TDesignChecker::Check(&menu, &outline))
        sources.emplace_back(finding.PathText() + " " + finding.Id, finding.Source);
    EXPECT_EQ(sources, (std::vector<std::pair<std::string, int>>{
                           {"A / Menu... marker-below-root", 2},
                           {"A / B break-ignored", 3},
                           {"C radio-group", 4},
                           {"Gone project-mismatch", 5},
                           {"Extra project-mismatch", -1},
                       }));
}

// With a Menu... root, only the root's children and their children are kept and a later top-level
// node is dropped. Without a root, every top-level node is first level.
TEST(DesignChecker, OutlineFirstLevelIsTheRootsChildrenOrEveryTopLevelNode)
{
    // "Later" comes after the root and is left out, so only A and B remain and Path(1) is just
    // ["B"].
    const TLintTree rooted = LintText::Outline("Menu...\n  A\n  B\nLater");
    ASSERT_EQ(rooted.Count(), 2);
    EXPECT_EQ(rooted.Path(1), (std::vector<std::string>{"B"}));
    // With no root, nested Y is counted too, giving Count 3, and its path runs through its parent
    // X.
    const TLintTree unrooted = LintText::Outline("X\n  Y\nZ");
    ASSERT_EQ(unrooted.Count(), 3);
    EXPECT_EQ(unrooted.Path(1), (std::vector<std::string>{"X", "Y"}));
    // Depth counts the first level as 1, so top-level Z at index 2 has Depth 1.
    EXPECT_EQ(unrooted[2].Depth, 1);
}

} // namespace
