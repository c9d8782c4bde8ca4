#include "designer/TAnsiCodec.h"

#include "model/Exception.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace {

iconv_t Handle(void* h) { return static_cast<iconv_t>(h); }

bool IsEscape(char32_t c) { return c >= TAnsiCodec::EscapeBase && c <= TAnsiCodec::EscapeBase + 0xFF; }

} // namespace

TAnsiCodec::TAnsiCodec(const std::string& charset) : FCharset(charset)
{
    iconv_t dec = iconv_open("UTF-16LE", charset.c_str());
    if (dec == reinterpret_cast<iconv_t>(-1))
        throw Exception("Unknown code page " + charset);
    iconv_t enc = iconv_open(charset.c_str(), "UTF-16LE");
    if (enc == reinterpret_cast<iconv_t>(-1)) {
        iconv_close(dec);
        throw Exception("Unknown code page " + charset);
    }
    FDecoder = dec;
    FEncoder = enc;
}

TAnsiCodec::~TAnsiCodec()
{
    iconv_close(Handle(FDecoder));
    iconv_close(Handle(FEncoder));
}

TAnsiCodec& TAnsiCodec::Current()
{
    static TAnsiCodec codec(CharsetFor(QLocale::system()));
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
    iconv_t cd = Handle(FDecoder);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A byte never gives more than two UTF-16 units in these code pages; keep room for that.
    std::u16string out(bytes.size() * 2 + 4, u'\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* dst = reinterpret_cast<char*>(out.data());
    size_t dstLeft = out.size() * sizeof(char16_t);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) { // cannot happen with the room above; stop rather than loop
            break;
        }
        // EILSEQ or EINVAL: write out what the decoder still holds, show the offending byte as its
        // escape character and go on after it.
        iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        const auto byte = static_cast<unsigned char>(*in);
        if (dstLeft < sizeof(char16_t))
            break;
        const char16_t escape = static_cast<char16_t>(EscapeBase + byte);
        *reinterpret_cast<char16_t*>(dst) = escape;
        dst += sizeof(char16_t);
        dstLeft -= sizeof(char16_t);
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Some decoders hold back a base letter that a combining mark could still join.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    const size_t units = (out.size() * sizeof(char16_t) - dstLeft) / sizeof(char16_t);
    return QString(reinterpret_cast<const QChar*>(out.data()), static_cast<qsizetype>(units));
}

std::optional<std::string> TAnsiCodec::FromUnicode(const QString& text) const
{
    iconv_t cd = Handle(FEncoder);
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    const qsizetype n = text.size();
    char buffer[16];
    for (qsizetype i = 0; i < n;) {
        char16_t units[2] = {text[i].unicode(), 0};
        size_t count = 1;
        if (QChar::isHighSurrogate(units[0])) {
            if (i + 1 >= n || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return std::nullopt; // a broken surrogate is no character of any code page
            units[1] = text[i + 1].unicode();
            count = 2;
        } else if (QChar::isLowSurrogate(units[0])) {
            return std::nullopt;
        }
        i += static_cast<qsizetype>(count);
        if (count == 1 && IsEscape(units[0])) {
            result.push_back(static_cast<char>(units[0] - EscapeBase));
            continue;
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = reinterpret_cast<char*>(units);
        size_t inLeft = count * sizeof(char16_t);
        char* dst = buffer;
        size_t dstLeft = sizeof(buffer);
        if (iconv(cd, &in, &inLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return std::nullopt;
        // Flush any shift state (none of the Windows code pages has one, but be exact).
        iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        result.append(buffer, sizeof(buffer) - dstLeft);
    }
    return result;
}
