/*
 * Holds the shared rules for when a name can be written bare and how text is quoted. Name writes
 * text bare only if IsPlainWord accepts it and IsReserved rejects it, and otherwise calls Quote.
 * The code-page Quote decodes the bytes first and then escapes each character again.
 */
#include "stream/TStreamText.h"

#include "base/TNameText.h"
#include "codepage/TCodePage.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// Each dot-separated part must start with a letter or underscore and go on with letters or digits.
// So "", "A.", "A..B" and "1A" are all rejected, and dots are rejected as well when allowDots is
// false.
bool TStreamText::IsPlainWord(std::string_view text, bool allowDots)
{
    bool startOfPart = true;
    for (char c : text) {
        if (startOfPart) {
            if (!IsLetter(c))
                return false;
            startOfPart = false;
        } else if (c == '.' && allowDots) {
            startOfPart = true;
        } else if (!IsLetter(c) && !IsDigit(c)) {
            return false;
        }
    }
    return !startOfPart;
}

bool TStreamText::IsReserved(std::string_view word)
{
    for (const char* reserved : {"object", "end", "item", "trailing"})
        if (TNameText::Same(word, reserved))
            return true;
    return false;
}

bool TStreamText::IsReservedValue(std::string_view word)
{
    for (const char* reserved : {"null", "nil", "true", "false"})
        if (TNameText::Same(word, reserved))
            return true;
    return IsReserved(word);
}

std::string TStreamText::Quote(std::string_view bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // The default branch tests the unsigned byte, so bytes above 127 are escaped too, for
        // example 0xE9 as \xE9.
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u >= 0x7F) {
                out += "\\x";
                out += hex[u >> 4];
                out += hex[u & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string TStreamText::Name(std::string_view text, bool allowDots)
{
    if (IsPlainWord(text, allowDots) && !IsReserved(text))
        return std::string(text);
    return Quote(text);
}

// Uses one to four bytes by range, so U+00E9 becomes C3 A9 and U+20AC becomes E2 82 AC.
void TStreamText::AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string TStreamText::Quote(std::string_view bytes, const TCodePage& page)
{
    const std::u16string text = page.ToUnicode(bytes);
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte that the page could not decode takes two units in the decoded text; the extra ++i
        // skips the second one, and the byte is written as \xHH.
        if (const auto escaped = TCodePage::EscapedByte(text, i)) {
            const std::string quoted = Quote(std::string_view(reinterpret_cast<const char*>(&*escaped), 1));
            // Strips the enclosing quotes of the one-byte quote, keeping only its escape or
            // character.
            out.append(quoted, 1, quoted.size() - 2);
            ++i;
            continue;
        }
        char32_t c = text[i];
        // Joins a surrogate pair into one code point, so D83D DE00 becomes 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) // decoded text holds whole pairs
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        // ASCII goes through the byte Quote so that it gets the same escapes as without a code
        // page.
        if (c < 0x80) {
            const char byte = static_cast<char>(c);
            const std::string quoted = Quote(std::string_view(&byte, 1));
            out.append(quoted, 1, quoted.size() - 2);
        } else if (c <= 0x9F) {
            // A C1 control is what Windows makes of a byte that iconv leaves undefined: its bytes
            // as \xHH give the same text on both.
            const std::string control = page.FromUnicode(std::u16string(1, static_cast<char16_t>(c))).value_or("");
            const std::string quoted = Quote(control);
            out.append(quoted, 1, quoted.size() - 2);
        } else {
            AppendUtf8(out, c);
        }
    }
    out += '"';
    return out;
}
