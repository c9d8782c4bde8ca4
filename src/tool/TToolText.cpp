/*
 * Converts the 8-bit texts the tool prints into UTF-8. Raw bytes go out as Latin-1, file names are
 * converted only when they are not already UTF-8, and captions go through a code page. Decoded
 * walks the UTF-16 result of TCodePage::ToUnicode and writes each unit as UTF-8. The exception is
 * a byte the page cannot decode, which comes out as \xHH text or as an escape character.
 */
#include "tool/TToolText.h"

#include "codepage/TCodePage.h"
#include "stream/TStreamText.h"

#include <optional>

std::string TToolText::Latin1ToUtf8(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            // Latin-1 maps byte b to code point b, so values 0x80 to 0xFF take two UTF-8 bytes:
            // 0xE9 gives 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string TToolText::FileNameText(const std::string& name)
{
    std::size_t i = 0;
    while (i < name.size()) {
        const auto b = static_cast<unsigned char>(name[i]);
        // The lead byte gives the sequence length: 110xxxxx means two bytes, 1110xxxx three,
        // 11110xxx four. A stray continuation byte, or a byte of 0xF8 or above, gives 0, and then
        // the whole name is read as Latin-1.
        const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > name.size())
            return Latin1ToUtf8(name);
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80)
                return Latin1ToUtf8(name);
        i += length;
    }
    return name;
}


std::string TToolText::Decoded(const std::string& bytes, const TCodePage& page, TEscapes escapes)
{
    static const char hex[] = "0123456789ABCDEF";
    const std::u16string text = page.ToUnicode(bytes);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A C1 control is what Windows makes of a byte that the C library leaves undefined: it
        // is shown as that byte's escape, so that both systems print the same.
        std::optional<std::string> raw;
        if (const auto escaped = TCodePage::EscapedByte(text, i)) {
            raw = std::string(1, static_cast<char>(*escaped));
            // Advances past the second unit of the escape's surrogate pair; the loop's own
            // increment then moves on to the next character.
            ++i;
        } else if (text[i] >= 0x80 && text[i] <= 0x9F) {
            // Re-encodes a C1 code point to recover its source byte. If the page refuses it, raw
            // is an empty string and nothing is written for this unit.
            raw = page.FromUnicode(text.substr(i, 1)).value_or("");
        }
        if (raw) {
            for (const char b : *raw) {
                const auto byte = static_cast<unsigned char>(b);
                if (escapes == TEscapes::Hex) {
                    out += "\\x";
                    out += hex[byte >> 4];
                    out += hex[byte & 15];
                } else {
                    TStreamText::AppendUtf8(out, TCodePage::EscapeBase + byte);
                }
            }
            continue;
        }
        char32_t c = text[i];
        // The decoded text holds surrogates only in pairs.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        TStreamText::AppendUtf8(out, c);
    }
    return out;
}
