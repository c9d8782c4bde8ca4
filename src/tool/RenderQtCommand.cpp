// vantrel-tool render FILE.pum -o OUT.png [--open PATH] [--codepage N], run by the render helper
// (see RenderCommand.cpp).
// Draws the top level of a menu file's popup menu into a PNG image, exactly as the designer's
// preview shows it when it pops up (nothing highlighted), or with --open the cascade of submenus
// down to the item that the item path PATH names ("File=>Recent"), the items on the path
// highlighted; a path that names no shown item exits with status 2. No window or display is
// needed: Qt's offscreen platform is used unless QT_QPA_PLATFORM names another. The image is no screen, so a
// menu taller than one is drawn whole, without the scroll arrows the preview would cut it with.
// The image replaces OUT.png only once it is complete, as every save does.
#include "preview/TAnsiCodec.h"
#include "preview/TPopupMenuView.h"
#include "base/EMenuError.h"
#include "base/EWriteError.h"
#include "base/Exception.h"
#include "model/TPopupMenu.h"
#include "stream/TMemoryStream.h"
#include "stream/TMenuItemDescription.h"
#include "stream/TPopupMenuDescription.h"
#include "tool/TToolCodePage.h"
#include "tool/TToolCommands.h"
#include "tool/TToolIo.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QString>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const Usage = "usage: vantrel-tool render FILE.pum -o OUT.png [--open PATH] [--codepage N]\n";

void PrintHelp()
{
    std::cout << Usage
              << "Draws the top level of the popup menu in FILE.pum into a PNG image, as the designer's\n"
                 "preview shows it when it pops up, without a window or a display. --open PATH draws\n"
                 "the submenus open down to the item PATH names (captions joined by \"=>\", e.g.\n"
                 "\"File=>Recent\", the first of equal captions at each level), the path highlighted;\n"
                 "a path that names no shown item exits with status 2. Captions are\n"
                 "decoded in --codepage N, else in the designer's code page on this machine. FILE \"-\"\n"
                 "is standard input, OUT \"-\" standard output; OUT is replaced only by a complete image.\n"
                 "Exit status: 0 drawn; 1 the file does not load or has no visible items; 2 wrong\n"
                 "usage, or a file that cannot be opened, read or written.\n";
}

// Reads a menu file into a fresh, unnamed, left-aligned menu, as the designer's Load menu does.
void ReadMenuFile(const std::string& bytes, TPopupMenu& menu)
{
    TPopupMenuDescription::Description();
    TMenuItemDescription::Description();
    TMemoryStream stream(bytes);
    stream.ReadComponent(&menu);
}

int Run(const std::vector<std::string>& args)
{
    std::optional<std::string> in, out, open, charset;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            PrintHelp();
            return 0;
        } else if (a == "-o" && i + 1 < args.size() && !out) {
            out = args[++i];
        } else if (a == "--open" && i + 1 < args.size() && !open) {
            open = args[++i];
        } else if (a == "--codepage" && i + 1 < args.size()) {
            charset = TToolCodePage::Parse("render", args[++i]);
            if (!charset)
                return 2;
        } else if ((a == "-" || (!a.empty() && a[0] != '-')) && !in) {
            in = a;
        } else {
            std::cerr << Usage;
            return 2;
        }
    }
    if (!in || !out) {
        std::cerr << Usage;
        return 2;
    }

    if (charset)
        TAnsiCodec::Use(*charset);
    TPopupMenu menu;
    const std::string bytes = TToolIo::Read(*in);
    try {
        ReadMenuFile(bytes, menu);
    } catch (const Exception& e) {
        std::cerr << "vantrel-tool render: " << *in << ": " << e.ClassName() << ": " << e.what() << "\n";
        return 1;
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vantrel-tool";
    static char* argv[] = { name, nullptr };
    QApplication application(argc, argv);

    QImage image;
    try {
        image = TPopupMenuView(menu).Render(open ? QString::fromStdString(*open) : QString());
    } catch (const EMenuError& e) {
        std::cerr << "vantrel-tool render: " << e.ClassName() << ": " << e.what() << "\n";
        return 2;
    }
    if (image.isNull()) {
        std::cerr << "vantrel-tool render: the menu has no visible items; nothing drawn\n";
        return 1;
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw EWriteError("Cannot write file \"" + *out + "\". The image could not be encoded as PNG.");
    TToolIo::Write("render", *out, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    return 0;
}

const TToolCommands::Registration registration("render", "draw a menu file's popup menu to a PNG image", Run);

} // namespace
