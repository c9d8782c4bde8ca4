#include "preview/PopupEntry.h"

QString PopupEntry::Label() const
{
    const qsizetype tab = Caption.indexOf(QLatin1Char('\t'));
    return tab < 0 ? Caption : Caption.left(tab);
}

QString PopupEntry::ColumnText() const
{
    const qsizetype tab = Caption.indexOf(QLatin1Char('\t'));
    QString text = tab < 0 ? QString() : Caption.mid(tab + 1);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (!ShortCut.isEmpty())
        text = text.isEmpty() ? ShortCut : text + QLatin1Char(' ') + ShortCut;
    return text;
}

QChar PopupEntry::Accelerator() const
{
    const QString label = Label();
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
