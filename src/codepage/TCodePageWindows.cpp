// The code page through Windows' MultiByteToWideChar and WideCharToMultiByte.
#include "codepage/TCodePage.h"

#include "base/Exception.h"

#include <charconv>
#include <windows.h>

struct TCodePage::TSystem {
    UINT CodePage;
};

namespace {

// wchar_t is UTF-16 on Windows: the units pass as they are.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

} // namespace

TCodePage::TCodePage(const std::string& charset) : FCharset(charset)
{
    UINT number = 0;
    const char* digits = charset.data() + 2;
    const char* end = charset.data() + charset.size();
    const bool named = charset.size() > 2 && (charset[0] == 'C' || charset[0] == 'c')
        && (charset[1] == 'P' || charset[1] == 'p');
    if (!named || std::from_chars(digits, end, number).ptr != end || !IsValidCodePage(number))
        throw Exception("Unknown code page " + charset);
    FSystem.reset(new TSystem{number});
}

TCodePage::~TCodePage() = default;

std::optional<std::string> TCodePage::SystemCharset()
{
    return "CP" + std::to_string(GetACP());
}

TCodePage::TDecoded TCodePage::Decode(std::string_view bytes, std::u16string& text) const
{
    // MB_ERR_INVALID_CHARS does not tell a byte that starts a longer character from one that is
    // no character at all: both count as incomplete, and the caller tries one byte more. A byte
    // that is no character fails with every byte added, so it ends up escaped just the same.
    wchar_t units[8];
    const int count = MultiByteToWideChar(FSystem->CodePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                          static_cast<int>(bytes.size()), units, 8);
    if (count <= 0)
        return TDecoded::Incomplete;
    text.assign(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(count));
    return TDecoded::Done;
}

std::optional<std::string> TCodePage::Encode(std::u16string_view character) const
{
    // WC_NO_BEST_FIT_CHARS keeps look-alikes out (U+0100 is not "A" in windows-1252), and the
    // used-default flag reports a character that became the default "?". UTF-8, which a system
    // may have as its ANSI code page, takes neither and refuses only broken surrogates.
    const UINT page = FSystem->CodePage;
    const bool utf8 = page == CP_UTF8;
    char buffer[16];
    BOOL usedDefault = FALSE;
    const int count = WideCharToMultiByte(page, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS,
                                          reinterpret_cast<const wchar_t*>(character.data()),
                                          static_cast<int>(character.size()), buffer, sizeof buffer, nullptr,
                                          utf8 ? nullptr : &usedDefault);
    if (count <= 0 || usedDefault)
        return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(count));
}

std::u16string TCodePage::Lower(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& unit : out) {
        if (unit >= 0xD800 && unit <= 0xDFFF)
            continue;
        wchar_t one = static_cast<wchar_t>(unit);
        CharLowerBuffW(&one, 1);
        unit = static_cast<char16_t>(one);
    }
    return out;
}
