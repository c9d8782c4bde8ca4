// vantrel-tool check FILE [--menu | --project] [--json] [--save OUT] [--codepage N]
// Reads FILE with the program's own reader, as a menu file (into a fresh, unnamed, left-aligned
// popup menu, as Load menu does) or as a project file (into a fresh outline tree view laid out as
// the main window lays it out), chosen by the flag or else by the extension (.pum, .mp), and
// prints what the read produced: the menu with every property of every item, or the tree view's
// stored settings and its nodes. A stand-in main window "MainForm" owning the popup menu
// "LV_Menu" is a global root, so a project file's context-menu reference resolves as it does in
// the designer. --save OUT writes the object back with the program's own writer after a
// successful read. On failure the exception's class and message are printed, then the state the
// read left behind, and the status is 1. --json prints the same as one JSON document. Captions and
// node texts are decoded through the code page (--codepage N, else the designer's); in the text
// form a byte it cannot decode shows as \xHH, in JSON as the code page layer's escape character
// U+F0000 + byte. Other texts (names) are 8-bit bytes, each byte 0x80-0xFF shown as the code
// point of the same value.
#include "base/Exception.h"
#include "codepage/TCodePage.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"
#include "stream/TGlobalRoots.h"
#include "stream/TIdentMaps.h"
#include "stream/TMemoryStream.h"
#include "stream/TMenuFile.h"
#include "stream/TProjectFile.h"
#include "stream/TStreamText.h"
#include "stream/TWriter.h"
#include "tool/TFileArguments.h"
#include "tool/TToolCommands.h"
#include "tool/TToolCodePage.h"
#include "tool/TToolIo.h"
#include "tool/TToolText.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const Usage = "usage: vantrel-tool check FILE [--menu | --project] [--json] [--save OUT] [--codepage N]\n";

void PrintHelp()
{
    std::cout << Usage
              << "Reads FILE with the designer's own reader, as a menu file (.pum) or a project file\n"
                 "(.mp; its companion menu file is not read), chosen by --menu or --project or else by\n"
                 "the extension, and prints what the read produced: every property of every item, or\n"
                 "the outline's settings and nodes. FILE \"-\" is standard input and needs --menu or\n"
                 "--project. --save OUT writes the object back with the designer's writer after a\n"
                 "successful read (OUT \"-\": standard output; the report then goes to standard error).\n"
                 "--json prints the report as one JSON document. Captions are decoded in --codepage N,\n"
                 "else in the designer's code page on this machine; bytes it cannot decode show as\n"
                 "\\xHH (in JSON as the character U+F0000 + byte).\n"
                 "Exit status: 0 the file loads; 1 it does not (the error and the state the read left\n"
                 "are printed); 2 wrong usage, or a file that cannot be opened, read or written.\n";
}

// The code page that captions are decoded in; set once from the arguments.
const TCodePage* Page = nullptr;

// A caption or node text in the code page: escapes and \xHH for bytes it cannot decode.
std::string CaptionQuoted(const std::string& bytes) { return TStreamText::Quote(bytes, *Page); }

// The same as UTF-8 for JSON: the code page's text, escapes as their characters.
std::string CaptionText(const std::string& bytes)
{
    return TToolText::Decoded(bytes, *Page, TToolText::TEscapes::Characters);
}

// Keys in the order they are set.
using json = nlohmann::ordered_json;

// --- Texts ------------------------------------------------------------------------------------

