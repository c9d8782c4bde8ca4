#include "stream/TStreamText.h"

#include "base/TNameText.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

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
