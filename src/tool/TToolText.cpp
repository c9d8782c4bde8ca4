#include "tool/TToolText.h"

#include "codepage/TCodePage.h"
#include "stream/TStreamText.h"

std::string TToolText::Latin1ToUtf8(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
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
        const auto escaped = TCodePage::EscapedByte(text, i);
        if (escaped && escapes == TEscapes::Hex) {
            out += "\\x";
            out += hex[*escaped >> 4];
            out += hex[*escaped & 15];
            ++i;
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
