#include "designer/TFormFont.h"

#include <QFontDatabase>

const std::vector<TFormFont::TChoice>& TFormFont::Choices()
{
    // Liberation Sans (Debian's fonts-liberation2, installed with the build's packages) and
    // Arial share their metrics. DejaVu Sans is wider: one pixel smaller and two percent
    // narrower, "Item bitmap" fits its label; measured as fontconfig's slight hinting measures
    // (Make).
    static const std::vector<TChoice> choices = {
        {QStringLiteral("Liberation Sans"), 10},
        {QStringLiteral("Arial"), 10},
        {QStringLiteral("DejaVu Sans"), 9, 98},
    };
    return choices;
}

QString TFormFont::BareFamily(const QString& family)
{
    const qsizetype bracket = family.indexOf(QLatin1String(" ["));
    return bracket < 0 || !family.endsWith(QLatin1Char(']')) ? family : family.left(bracket);
}

QFont TFormFont::Choose(const QStringList& families)
{
    const std::vector<TChoice>& choices = Choices();
    for (const TChoice& choice : choices) {
        for (const QString& family : families) {
            if (BareFamily(family).compare(choice.Family, Qt::CaseInsensitive) == 0)
                return Make(choice);
        }
    }
    return Make(choices.back());
}

QFont TFormFont::Font() { return Choose(QFontDatabase::families()); }

QFont TFormFont::Make(const TChoice& choice)
{
    QFont font(choice.Family);
    font.setStyleHint(QFont::SansSerif); // where even the last choice is missing
    font.setPixelSize(choice.PixelSize);
    if (choice.Stretch != 100) {
        font.setStretch(choice.Stretch);
        // Full hinting (Qt's FreeType engine on Windows asks for it) rounds every advance to a
        // whole pixel, which drops the stretch and widens the texts past their controls.
        font.setHintingPreference(QFont::PreferVerticalHinting);
    }
    return font;
}
