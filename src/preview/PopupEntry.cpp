/*
 * Derives what an entry's caption shows: the label before its first tab or BEL, the shortcut
 * column's text after it, the column's alignment, and the accelerator character. Each method scans
 * the caption again, so the entry keeps no derived state to refresh after Caption changes.
 */
#include "preview/PopupEntry.h"

namespace {

// Where the caption splits into label and shortcut column text: its first tab or BEL, or -1.
qsizetype ColumnSplit(const QString& caption)
{
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i] == QLatin1Char('\t') || caption[i] == QLatin1Char('\a'))
            return i;
    return -1;
}

} // namespace

QString PopupEntry::Label() const
{
    const qsizetype split = ColumnSplit(Caption);
    return split < 0 ? Caption : Caption.left(split);
}

QString PopupEntry::ColumnText() const
{
    const qsizetype split = ColumnSplit(Caption);
    // "Open\tCtrl+O\tX" gives "Ctrl+O X", and with ShortCut "F3" it becomes "Ctrl+O X F3".
    QString text = split < 0 ? QString() : Caption.mid(split + 1);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\a'), QLatin1Char(' '));
    if (!ShortCut.isEmpty())
        text = text.isEmpty() ? ShortCut : text + QLatin1Char(' ') + ShortCut;
    return text;
}

bool PopupEntry::ColumnFlushRight() const
{
    const qsizetype split = ColumnSplit(Caption);
    // Only the separating character decides; a BEL after a first tab still leaves the column
    // left-aligned.
    return split >= 0 && Caption[split] == QLatin1Char('\a');
}

QChar PopupEntry::Accelerator() const
{
    const QString label = Label();
    // Stopping one short of the end means a trailing "&" has no character to mark and yields
    // nothing. "Save &&As &x" skips the doubled pair and returns "x".
    for (qsizetype i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != QLatin1Char('&'))
            continue;
        if (label[i + 1] == QLatin1Char('&')) {
            ++i; // "&&": a plain "&"
            continue;
        }
        return label[i + 1].toLower();
    }
    return {};
}
