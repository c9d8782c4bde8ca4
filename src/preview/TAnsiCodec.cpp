#include "preview/TAnsiCodec.h"

TAnsiCodec& TAnsiCodec::Current()
{
    static TAnsiCodec codec(TCodePage::SystemCharset().value_or(CharsetFor(QLocale::system())));
    return codec;
}

std::string TAnsiCodec::CharsetFor(const QLocale& locale)
{
    const QLocale::Script script = locale.script();
    switch (locale.language()) {
    case QLocale::Thai:
        return "CP874";
    case QLocale::Japanese:
        return "CP932";
    case QLocale::Chinese:
        if (script == QLocale::TraditionalHanScript || locale.territory() == QLocale::Taiwan
            || locale.territory() == QLocale::HongKong || locale.territory() == QLocale::Macau)
            return "CP950";
        return "CP936";
    case QLocale::Korean:
        return "CP949";
    case QLocale::Czech: case QLocale::Polish: case QLocale::Hungarian: case QLocale::Slovak:
    case QLocale::Slovenian: case QLocale::Croatian: case QLocale::Romanian: case QLocale::Albanian:
    case QLocale::Bosnian: case QLocale::LowerSorbian: case QLocale::UpperSorbian:
        return script == QLocale::CyrillicScript ? "CP1251" : "CP1250";
    case QLocale::Serbian:
        return script == QLocale::LatinScript ? "CP1250" : "CP1251";
    case QLocale::Russian: case QLocale::Ukrainian: case QLocale::Belarusian: case QLocale::Bulgarian:
    case QLocale::Macedonian: case QLocale::Kazakh: case QLocale::Kyrgyz: case QLocale::Mongolian:
    case QLocale::Tatar: case QLocale::Bashkir: case QLocale::Tajik: case QLocale::Sakha:
        return "CP1251";
    case QLocale::Greek:
        return "CP1253";
    case QLocale::Turkish:
        return "CP1254";
    case QLocale::Azerbaijani: case QLocale::Uzbek:
        return script == QLocale::CyrillicScript ? "CP1251" : "CP1254";
    case QLocale::Hebrew: case QLocale::Yiddish:
        return "CP1255";
    case QLocale::Arabic: case QLocale::Persian: case QLocale::Urdu:
        return "CP1256";
    case QLocale::Estonian: case QLocale::Latvian: case QLocale::Lithuanian:
        return "CP1257";
    case QLocale::Vietnamese:
        return "CP1258";
    default:
        return "CP1252";
    }
}

QString TAnsiCodec::ToUnicode(const std::string& bytes) const
{
    const std::u16string text = FPage.ToUnicode(bytes);
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::optional<std::string> TAnsiCodec::FromUnicode(const QString& text) const
{
    return FPage.FromUnicode(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                 static_cast<std::size_t>(text.size())));
}
