/*
 * Turns the text form of a component stream into its binary form. Lexer splits the text into
 * tokens and records the line and whether white space came first. Builder reads them by recursive
 * descent with one token of lookahead, writing each object, property and value through TWriter as
 * it goes. Build writes everything into a memory buffer and copies it to the output only after the
 * whole text has parsed. Any error raises EReadError with the line number and leaves the output
 * untouched. With a code page, quoted text is read as UTF-8 and converted; without one, its bytes
 * are taken as they stand.
 */
#include "stream/TStreamBuilder.h"

#include "base/EReadError.h"
#include "stream/TExtended.h"
#include "stream/TMemoryStream.h"
#include "base/TNameText.h"
#include "base/TStreamLimits.h"
#include "codepage/TCodePage.h"
#include "stream/TStreamText.h"
#include "stream/TWriter.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

enum class TokenKind { Word, Number, String, Raw, Binary, Punct, End };

struct Token {
    TokenKind Kind = TokenKind::End;
    std::string Text; // word, number text, string bytes, raw hex bytes, binary bytes, punctuation
    // The line where the token begins, after skipped white space; Builder uses it for error
    // messages.
    int Line = 1;
    bool SpaceBefore = false; // white space separates it from the token before
};

// Only ASCII letters count, so an unquoted byte of 0x80 or more is an unexpected character.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Returns -1 for anything not a hex digit; callers test for that to end a run or to fail.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// FText is only viewed, so the text passed in must outlive the lexer.
class Lexer {
public:
    explicit Lexer(std::string_view text) : FText(text) {}

    [[noreturn]] void Fail(const std::string& message, int line) const
    {
        throw EReadError("line " + std::to_string(line) + ": " + message);
    }

    Token Next()
    {
        const std::size_t before = FPos;
        SkipSpace();
        Token token;
        token.Line = FLine;
        // Comparing the position before and after skipping tells whether white space preceded,
        // which WordValue uses to tell "single(" from "single (".
        token.SpaceBefore = FPos != before;
        // Past the end the default token is returned, whose kind is End.
        if (FPos >= FText.size())
            return token;
        const char c = FText[FPos];
        if (IsLetter(c)) {
            const std::size_t start = FPos;
            // Dots may follow the first letter, so "Font.Name" is one word; NameText decides where
            // dots are allowed.
            while (FPos < FText.size() && (IsLetter(FText[FPos]) || IsDigit(FText[FPos]) || FText[FPos] == '.'))
                ++FPos;
            token.Kind = TokenKind::Word;
            token.Text = FText.substr(start, FPos - start);
        } else if (IsDigit(c) || ((c == '-' || c == '+') && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1]))) {
            const std::size_t start = FPos++;
            // The run is loose, for example "-1.5e-3" or even "1.2.3"; Integer, Float and
            // CurrencyValue check the form afterwards.
            while (FPos < FText.size()) {
                const char d = FText[FPos];
                if (IsDigit(d) || d == '.' || d == 'e' || d == 'E')
                    ++FPos;
                else if ((d == '-' || d == '+') && (FText[FPos - 1] == 'e' || FText[FPos - 1] == 'E'))
                    ++FPos;
                else
                    break;
            }
            token.Kind = TokenKind::Number;
            token.Text = FText.substr(start, FPos - start);
        } else if (c == '"') {
            token.Kind = TokenKind::String;
            token.Text = QuotedString();
        } else if (c == '#') {
            ++FPos;
            token.Kind = TokenKind::Raw;
            // With no closing character, the '#' form stops at the first character that is not a
            // hex digit, so "#0A1B)" yields two bytes and leaves ")" for the next token.
            token.Text = HexRun('\0');
        } else if (c == '{') {
            ++FPos;
            token.Kind = TokenKind::Binary;
            token.Text = HexRun('}');
        } else if (std::string_view("=:()[]<>,").find(c) != std::string_view::npos) {
            ++FPos;
            token.Kind = TokenKind::Punct;
            token.Text = std::string(1, c);
        } else {
            // Control characters are shown as '?' so the message stays printable.
            Fail(std::string("unexpected character '") + (static_cast<unsigned char>(c) < 0x20 ? '?' : c) + "'", FLine);
        }
        return token;
    }