// The 8-bit text quoted, with quote, backslash and every byte outside printable ASCII escaped.
std::string Quoted(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b >= 0x7F) {
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

const char* BooleanName(bool value) { return value ? "True" : "False"; }

// The identifier of a value in an identifier map, or the number.
json IdentOrNumber(const char* typeName, std::int32_t value)
{
    std::string ident;
    if (TIdentMaps::IntToIdent(typeName, value, ident))
        return ident;
    return value;
}

std::string ToText(const json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// --- The menu ---------------------------------------------------------------------------------

const char* AlignmentName(TPopupAlignment alignment)
{
    switch (alignment) {
    case paRight: return "paRight";
    case paCenter: return "paCenter";
    default: return "paLeft";
    }
}

const char* BreakName(TMenuBreak value)
{
    switch (value) {
    case mbBreak: return "mbBreak";
    case mbBarBreak: return "mbBarBreak";
    default: return "mbNone";
    }
}

// The reader bounds the nesting of what it creates, so walking the result recursively is safe.
json ItemsJson(const TMenuItem* parent)
{
    json items = json::array();
    for (const TMenuItem* item : parent->Children()) {
        const TBitmap& bitmap = item->Bitmap();
        json entry = {
            {"caption", CaptionText(item->Caption())},
            {"visible", item->Visible()},
            {"enabled", item->Enabled()},
            {"checked", item->Checked()},
            {"default", item->Default()},
            {"radioItem", item->RadioItem()},
            {"groupIndex", item->GroupIndex()},
            {"break", BreakName(item->Break())},
            {"bitmap", bitmap.Empty() ? json(nullptr)
                                      : json{{"width", bitmap.Width},
                                             {"height", bitmap.Height},
                                             {"bitsPerPixel", bitmap.BitsPerPixel}}},
        };
        entry["items"] = ItemsJson(item);
        items.push_back(std::move(entry));
    }
    return items;
}

json MenuJson(const TPopupMenu& menu)
{
    json out = {{"class", menu.ClassName()},
                {"name", TToolText::Latin1ToUtf8(menu.Name())},
                {"alignment", AlignmentName(menu.Alignment())}};
    out["items"] = ItemsJson(menu.Items());
    return out;
}

void PrintItems(std::ostream& out, const TMenuItem* parent, int depth)
{
    for (const TMenuItem* item : parent->Children()) {
        const TBitmap& bitmap = item->Bitmap();
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << CaptionQuoted(item->Caption())
            << " Visible=" << BooleanName(item->Visible()) << " Enabled=" << BooleanName(item->Enabled())
            << " Checked=" << BooleanName(item->Checked()) << " Default=" << BooleanName(item->Default())
            << " RadioItem=" << BooleanName(item->RadioItem()) << " GroupIndex=" << int(item->GroupIndex())
            << " Break=" << BreakName(item->Break()) << " Bitmap=";
        if (bitmap.Empty())
            out << "none";
        else
            out << bitmap.Width << "x" << bitmap.Height << "x" << bitmap.BitsPerPixel;
        out << "\n";
        PrintItems(out, item, depth + 1);
    }
}

void PrintMenu(std::ostream& out, const TPopupMenu& menu)
{
    out << menu.ClassName() << " " << Quoted(menu.Name()) << "\n";
    out << "  Alignment=" << AlignmentName(menu.Alignment()) << "\n";
    out << "  Items:\n";
    PrintItems(out, menu.Items(), 2);
}

// --- The tree view ----------------------------------------------------------------------------

json NodesJson(const TTreeNode* first)
{
    json nodes = json::array();
    for (const TTreeNode* node = first; node; node = node->GetNextSibling())
        nodes.push_back({{"text", CaptionText(node->Text())}, {"children", NodesJson(node->GetFirstChild())}});
    return nodes;
}

json StylesJson(const TFont& font)
{
    static const char* const names[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
    json styles = json::array();
    for (int style = fsBold; style <= fsStrikeOut; ++style)
        if (font.HasStyle(static_cast<TFontStyle>(style)))
            styles.push_back(names[style]);
    return styles;
}

// The reference text that the writer would write for the view's context menu; empty for none.
std::string PopupMenuReference(TTreeView& view)
{
    if (!view.PopupMenu())
        return {};
    TMemoryStream scratch;
    TWriter writer(scratch);
    writer.SetRoot(&view);
    return writer.ReferenceText(view.PopupMenu());
}

json ViewJson(TTreeView& view)
{
    const TFont& font = view.Font();
    const std::string reference = PopupMenuReference(view);
    json out = {
        {"class", view.ClassName()},
        {"name", TToolText::Latin1ToUtf8(view.Name())},
        {"left", view.Left()},
        {"top", view.Top()},
        {"width", view.Width()},
        {"height", view.Height()},
        {"dragMode", view.DragMode() == dmAutomatic ? "dmAutomatic" : "dmManual"},
        {"font",
         {{"charset", IdentOrNumber("TFontCharset", font.Charset())},
          {"color", IdentOrNumber("TColor", font.Color())},
          {"height", font.Height()},
          {"name", TToolText::Latin1ToUtf8(font.Name())},
          {"style", StylesJson(font)}}},
        {"hideSelection", view.HideSelection()},
        {"indent", view.Indent()},
        {"parentFont", view.ParentFont()},
        {"readOnly", view.ReadOnly()},
        {"tabOrder", view.TabOrder()},
        {"popupMenu", reference.empty() ? json(nullptr) : json(TToolText::Latin1ToUtf8(reference))},
    };
    out["nodes"] = NodesJson(view.Items().GetFirstNode());
    return out;
}

void PrintNodes(std::ostream& out, const TTreeNode* first, int depth)
{
    for (const TTreeNode* node = first; node; node = node->GetNextSibling()) {
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << CaptionQuoted(node->Text()) << "\n";
        PrintNodes(out, node->GetFirstChild(), depth + 1);
    }
}

void PrintView(std::ostream& out, TTreeView& view)
{
    const TFont& font = view.Font();
    std::string styles;
    for (const auto& style : StylesJson(font))
    {
        if (!styles.empty())
            styles += ',';
        styles += style.get<std::string>();
    }
    const std::string reference = PopupMenuReference(view);
    out << view.ClassName() << " " << Quoted(view.Name()) << "\n"
        << "  Left=" << view.Left() << " Top=" << view.Top() << " Width=" << view.Width()
        << " Height=" << view.Height() << "\n"
        << "  DragMode=" << (view.DragMode() == dmAutomatic ? "dmAutomatic" : "dmManual") << "\n"
        << "  Font: Charset=" << ToText(IdentOrNumber("TFontCharset", font.Charset()))
        << " Color=" << ToText(IdentOrNumber("TColor", font.Color())) << " Height=" << font.Height()
        << " Name=" << Quoted(font.Name()) << " Style=[" << styles << "]\n"
        << "  HideSelection=" << BooleanName(view.HideSelection()) << " Indent=" << view.Indent()
        << " ParentFont=" << BooleanName(view.ParentFont()) << " ReadOnly=" << BooleanName(view.ReadOnly())
        << " TabOrder=" << view.TabOrder() << "\n"
        << "  PopupMenu=" << (reference.empty() ? "nil" : Quoted(reference)) << "\n"
        << "  Nodes:\n";
    PrintNodes(out, view.Items().GetFirstNode(), 2);
}

// --- The stand-in main window -----------------------------------------------------------------

// The main window as far as the files see it: the global root "MainForm" owning the outline's
// context menu "LV_Menu", the design menu and the outline.
class StandInWindow {
public:
    StandInWindow()
    {
        FWindow.SetName("MainForm");
        FContextMenu->SetName("LV_Menu");
        TGlobalRoots::Add(&FWindow);
    }
    ~StandInWindow() { TGlobalRoots::Remove(&FWindow); }
    StandInWindow(const StandInWindow&) = delete;
    StandInWindow& operator=(const StandInWindow&) = delete;

    // A fresh design menu: unnamed, left-aligned, no items.
    TPopupMenu* NewDesignMenu() { return new TPopupMenu(&FWindow); }

    // The outline as the main window lays it out, with its single root node.
    TTreeView* NewOutline()
    {
        auto* view = new TTreeView(&FWindow);
        view->SetName("TreeView1");
        view->SetBounds(8, 40, 161, 297);
        view->SetDragMode(dmAutomatic);
        TFont font;
        font.SetCharset(204); // RUSSIAN_CHARSET
        font.SetColor(TFont::DefaultColor);
        font.SetHeight(-11);
        font.SetName("MS Sans Serif");
        view->SetFont(font);
        view->SetParentFont(false);
        view->SetHideSelection(false);
        view->SetIndent(19);
        view->SetReadOnly(true);
        view->SetTabOrder(0);
        view->SetPopupMenu(FContextMenu);
        view->Items().AddChild(nullptr, "Menu...");
        return view;
    }

private:
    TComponent FWindow;
    TPopupMenu* FContextMenu = new TPopupMenu(&FWindow);
};

// --- The command ------------------------------------------------------------------------------

int Run(const std::vector<std::string>& args)
{
    std::optional<std::string> savePath;
    std::string charset;
    const TFileArguments arguments = TFileArguments::Parse(
        "check", Usage, args, PrintHelp,
        [&savePath, &charset](const std::vector<std::string>& all, std::size_t& i) {
            if (all[i] != "--save" && all[i] != "--codepage")
                return TFileArguments::TOptionResult::NotMine;
            if (i + 1 >= all.size()) {
                std::cerr << "vantrel-tool check: " << all[i] << " needs a value\n" << Usage;
                return TFileArguments::TOptionResult::Failed;
            }
            if (all[i] == "--save") {
                savePath = all[++i];
                return TFileArguments::TOptionResult::Taken;
            }
            const auto chosen = TToolCodePage::Parse("check", all[++i]);
            if (!chosen)
                return TFileArguments::TOptionResult::Failed;
            charset = *chosen;
            return TFileArguments::TOptionResult::Taken;
        });
    if (arguments.Exit)
        return *arguments.Exit;
    const std::string& file = arguments.File;
    const bool asJson = arguments.Json;
    const TCodePage page(charset.empty() ? TToolCodePage::Default() : charset);
    Page = &page;
    const bool saveToStandard = savePath && TToolIo::IsStandard(*savePath);
    std::ostream& report = TToolIo::Report(saveToStandard);

    StandInWindow window;
    TPopupMenu* menu = nullptr;
    TTreeView* view = nullptr;
    if (arguments.Kind == TFileArguments::TKind::Menu)
        menu = window.NewDesignMenu();
    else
        view = window.NewOutline();

    // A file that cannot be read at all is no verdict on its content: status 2, and with --json
    // the error alone.
    std::string bytes;
    try {
        bytes = TToolIo::Read(file);
    } catch (const Exception& e) {
        std::cerr << "vantrel-tool check: " << e.ClassName() << ": " << TToolText::FileNameText(e.what()) << "\n";
        if (asJson)
            report << json{{"error", {{"class", e.ClassName()}, {"message", TToolText::FileNameText(e.what())}}}}.dump(
                          2, ' ', false, json::error_handler_t::replace)
                   << "\n";
        return 2;
    }
    TMemoryStream stream(bytes);
    std::optional<std::pair<std::string, std::string>> failure; // class, message
    try {
        if (menu)
            TMenuFile::Read(stream, menu);
        else
            TProjectFile::Read(stream, view);
    } catch (const Exception& e) {
        failure.emplace(e.ClassName(), e.what());
    } catch (const std::exception& e) {
        failure.emplace("Exception", e.what());
    }
    if (failure && !saveToStandard)
        std::cerr << "vantrel-tool check: " << TToolText::FileNameText(file) << ": " << failure->first << ": "
                  << TToolText::FileNameText(failure->second) << "\n";

    if (asJson) {
        const json result = menu ? MenuJson(*menu) : ViewJson(*view);
        json out = result;
        if (failure)
            out = {{"error", {{"class", failure->first}, {"message", TToolText::FileNameText(failure->second)}}},
                   {"result", result}};
        report << out.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    } else {
        if (failure)
            report << failure->first << ": " << TToolText::FileNameText(failure->second) << "\n";
        if (menu)
            PrintMenu(report, *menu);
        else
            PrintView(report, *view);
    }
    if (failure)
        return 1;
    if (savePath) {
        TMemoryStream out;
        if (menu)
            TMenuFile::Write(out, menu);
        else
            TProjectFile::Write(out, view);
        TToolIo::Write("check", *savePath, std::string_view(reinterpret_cast<const char*>(out.Memory()),
                                                            static_cast<std::size_t>(out.Size())));
    }
    return 0;
}

const TToolCommands::Registration registration(
    "check", "read a menu file (.pum) or project file (.mp) and print what it holds", Run);

} // namespace
