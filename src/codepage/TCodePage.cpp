#include "codepage/TCodePage.h"

namespace {

// Longest byte sequence of one character in any Windows ANSI code page (double-byte pages use
// two; four leaves room for a decoder that asks for more before it gives up).
constexpr std::size_t kMaxCharacterBytes = 4;

// The escapes' surrogate pairs share one high unit; the low unit carries the byte.
constexpr char16_t kEscapeHigh = static_cast<char16_t>(0xD800 + ((TCodePage::EscapeBase - 0x10000) >> 10));
constexpr char16_t kEscapeLow = static_cast<char16_t>(0xDC00 + ((TCodePage::EscapeBase - 0x10000) & 0x3FF));
static_assert((TCodePage::EscapeBase & 0x3FF) == 0, "the 256 escapes share one high surrogate");
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

std::u16string TCodePage::Escape(unsigned char byte)
{
    return { kEscapeHigh, static_cast<char16_t>(kEscapeLow + byte) };
}

std::optional<unsigned char> TCodePage::EscapedByte(std::u16string_view text, std::size_t i)
{
    if (i + 1 < text.size() && text[i] == kEscapeHigh && text[i + 1] >= kEscapeLow && text[i + 1] <= kEscapeLow + 0xFF)
        return static_cast<unsigned char>(text[i + 1] - kEscapeLow);
    return std::nullopt;
}

std::u16string TCodePage::ToUnicode(std::string_view bytes) const
{
    // Character by character: a run of one to four bytes that decodes to text which encodes
    // back to the very same bytes is shown as that text; any other byte as its escape
    // character. So no two byte strings ever decode to the same text.
    std::u16string result;
    result.reserve(bytes.size());
    const std::size_t n = bytes.size();
    for (std::size_t p = 0; p < n;) {
        // What the first try below would find for a byte that is a character by itself.
        if (const std::u16string& alone = SingleByte(static_cast<unsigned char>(bytes[p])); !alone.empty()) {
            result += alone;
            ++p;
            continue;
        }
        std::size_t taken = 0;
        for (std::size_t len = 1; len <= kMaxCharacterBytes && p + len <= n && taken == 0; ++len) {
            const std::string_view run = bytes.substr(p, len);
            std::u16string text;
            const TDecoded decoded = Decode(run, text);
            if (decoded == TDecoded::Incomplete)
                continue;
            if (decoded == TDecoded::Invalid)
                break;
            if (text.empty())
                continue; // a decoder that holds a base letter back for a combining mark
            const auto back = FromUnicode(text);
            if (back && *back == run) {
                result += text;
                taken = len;
            }
        }
        if (taken == 0) {
            result += Escape(static_cast<unsigned char>(bytes[p]));
            taken = 1;
        }
        p += taken;
    }
    return result;
}

const std::u16string& TCodePage::SingleByte(unsigned char byte) const
{
    std::optional<std::u16string>& alone = FSingleBytes[byte];
    if (!alone) {
        const std::string run(1, static_cast<char>(byte));
        std::u16string text;
        if (Decode(run, text) != TDecoded::Done || FromUnicode(text) != run)
            text.clear();
        alone = std::move(text);
    }
    return *alone;
}

std::optional<std::string> TCodePage::FromUnicode(std::u16string_view text) const
{
    std::string result;
    result.reserve(text.size());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        if (const auto escaped = EscapedByte(text, i)) {
            result.push_back(static_cast<char>(*escaped));
            i += 2;
            continue;
        }
        std::size_t count = 1;
        if (IsHighSurrogate(text[i])) {
            if (i + 1 >= n || !IsLowSurrogate(text[i + 1]))
                return std::nullopt; // a broken surrogate is no character of any code page
            count = 2;
        } else if (IsLowSurrogate(text[i])) {
            return std::nullopt;
        }
        const std::u16string_view character = text.substr(i, count);
        i += count;
        const auto bytes = Encode(character);
        if (!bytes)
            return std::nullopt;
        result += *bytes;
    }
    return result;
}