private:
    void SkipSpace()
    {
        while (FPos < FText.size()) {
            const char c = FText[FPos];
            // The line count goes up before the break test; because '\n' never breaks, every
            // newline skipped is counted.
            if (c == '\n')
                ++FLine;
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                break;
            ++FPos;
        }
    }

    // Hex digit pairs; with a closing character, white space may separate them up to it.
    std::string HexRun(char close)
    {
        std::string bytes;
        // Holds the first digit of a pair while the second is awaited; -1 means no digit is
        // pending.
        int high = -1;
        // The starting line is kept so that an unclosed or odd run is reported where it began.
        const int line = FLine;
        while (true) {
            if (FPos >= FText.size()) {
                if (close)
                    Fail("binary value not closed with '}'", line);
                break;
            }
            const char c = FText[FPos];
            if (close && c == close) {
                ++FPos;
                break;
            }
            // White space is allowed only inside braces; in the '#' form a space ends the run.
            if (close && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
                if (c == '\n')
                    ++FLine;
                ++FPos;
                continue;
            }
            const int v = HexValue(c);
            // In braces a stray character is an error; in the '#' form it simply ends the token.
            if (v < 0) {
                if (close)
                    Fail("hexadecimal digit expected in binary value", FLine);
                break;
            }
            ++FPos;
            if (high < 0) {
                high = v;
            } else {
                // Two digits make one byte, high first: "4F" gives 4 * 16 + 15 = 79.
                bytes += static_cast<char>(high * 16 + v);
                high = -1;
            }
        }
        // An unpaired digit is an error in both forms, for example "#ABC".
        if (high >= 0)
            Fail("odd number of hexadecimal digits", line);
        return bytes;
    }

    // The text between the quotes, escapes left as they are (decoded by the value's kind).
    std::string QuotedString()
    {
        const int line = FLine;
        const std::size_t start = ++FPos;
        while (true) {
            // A string may not run past a newline, so a missing closing quote is caught on its own
            // line.
            if (FPos >= FText.size() || FText[FPos] == '\n')
                Fail("string not closed", line);
            const char c = FText[FPos++];
            if (c == '"')
                break;
            // The character after a backslash is skipped, so an escaped quote does not close the
            // string; a backslash as the last character of the text is an unclosed string.
            if (c == '\\') {
                if (FPos >= FText.size())
                    Fail("string not closed", line);
                ++FPos;
            }
        }
        // FPos is just past the closing quote, so FPos - 1 - start leaves that quote out.
        return std::string(FText.substr(start, FPos - 1 - start));
    }

    std::string_view FText;
    std::size_t FPos = 0;
    int FLine = 1;
};

// FToken always holds the next unconsumed token; the constructor loads the first one so every
// parse method can inspect it before calling Advance.
class Builder {
public:
    Builder(std::string_view text, TWriter& writer, const TCodePage* page)
        : FLexer(text), FWriter(writer), FPage(page)
    {
        Advance();
    }

    void Run()
    {
        // The signature is written before the root object; nothing after the root except an
        // optional trailing block is accepted.
        FWriter.WriteSignature();
        Object(0);
        if (IsWord("trailing")) {
            Advance();
            if (FToken.Kind != TokenKind::Binary)
                Fail("binary value expected after 'trailing'");
            // Trailing bytes go through Write, not WriteBinary, so they are copied into the stream
            // as they are.
            FWriter.Write(FToken.Text.data(), static_cast<std::int64_t>(FToken.Text.size()));
            Advance();
        }
        if (FToken.Kind != TokenKind::End)
            Fail("end of text expected");
    }

private:
    // Errors carry the line of the current token, the one where parsing stopped.
    [[noreturn]] void Fail(const std::string& message) const { FLexer.Fail(message, FToken.Line); }
    void Advance() { FToken = FLexer.Next(); }
    bool IsWord(const char* word) const { return FToken.Kind == TokenKind::Word && FToken.Text == word; }
    // Punctuation tokens always hold exactly one character, so checking the first one is enough.
    bool IsPunct(char c) const { return FToken.Kind == TokenKind::Punct && FToken.Text[0] == c; }
    void Expect(char c)
    {
        if (!IsPunct(c))
            Fail(std::string("'") + c + "' expected");
        Advance();
    }

    // A word or a quoted string: names, class names, paths, set elements.
    std::string NameText(const char* what, bool allowDots)
    {
        std::string text;
        if (FToken.Kind == TokenKind::Word) {
            // Only property paths may hold dots unquoted; a class name or set element with a dot
            // must be quoted.
            if (!allowDots && FToken.Text.find('.') != std::string::npos)
                Fail(std::string(what) + " cannot hold '.' unquoted");
            text = FToken.Text;
        } else if (FToken.Kind == TokenKind::String) {
            // A quoted name goes through the narrow escapes, so bytes that are no plain word can
            // still be given.
            text = PlainString();
        } else {
            Fail(std::string(what) + " expected");
        }
        // The limit is checked on the decoded bytes, after escapes such as \x41 have become one
        // byte.
        if (text.size() > TStreamLimits::MaxShortString)
            Fail(std::string(what) + " longer than 255 bytes");
        Advance();
        return text;
    }

