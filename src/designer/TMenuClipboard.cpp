/*
 * Moves menus between the clipboard and the model. Encode writes a menu with TMenuFile into memory
 * and puts the bytes under the class's own MIME type, along with an indented outline of captions
 * as plain text. Decode prefers those bytes and, when they are absent, parses such an outline with
 * FromText. Both directions convert captions through the codec.
 */
#include "designer/TMenuClipboard.h"

#include "base/EConvertError.h"
#include "base/EReadError.h"
#include "base/TStreamLimits.h"
#include "preview/TAnsiCodec.h"
#include "model/TDesignerState.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "stream/TMemoryStream.h"
#include "stream/TMenuFile.h"

#include <QByteArray>
#include <QMimeData>
#include <QStringList>

#include <vector>

std::unique_ptr<QMimeData> TMenuClipboard::Encode(TPopupMenu& menu, const TAnsiCodec& codec)
{
    TMemoryStream stream;
    TMenuFile::Write(stream, &menu);
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(MimeType),
                  QByteArray(reinterpret_cast<const char*>(stream.Memory()), static_cast<qsizetype>(stream.Bytes().size())));
    data->setText(PlainText(menu, codec));
    return data;
}

QString TMenuClipboard::PlainText(const TPopupMenu& menu, const TAnsiCodec& codec)
{
    QString text;
    struct Entry {
        const TMenuItem* item;
        int level;
    };
    std::vector<Entry> stack;
    const auto push = [&stack](const TMenuItem* parent, int level) {
        // Children are pushed last to first, so the first child is popped first and the outline
        // keeps menu order.
        for (auto it = parent->Children().rbegin(); it != parent->Children().rend(); ++it)
            stack.push_back({*it, level});
    };
    push(menu.Items(), 0);
    while (!stack.empty()) {
        const Entry entry = stack.back();
        stack.pop_back();
        // Each level adds two spaces: root children A (with child B) and C give "A\n  B\nC\n", the
        // form FromText reads back.
        text += QString(2 * entry.level, QLatin1Char(' ')) + codec.ToUnicode(entry.item->Caption()) + QLatin1Char('\n');
        push(entry.item, entry.level + 1);
    }
    return text;
}

std::unique_ptr<TPopupMenu> TMenuClipboard::Decode(const QMimeData& data, const TAnsiCodec& codec)
{
    const QString type = QString::fromLatin1(MimeType);
    if (data.hasFormat(type)) {
        const QByteArray bytes = data.data(type);
        auto menu = std::make_unique<TPopupMenu>(nullptr);
        TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        try {
            TMenuFile::Read(stream, menu.get());
        } catch (const Exception& error) {
            // Any read failure is rethrown as EReadError with a prefix on its message.
            throw EReadError("The menu items on the clipboard are damaged: " + error.Message());
        }
        // A stream that reads without error but holds no items is refused as well.
        if (!menu->Items()->HasChildren())
            throw EReadError("The clipboard holds no menu items");
        return menu;
    }
    if (data.hasText())
        return FromText(data.text(), codec);
    throw EReadError("The clipboard holds neither menu items nor text");
}

std::unique_ptr<TPopupMenu> TMenuClipboard::FromText(const QString& text, const TAnsiCodec& codec)
{
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    std::vector<TMenuItem*> parents{menu->Items()}; // parents[level]
    int lineNumber = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        ++lineNumber;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        qsizetype at = 0;
        std::size_t level = 0;
        while (at < line.size()) {
            if (line[at] == QLatin1Char('\t')) {
                ++at;
            } else if (line[at] == QLatin1Char(' ') && at + 1 < line.size() && line[at + 1] == QLatin1Char(' ')) {
                at += 2;
            } else {
                break;
            }
            ++level;
        }
        const QString caption = line.mid(at);
        // Blank and whitespace-only lines are skipped but still counted, so error messages give
        // the text's own line numbers.
        if (caption.trimmed().isEmpty())
            continue;
        const auto bytes = codec.FromUnicode(caption);
        if (!bytes)
            throw EConvertError("Line " + std::to_string(lineNumber) + " of the clipboard text cannot be held by code page "
                                + codec.Charset());
        if (bytes->size() > TStreamLimits::MaxCaptionBytes)
            throw EConvertError("Line " + std::to_string(lineNumber) + " of the clipboard text is longer than "
                                + std::to_string(TStreamLimits::MaxCaptionBytes) + " bytes");
        // For "A" followed by "B" after three tabs, parents has 2 entries, so B's level 3 becomes
        // 1 and B goes under A.
        level = std::min(level, parents.size() - 1); // at most one level below the line before
        auto item = std::make_unique<TMenuItem>(nullptr);
        item->SetCaption(*bytes);
        parents[level]->Add(item.get());
        // Deeper parents are dropped, and the new item becomes the parent for the next level; the
        // unique_ptr is released once Add has linked the item.
        parents.resize(level + 1);
        parents.push_back(item.release());
    }
    if (!menu->Items()->HasChildren())
        throw EReadError("The clipboard text holds no caption");
    return menu;
}
