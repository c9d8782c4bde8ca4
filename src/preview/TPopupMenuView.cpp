/*
 * Turns a model popup menu into the entry tree that the popup widget and painter use, and maps a
 * choice back to its item. The constructor walks the item tree depth-first, converting captions
 * through the current ANSI codec and giving each entry an Id that indexes FItems. Exec runs the
 * root widget in a local event loop until Finished reports an Id; Popup then clicks that item.
 * Render paints a cascade built from the same entries into an image.
 */
#include "preview/TPopupMenuView.h"

#include "preview/PopupCascade.h"
#include "preview/PopupMenuWidget.h"
#include "preview/TAnsiCodec.h"
#include "graphics/TBitmap.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "stream/TMenuItemDescription.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>

#include <algorithm>
#include <string>

namespace {

// Any value other than right or center, unknown ones included, gives left.
PopupLayout::TAlignment AlignmentOf(TPopupAlignment alignment)
{
    switch (alignment) {
    case paRight:
        return PopupLayout::TAlignment::Right;
    case paCenter:
        return PopupLayout::TAlignment::Center;
    case paLeft:
    default:
        return PopupLayout::TAlignment::Left;
    }
}

PopupEntry::TColumnBreak BreakOf(TMenuBreak value)
{
    switch (value) {
    case mbBreak:
        return PopupEntry::TColumnBreak::Break;
    case mbBarBreak:
        return PopupEntry::TColumnBreak::BarBreak;
    case mbNone:
    default:
        return PopupEntry::TColumnBreak::None;
    }
}

// Whether the codec reads each 7-bit byte as the character of the same code, as every Windows
// ANSI code page does: a caption of such bytes then needs no conversion, which matters for menus
// of thousands of items. Asked of the codec once.
bool AsciiReadsAsItself(const TAnsiCodec& codec)
{
    // The answer is keyed by the codec's address, so after TAnsiCodec::Use installs another codec
    // the 128 probes run again.
    static const TAnsiCodec* asked = nullptr;
    static bool answer = false;
    if (asked != &codec) {
        answer = true;
        // Stops at the first byte that decodes to anything other than its own code.
        for (int byte = 0; byte < 0x80 && answer; ++byte)
            answer = codec.ToUnicode(std::string(1, static_cast<char>(byte))) == QString(QChar(byte));
        asked = &codec;
    }
    return answer;
}

QString CaptionText(const std::string& caption)
{
    const TAnsiCodec& codec = TAnsiCodec::Current();
    // Example: "Open" has no byte with the high bit set, so when the codec reads ASCII as itself
    // it is widened directly by fromLatin1; a caption holding byte 0xE9 goes through the codec.
    const bool ascii = std::all_of(caption.begin(), caption.end(), [](char c) { return (c & 0x80) == 0; });
    return ascii && AsciiReadsAsItself(codec) ? QString::fromLatin1(caption.data(), qsizetype(caption.size()))
                                              : codec.ToUnicode(caption);
}

} // namespace

TPopupMenuView::TPopupMenuView(const TPopupMenu& menu)
    : FAlignment(AlignmentOf(menu.Alignment()))
{
    AddEntries(*menu.Items(), FEntries);
}

void TPopupMenuView::AddEntries(const TMenuItem& parent, std::vector<PopupEntry>& entries)
{
    // One call per level: the depth is that of the item tree, which the menu file reader bounds.
    entries.reserve(parent.Children().size());
    for (TMenuItem* item : parent.Children()) {
        PopupEntry entry;
        entry.Caption = CaptionText(item->Caption());
        if (item->ShortCut() != 0)
            entry.ShortCut = QString::fromStdString(TMenuItemDescription::ShortCutToText(item->ShortCut()));
        if (item->HasBitmap())
            entry.Bitmap = BitmapImage(item->Bitmap());
        entry.Visible = item->Visible();
        entry.Enabled = item->Enabled();
        entry.Checked = item->Checked();
        entry.Default = item->Default();
        entry.RadioItem = item->RadioItem();
        entry.Break = BreakOf(item->Break());
        // The Id is taken before the children recurse, so a parent's Id is lower than all of its
        // descendants' (pre-order numbering) and always indexes FItems.
        entry.Id = static_cast<int>(FItems.size());
        FItems.push_back(item);
        AddEntries(*item, entry.Children);
        entries.push_back(std::move(entry));
    }
}

TMenuItem* TPopupMenuView::ItemOf(int id) const
{
    // Also covers -1, which Exec passes on when nothing was chosen.
    if (id < 0 || id >= static_cast<int>(FItems.size()))
        return nullptr;
    return FItems[static_cast<std::size_t>(id)];
}

TMenuItem* TPopupMenuView::Exec(QPoint cursor)
{
    PopupMenuWidget root(FEntries);
    // A menu without visible items is not shown at all, and the result is null.
    if (root.Layout().Empty())
        return nullptr;
    int chosen = -1;
    QEventLoop loop;
    QObject::connect(&root, &PopupMenuWidget::Finished, &loop, [&](int id) {
        chosen = id;
        loop.quit();
    });
    root.PopupAtCursor(cursor, FAlignment);
    // PopupAtCursor can finish the popup at once and emit Finished before the loop runs; entering
    // exec then would wait for a quit that has already happened.
    if (!root.IsFinished())
        loop.exec();
    return ItemOf(chosen);
}

void TPopupMenuView::Popup(const TPopupMenu& menu, QPoint cursor)
{
    TPopupMenuView view(menu);
    TMenuItem* chosen = view.Exec(cursor);
    // Enabled is read from the model item after the popup has closed, not from the snapshot entry.
    if (chosen && chosen->Enabled())
        chosen->Click();
}

QImage TPopupMenuView::Render() const { return Render(QString()); }

QImage TPopupMenuView::Render(const QString& openPath) const
{
    const QFont font = QGuiApplication::font();
    const PopupCascade cascade(
        FEntries, PopupCascade::FindPath(FEntries, openPath), font, QGuiApplication::isRightToLeft());
    if (cascade.Levels().empty())
        return {};
    QImage image = cascade.BlankImage();
    QPainter painter(&image);
    cascade.Paint(painter, font, QApplication::palette());
    return image;
}

QImage TPopupMenuView::BitmapImage(const TBitmap& bitmap)
{
    if (bitmap.Empty()
        || bitmap.Pixels.size() != static_cast<std::size_t>(bitmap.Width) * static_cast<std::size_t>(bitmap.Height))
        return {};
    QImage image(bitmap.Width, bitmap.Height, QImage::Format_ARGB32);
    if (image.isNull())
        return {}; // too large to hold
    const std::uint32_t transparent = bitmap.TransparentColor();
    const std::uint32_t* pixel = bitmap.Pixels.data();
    for (int y = 0; y < bitmap.Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width; ++x, ++pixel)
            line[x] = (*pixel & 0x00FFFFFFu) == transparent ? 0u : *pixel;
    }
    return image;
}