    // Decodes the current string token: 8-bit bytes (\xHH) or, for wide strings, UTF-16 units
    // (\uHHHH); other escapes: \" \\ \n \r \t.
    std::u16string Decode(bool wide) const { return DecodeText(FToken.Text, wide); }

    std::u16string DecodeText(const std::string& t, bool wide) const
    {
        std::u16string out;
        // Bytes without an escape become one unit each, so undecoded UTF-8 text yields one unit
        // per byte.
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char c = t[i];
            if (c != '\\') {
                out += static_cast<char16_t>(static_cast<unsigned char>(c));
                continue;
            }
            // The lexer guarantees that a character follows every backslash in a string token.
            const char e = t[++i];
            switch (e) {
            case '"':
            case '\\':
                out += static_cast<char16_t>(e);
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            case 'x':
            case 'u': {
                if ((e == 'u') != wide)
                    Fail(wide ? "use \\uHHHH escapes in wide strings" : "\\u escapes only in wide strings");
                const int digits = e == 'x' ? 2 : 4;
                unsigned value = 0;
                for (int k = 0; k < digits; ++k) {
                    // A missing or non-hex digit is found before reading past the end, for example
                    // "\x4" at the end of the text.
                    const int v = i + 1 < t.size() ? HexValue(t[i + 1]) : -1;
                    if (v < 0)
                        Fail(std::string("\\") + e + " needs " + std::to_string(digits) + " hexadecimal digits");
                    value = value * 16 + static_cast<unsigned>(v);
                    ++i;
                }
                out += static_cast<char16_t>(value);
                break;
            }
            default:
                Fail(std::string("unknown escape \\") + e);
            }
        }
        return out;
    }

    std::string PlainString() const
    {
        // Narrow decoding yields only units up to 0xFF, so cutting each unit to a byte loses
        // nothing.
        const std::u16string units = Decode(false);
        std::string out(units.size(), '\0');
        for (std::size_t i = 0; i < units.size(); ++i)
            out[i] = static_cast<char>(units[i]);
        return out;
    }

    std::u16string WideText() const { return Decode(true); }

    // The current string token with its UTF-8 text encoded into the code page; escapes as in
    // PlainString.
    std::string EncodedString() const
    {
        const std::string& t = FToken.Text;
        std::string out;
        for (std::size_t i = 0; i < t.size();) {
            const auto lead = static_cast<unsigned char>(t[i]);
            if (lead < 0x80) {
                // ASCII reads as itself in every ANSI code page; an escape is one unit.
                std::size_t end = i + 1;
                if (t[i] == '\\')
                    end = t[i + 1] == 'x' ? i + 4 : i + 2;
                const std::string piece = t.substr(i, end - i);
                for (const char16_t unit : DecodeText(piece, false))
                    out += static_cast<char>(unit);
                i = end;
                continue;
            }
            // Lead bytes F0 to F4 start 4 bytes, E0 to EF 3, and C2 to DF 2; continuation bytes
            // and C0, C1 give 0 and fail.
            const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
            // Leads F5 to FF fall into the 3-byte branch of the length test and are refused here;
            // a sequence cut off by the end of the string fails too.
            if (length == 0 || lead > 0xF4 || i + length > t.size())
                Fail("the string is not UTF-8 text");
            // The mask keeps the payload bits of the lead: 0x1F for 2 bytes, 0x0F for 3, 0x07 for
            // 4.
            char32_t c = lead & (0xFF >> (length + 1));
            for (std::size_t k = 1; k < length; ++k) {
                const auto b = static_cast<unsigned char>(t[i + k]);
                if ((b & 0xC0) != 0x80)
                    Fail("the string is not UTF-8 text");
                // Each continuation adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
                c = (c << 6) | (b & 0x3F);
            }
            // Overlong 3- and 4-byte forms, values above U+10FFFF and encoded surrogates are
            // refused.
            if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
                Fail("the string is not UTF-8 text");
            std::string character = t.substr(i, length);
            i += length;
            std::u16string units;
            // Characters above U+FFFF become a surrogate pair: U+1F600 gives 0xF600, so 0xD800 +
            // 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            if (c >= 0x10000) {
                units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                units += static_cast<char16_t>(c);
            }
            // A unit for which TCodePage::EscapedByte reports true is treated like one the page
            // cannot hold, so it must be given as \xHH.
            const auto bytes = TCodePage::EscapedByte(units, 0) ? std::nullopt : FPage->FromUnicode(units);
            if (!bytes) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
                Fail("the character \"" + character + "\" (" + code + ") is not in code page "
                     + FPage->Charset().substr(2) + "; write a byte as \\xHH");
            }
            // The page may produce several bytes for one character; all are appended.
            out += *bytes;
        }
        return out;
    }

    void Object(int depth)
    {
        // Depth is counted per nested object, so deeply nested text fails before the recursion
        // grows further.
        if (depth >= TStreamLimits::MaxStreamDepth)
            Fail("objects nested too deeply");
        if (!IsWord("object"))
            Fail("'object' expected");
        Advance();
        std::string name;
        // The first name is read as the class; a following ':' shows it was the object name, so
        // "object Form1: TForm1" gives name Form1 and "object TForm1" an empty name.
        std::string className = NameText("class name", false);
        if (IsPunct(':')) {
            Advance();
            name = className;
            className = NameText("class name", false);
        }
        if (IsPunct('(')) {
            Advance();
            if (!IsWord("flags"))
                Fail("'flags' expected");
            Advance();
            // Flags range over 0 to 15; bit 2 requires a position to follow.
            const std::int64_t flags = Integer(0, 15);
            std::int32_t position = 0;
            if (flags & 2) {
                Expect(',');
                if (!IsWord("position"))
                    Fail("'position' expected");
                Advance();
                position = static_cast<std::int32_t>(Integer(INT32_MIN, INT32_MAX));
            }
            Expect(')');
            // The prefix byte combines 0xF0 with the flags, for example flags 3 gives 0xF3,
            // followed by the position when bit 2 is set.
            FWriter.WriteValue(static_cast<TValueType>(0xF0 | flags));
            if (flags & 2)
                FWriter.WriteInteger(position);
        } else if (className.size() >= 0xF0) {
            Fail("a class name of 240 bytes or more needs a prefix (flags)");
        }
        FWriter.WriteStr(className);
        FWriter.WriteStr(name);
        // Properties come first, then child objects one level deeper, then the object's own end
        // marker.
        Properties(depth);
        while (IsWord("object"))
            Object(depth + 1);
        if (!IsWord("end"))
            Fail("'end' expected");
        Advance();
        FWriter.WriteListEnd();
    }

    void Properties(int depth)
    {
        // The property list ends at the first child object or at "end"; its end marker is written
        // in either case.
        while (!IsWord("object") && !IsWord("end")) {
            if (FToken.Kind == TokenKind::End)
                Fail("'end' expected");
            const std::string path = NameText("property path", true);
            Expect('=');
            FWriter.WriteStr(path);
            Value(depth);
        }
        FWriter.WriteListEnd();
    }

    std::int64_t Integer(std::int64_t low, std::int64_t high)
    {
        if (FToken.Kind != TokenKind::Number)
            Fail("integer expected");
        std::int64_t value = 0;
        // std::from_chars does not take a leading '+', so it is skipped here; a '-' is left for
        // from_chars.
        const char* begin = FToken.Text.data() + (FToken.Text[0] == '+' ? 1 : 0);
        const char* end = FToken.Text.data() + FToken.Text.size();
        const auto result = std::from_chars(begin, end, value);
        // The whole token must parse, so a token such as "1.2.3" is refused here instead of being
        // cut short.
        if (result.ec != std::errc() || result.ptr != end)
            Fail("integer expected");
        if (value < low || value > high)
            Fail("integer out of range");
        Advance();
        return value;
    }

    template <typename T>
    T Float()
    {
        if (FToken.Kind != TokenKind::Number)
            Fail("number expected");
        T value{};
        const char* begin = FToken.Text.data() + (FToken.Text[0] == '+' ? 1 : 0);
        const char* end = FToken.Text.data() + FToken.Text.size();
        const auto result = std::from_chars(begin, end, value);
        if (result.ec != std::errc() || result.ptr != end)
            Fail("number expected");
        Advance();
        return value;
    }

    std::string Raw(std::size_t size)
    {
        // The size is in bytes and the message in digits: Raw(10) asks for "#20 hexadecimal
        // digits".
        if (FToken.Kind != TokenKind::Raw || FToken.Text.size() != size)
            Fail("#" + std::to_string(size * 2) + " hexadecimal digits expected");
        std::string bytes = FToken.Text;
        Advance();
        return bytes;
    }

    // Parses a decimal amount as an integer scaled by 10000, digit by digit, with no floating
    // point.
    std::int64_t CurrencyValue()
    {
        if (FToken.Kind != TokenKind::Number)
            Fail("currency amount expected");
        const std::string& t = FToken.Text;
        std::size_t i = 0;
        const bool negative = t[0] == '-';
        if (t[0] == '-' || t[0] == '+')
            ++i;
        std::uint64_t magnitude = 0;
        int fractionDigits = -1;
        // The negative limit is one larger, so exactly -922337203685477.5808 can be given.
        const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
        for (; i < t.size(); ++i) {
            if (t[i] == '.' && fractionDigits < 0) {
                fractionDigits = 0;
                continue;
            }
            // A second '.', an exponent letter, or a fifth decimal all end up here.
            if (!IsDigit(t[i]) || fractionDigits == 4)
                Fail("currency amount with at most 4 decimals expected");
            if (fractionDigits >= 0)
                ++fractionDigits;
            const std::uint64_t digit = static_cast<std::uint64_t>(t[i] - '0');
            // Checks magnitude * 10 + digit <= limit before computing it, so the unsigned value
            // never wraps.
            if (magnitude > (limit - digit) / 10)
                Fail("currency amount out of range");
            magnitude = magnitude * 10 + digit;
        }
        // Missing decimals are filled in: "12.5" reads as 125 with one decimal, then is multiplied
        // by 10 three times to give 125000.
        for (int k = fractionDigits < 0 ? 0 : fractionDigits; k < 4; ++k) {
            if (magnitude > limit / 10)
                Fail("currency amount out of range");
            magnitude *= 10;
        }
        Advance();
        // Negating in unsigned arithmetic and converting lets a magnitude of 2^63 become the
        // lowest int64 value.
        return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    }

    void Value(int depth)
    {
        if (depth >= TStreamLimits::MaxStreamDepth)
            Fail("values nested too deeply");
        switch (FToken.Kind) {
        case TokenKind::Number: {
            // Without '.', 'e' or 'E' the number is a 32-bit integer; otherwise it is written as a
            // double.
            if (FToken.Text.find_first_of(".eE") == std::string::npos) {
                FWriter.WriteInteger(static_cast<std::int32_t>(Integer(INT32_MIN, INT32_MAX)));
            } else {
                const double value = Float<double>();
                if (!std::isfinite(value))
                    Fail("number out of range");
                FWriter.WriteFloat(value);
            }
            return;
        }
        case TokenKind::String:
            // With a code page the text is read as UTF-8 and converted; without one its bytes and
            // \xHH escapes are written as they stand.
            FWriter.WriteString(FPage ? EncodedString() : PlainString());
            Advance();
            return;
        case TokenKind::Binary:
            FWriter.WriteBinary(FToken.Text.data(), static_cast<std::int64_t>(FToken.Text.size()));
            Advance();
            return;
        case TokenKind::Word:
            WordValue();
            return;
        case TokenKind::Punct:
            break;
        default:
            Fail("value expected");
        }
        // List items are separated only by white space, for example "(1 2 'x')", and are written
        // between list begin and end markers.
        if (IsPunct('(')) {
            Advance();
            FWriter.WriteListBegin();
            while (!IsPunct(')')) {
                if (FToken.Kind == TokenKind::End)
                    Fail("')' expected");
                Value(depth + 1);
            }
            Advance();
            FWriter.WriteListEnd();
        } else if (IsPunct('[')) {
            Advance();
            FWriter.WriteValue(vaSet);
            bool first = true;
            while (!IsPunct(']')) {
                // Set elements need commas between them, for example "[a, b]".
                if (!first)
                    Expect(',');
                first = false;
                const std::string element = NameText("set element", false);
                // The set ends with an empty string, so an empty element would end it early.
                if (element.empty())
                    Fail("a set element cannot be empty");
                FWriter.WriteStr(element);
            }
            Advance();
            FWriter.WriteStr({});
        } else if (IsPunct('<')) {
            Advance();
            // Each collection item is "item", an optional integer written before the item, then
            // path = value pairs up to "end", each item written as its own list.
            FWriter.WriteValue(vaCollection);
            while (!IsPunct('>')) {
                if (!IsWord("item"))
                    Fail("'item' or '>' expected");
                Advance();
                if (FToken.Kind == TokenKind::Number)
                    FWriter.WriteInteger(static_cast<std::int32_t>(Integer(INT32_MIN, INT32_MAX)));
                FWriter.WriteListBegin();
                while (!IsWord("end")) {
                    if (FToken.Kind == TokenKind::End)
                        Fail("'end' expected");
                    const std::string path = NameText("property path", true);
                    Expect('=');
                    FWriter.WriteStr(path);
                    Value(depth + 1);
                }
                Advance();
                FWriter.WriteListEnd();
            }
            Advance();
            FWriter.WriteListEnd();
        } else {
            Fail("value expected");
        }
    }

    void WordValue()
    {
        const std::string word = FToken.Text;
        // Reserved words cannot stand as values, so a missing value in "Caption = end" is reported
        // at once.
        if (TStreamText::IsReserved(word))
            Fail("value expected before '" + word + "'");
        Advance();
        // A value form is the word with "(" right after it: "single(...)". A word, then white
        // space and "(", is a value followed by a list, as in the items of a list.
        if (IsPunct('(') && !FToken.SpaceBefore) {
            Advance();
            // ident(...) takes a quoted name, for identifiers that cannot be written as a bare
            // word.
            if (word == "ident") {
                if (FToken.Kind != TokenKind::String)
                    Fail("quoted identifier expected");
                const std::string ident = PlainString();
                if (ident.size() > TStreamLimits::MaxShortString)
                    Fail("identifier longer than 255 bytes");
                Advance();
                FWriter.WriteValue(vaIdent);
                FWriter.WriteStr(ident);
            } else if (word == "extended") {
                const std::string bytes = Raw(10);
                FWriter.WriteExtended(reinterpret_cast<const std::uint8_t*>(bytes.data()));
            } else if (word == "single") {
                // A raw form keeps the exact 4 bytes after the tag; a decimal is converted to
                // float by WriteSingle.
                if (FToken.Kind == TokenKind::Raw) {
                    const std::string bytes = Raw(4);
                    FWriter.WriteValue(vaSingle);
                    FWriter.Write(bytes.data(), 4);
                } else {
                    FWriter.WriteSingle(Float<float>());
                }
            } else if (word == "date") {
                // As with single: 8 raw bytes are copied, or a decimal is handed to WriteDate.
                if (FToken.Kind == TokenKind::Raw) {
                    const std::string bytes = Raw(8);
                    FWriter.WriteValue(vaDate);
                    FWriter.Write(bytes.data(), 8);
                } else {
                    FWriter.WriteDate(Float<double>());
                }
            } else if (word == "currency") {
                FWriter.WriteCurrency(CurrencyValue());
            } else if (word == "wide") {
                if (FToken.Kind != TokenKind::String)
                    Fail("quoted text expected");
                FWriter.WriteWideString(WideText());
                Advance();
            } else {
                Fail("unknown value form " + word + "(...)");
            }
            Expect(')');
            return;
        }
        // "null" must match exactly, while nil, True and False are compared through
        // TNameText::Same.
        if (word == "null")
            FWriter.WriteValue(vaNull);
        else if (TNameText::Same(word, "nil"))
            FWriter.WriteValue(vaNil);
        else if (TNameText::Same(word, "True"))
            FWriter.WriteValue(vaTrue);
        else if (TNameText::Same(word, "False"))
            FWriter.WriteValue(vaFalse);
        else {
            // Any other word is written as an identifier, up to 255 bytes.
            if (word.size() > TStreamLimits::MaxShortString)
                Fail("identifier longer than 255 bytes");
            FWriter.WriteValue(vaIdent);
            FWriter.WriteStr(word);
        }
    }

    Lexer FLexer;
    TWriter& FWriter;
    const TCodePage* FPage;
    Token FToken;
};

} // namespace

void TStreamBuilder::Build(std::string_view text, TStream& out, const TCodePage* page)
{
    // Building into a memory buffer means out receives nothing when the text fails to parse.
    TMemoryStream buffer;
    {
        // The writer is scoped so that it is flushed and destroyed before the buffer is copied.
        TWriter writer(buffer);
        Builder builder(text, writer, page);
        builder.Run();
        writer.FlushBuffer();
    }
    // The whole stream reaches out in one WriteBuffer, which raises if out accepts fewer bytes.
    out.WriteBuffer(buffer.Memory(), buffer.Size());
}
