#pragma once
// A Windows ANSI code page: texts as the plug-in's system stores them (8-bit bytes) to and from
// UTF-16. On POSIX the conversion is the C library's iconv; on Windows it is the system's own
// MultiByteToWideChar and WideCharToMultiByte, the functions the plug-in's system uses.
//
// Decoding never fails: a byte that the code page does not define (a broken double-byte
// sequence, or a character whose text would encode to other bytes) becomes the private-use
// character EscapeBase + byte (plane 15, a surrogate pair in UTF-16, which no ANSI code page
// decodes to), and encoding turns that character back into the byte, so every byte string
// survives a decode and an encode unchanged.
// Encoding refuses a character that the code page cannot hold exactly: nothing is turned into
// "?" or into a look-alike ("best fit"). Like the system's converters it holds, one instance
// serves one thread at a time.
//
// Which bytes count as undefined is the system's table: iconv leaves 0x81 of windows-1252
// undefined, Windows maps it to U+0081. Both keep the round trip exact.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TCodePage {
public:
    // charset: "CP" and the code page number, such as "CP1252" or "CP932". Raises Exception when
    // the system does not know the code page.
    explicit TCodePage(const std::string& charset);
    ~TCodePage();
    TCodePage(const TCodePage&) = delete;
    TCodePage& operator=(const TCodePage&) = delete;

    // The ANSI code page the system itself uses ("CP" + GetACP() on Windows); nothing on POSIX,
    // which has no such setting (the caller derives one from the locale).
    static std::optional<std::string> SystemCharset();

    const std::string& Charset() const { return FCharset; }

    std::u16string ToUnicode(std::string_view bytes) const;
    // The bytes for a text, or nothing when a character cannot be held by the code page.
    std::optional<std::string> FromUnicode(std::u16string_view text) const;

    // The text in lower case as the native popup compares accelerator letters: each UTF-16 unit
    // of the Basic Multilingual Plane through the system's own table (towlower under a UTF-8
    // locale on POSIX, CharLowerBuffW on Windows); surrogates stay as they are.
    static std::u16string Lower(std::u16string_view text);

    // First of the 256 private-use characters that stand for undefined bytes 0x00..0xFF.
    static constexpr char32_t EscapeBase = 0xF0000;
    // The escape character of a byte as UTF-16 (its surrogate pair).
    static std::u16string Escape(unsigned char byte);
    // The byte that the character at text[i] escapes, if it is an escape (it takes two units).
    static std::optional<unsigned char> EscapedByte(std::u16string_view text, std::size_t i);

private:
    enum class TDecoded { Done, Incomplete, Invalid };
    // The system's conversions of one character. Decode converts bytes that should form one
    // character (Incomplete: they start one but need more); Encode converts one character (one
    // UTF-16 unit or a surrogate pair), nothing when the code page lacks it.
    TDecoded Decode(std::string_view bytes, std::u16string& text) const;
    std::optional<std::string> Encode(std::u16string_view character) const;

    // The text of a byte that is a character by itself (it decodes alone to text that encodes
    // back to that byte); empty for any other byte. Each byte is asked of the system once: most
    // captions are made of such bytes, and this spares the system's converters for them.
    const std::u16string& SingleByte(unsigned char byte) const;

    struct TSystem; // the platform's conversion state (TCodePagePosix.cpp, TCodePageWindows.cpp)
    std::string FCharset;
    std::unique_ptr<TSystem> FSystem;
    mutable std::array<std::optional<std::u16string>, 256> FSingleBytes;
};
