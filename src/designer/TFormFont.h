#pragma once
// The font of the designer's windows. Their layout is fixed to the pixel and was drawn for a
// Windows bitmap font that free systems lack; what fontconfig puts in its place is wider, so
// texts ran past their controls. The font is therefore chosen here by family name, from faces
// whose texts fit every control of the main window and the About box at the size given, and it
// is set in pixels so that the screen's dots per inch leave it alone.
#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

class TFormFont {
public:
    // A face, the pixel size at which the windows' texts fit with it, and its width in percent
    // of the face's own (QFont::setStretch).
    struct TChoice {
        QString Family;
        int PixelSize;
        int Stretch = 100;
    };

    // In order of preference. The last one is the face that every supported system has; it is
    // taken when none of the others is there.
    static const std::vector<TChoice>& Choices();

    // The font of the first choice whose family is in families (names as the font database
    // lists them, a foundry in brackets after the name allowed), else of the last choice.
    static QFont Choose(const QStringList& families);

    // Choose() over the families of the system's font database.
    static QFont Font();

    // The font of one choice.
    static QFont Make(const TChoice& choice);

    // A family name as the font database or QFontInfo gives it, without a foundry in brackets:
    // "Nimbus Sans [urw]" is "Nimbus Sans".
    static QString BareFamily(const QString& family);
};
