/*
 * Converts captions between 8-bit code-page bytes and QString through two iconv descriptors, one
 * for each direction, with UTF-16LE on the Unicode side. ToUnicode decodes short byte runs and
 * keeps a run only when FromUnicode encodes its text back to the same bytes. Any other byte
 * becomes the escape character EscapeBase plus the byte. FromUnicode turns escape characters
 * straight back into bytes and encodes everything else one code point at a time. Current holds one
 * codec for the system locale's code page, chosen by CharsetFor.
 */
#include "designer/TAnsiCodec.h"

#include "base/Exception.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace {

iconv_t Handle(void* h) { return static_cast<iconv_t>(h); }

// Covers 256 characters, one for each byte value.
bool IsEscape(char32_t c) { return c >= TAnsiCodec::EscapeBase && c <= TAnsiCodec::EscapeBase + 0xFF; }

} // namespace

TAnsiCodec::TAnsiCodec(const std::string& charset) : FCharset(charset)
{
    iconv_t dec = iconv_open("UTF-16LE", charset.c_str());
    if (dec == reinterpret_cast<iconv_t>(-1))
        throw Exception("Unknown code page " + charset);
    // When the encoder cannot be opened, the decoder that is already open is closed before
    // throwing; the members are set only after both descriptors exist.
    iconv_t enc = iconv_open(charset.c_str(), "UTF-16LE");
    if (enc == reinterpret_cast<iconv_t>(-1)) {
        iconv_close(dec);
        throw Exception("Unknown code page " + charset);
    }
    FDecoder = dec;
    FEncoder = enc;
}

// Copying is deleted, so each descriptor is closed exactly once.
TAnsiCodec::~TAnsiCodec()
{
    iconv_close(Handle(FDecoder));
    iconv_close(Handle(FEncoder));
}

TAnsiCodec& TAnsiCodec::Current()
{
    // Built on the first call; if the constructor throws, the next call tries again.
    static TAnsiCodec codec(CharsetFor(QLocale::system()));
    return codec;
}

// Chooses by language. Script or territory decides between two pages for languages written in more
// than one script: Serbian in Latin script gives CP1250 and any other Serbian gives CP1251. Any
// language not listed gives CP1252.
std::string TAnsiCodec::CharsetFor(const QLocale& locale)
{
    const QLocale::Script script = locale.script();
    switch (locale.language()) {
    case QLocale::Thai:
        return "CP874";
    case QLocale::Japanese:
        return "CP932";
    case QLocale::Chinese:
        // Traditional Han script, or the territories listed, select CP950; any other Chinese gives
        // CP936.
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
    // Character by character: a run of one to four bytes that decodes to text which encodes
    // back to the very same bytes is shown as that text; any other byte as its escape
    // character. So the window never shows two byte strings as the same text.
    iconv_t cd = Handle(FDecoder);
    QString result;
    result.reserve(static_cast<qsizetype>(bytes.size()));
    const size_t n = bytes.size();
    for (size_t p = 0; p < n;) {
        size_t taken = 0;
        // Tries runs of 1 to 4 bytes at p and stops at the first run that round-trips.
        for (size_t len = 1; len <= 4 && p + len <= n && taken == 0; ++len) {
            // Each attempt resets the decoder, so input left from a failed shorter attempt does
            // not carry over.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            char16_t units[8];
            char* in = const_cast<char*>(bytes.data() + p);
            size_t inLeft = len;
            char* dst = reinterpret_cast<char*>(units);
            size_t dstLeft = sizeof(units);
            const size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
            if (rc == static_cast<size_t>(-1)) {
                if (errno == EINVAL)
                    continue; // an incomplete multi-byte character: try one byte more
                break;        // no character of the code page
            }
            // Some decoders hold back a base letter that a combining mark could still join.
            iconv(cd, nullptr, nullptr, &dst, &dstLeft);
            const auto count = static_cast<qsizetype>((sizeof(units) - dstLeft) / sizeof(char16_t));
            // When the decoder produced nothing yet, a longer run is tried.
            if (count == 0)
                continue;
            const QString text(reinterpret_cast<const QChar*>(units), count);
            const auto back = FromUnicode(text);
            // Example: when a 2-byte run decodes to one character that re-encodes to different
            // bytes, the run is rejected and longer runs are tried; if none fits, the lead byte is
            // escaped alone.
            if (back && back->size() == len && back->compare(0, len, bytes, p, len) == 0) {
                result += text;
                taken = len;
            }
        }
        if (taken == 0) {
            // Example: an undecodable byte 0x81 becomes U+F781.
            result += QChar(static_cast<char16_t>(EscapeBase + static_cast<unsigned char>(bytes[p])));
            taken = 1;
        }
        p += taken;
    }
    return result;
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
        // A surrogate pair is passed to iconv as one character of two units; a lone surrogate
        // refuses the whole text.
        if (QChar::isHighSurrogate(units[0])) {
            if (i + 1 >= n || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return std::nullopt; // a broken surrogate is no character of any code page
            units[1] = text[i + 1].unicode();
            count = 2;
        } else if (QChar::isLowSurrogate(units[0])) {
            return std::nullopt;
        }
        i += static_cast<qsizetype>(count);
        // An escape character is written as the byte it stands for without going through iconv;
        // for example, U+F781 gives byte 0x81.
        if (count == 1 && IsEscape(units[0])) {
            result.push_back(static_cast<char>(units[0] - EscapeBase));
            continue;
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = reinterpret_cast<char*>(units);
        size_t inLeft = count * sizeof(char16_t);
        char* dst = buffer;
        size_t dstLeft = sizeof(buffer);
        // An unconvertible character, or input left over, refuses the whole text, so no partial
        // bytes are returned.
        if (iconv(cd, &in, &inLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return std::nullopt;
        // Flush any shift state (none of the Windows code pages has one, but be exact).
        iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        result.append(buffer, sizeof(buffer) - dstLeft);
    }
    return result;
}
