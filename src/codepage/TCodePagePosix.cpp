// The code page through the C library's iconv.
#include "codepage/TCodePage.h"

#include "base/Exception.h"

#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

struct TCodePage::TSystem {
    iconv_t Decoder; // charset -> UTF-16LE
    iconv_t Encoder; // UTF-16LE -> charset
};

namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

// iconv counts in bytes of UTF-16LE; these hosts are little-endian, so the units are char16_t.
static_assert(sizeof(char16_t) == 2);

} // namespace

TCodePage::TCodePage(const std::string& charset) : FCharset(charset)
{
    const iconv_t decoder = iconv_open("UTF-16LE", charset.c_str());
    if (decoder == kNoConversion)
        throw Exception("Unknown code page " + charset);
    const iconv_t encoder = iconv_open(charset.c_str(), "UTF-16LE");
    if (encoder == kNoConversion) {
        iconv_close(decoder);
        throw Exception("Unknown code page " + charset);
    }
    FSystem.reset(new TSystem{decoder, encoder});
}

TCodePage::~TCodePage()
{
    iconv_close(FSystem->Decoder);
    iconv_close(FSystem->Encoder);
}

std::optional<std::string> TCodePage::SystemCharset()
{
    return std::nullopt;
}

TCodePage::TDecoded TCodePage::Decode(std::string_view bytes, std::u16string& text) const
{
    const iconv_t cd = FSystem->Decoder;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char16_t units[8];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* dst = reinterpret_cast<char*>(units);
    std::size_t dstLeft = sizeof(units);
    if (iconv(cd, &in, &inLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1))
        return errno == EINVAL ? TDecoded::Incomplete : TDecoded::Invalid;
    // Some decoders hold back a base letter that a combining mark could still join.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    text.assign(units, (sizeof(units) - dstLeft) / sizeof(char16_t));
    return TDecoded::Done;
}

std::optional<std::string> TCodePage::Encode(std::u16string_view character) const
{
    const iconv_t cd = FSystem->Encoder;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char16_t units[2] = {character[0], character.size() > 1 ? character[1] : u'\0'};
    char* in = reinterpret_cast<char*>(units);
    std::size_t inLeft = character.size() * sizeof(char16_t);
    char buffer[16];
    char* dst = buffer;
    std::size_t dstLeft = sizeof(buffer);
    if (iconv(cd, &in, &inLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    // Flush any shift state (none of the Windows code pages has one, but be exact).
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    std::string bytes(buffer, sizeof(buffer) - dstLeft);
    // glibc writes some look-alikes as another character's bytes (in CP932 the yen sign as 5C,
    // the wave dash as 8160); only bytes that read back as the very character count.
    std::u16string back;
    if (Decode(bytes, back) != TDecoded::Done || back != character)
        return std::nullopt;
    return bytes;
}

std::u16string TCodePage::Lower(std::u16string_view text)
{
    // One C.UTF-8 locale for the process, whatever the global locale is; it is never freed.
    static const locale_t utf8 = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        if (made == locale_t(nullptr))
            throw Exception("The C.UTF-8 locale is not available for lower-casing");
        return made;
    }();
    std::u16string out(text);
    for (char16_t& unit : out) {
        if (unit >= 0xD800 && unit <= 0xDFFF)
            continue;
        const wint_t lower = towlower_l(static_cast<wint_t>(unit), utf8);
        if (lower <= 0xFFFF && !(lower >= 0xD800 && lower <= 0xDFFF))
            unit = static_cast<char16_t>(lower);
    }
    return out;
}
