#pragma once
// Texts between the window and the model. The model keeps captions as 8-bit bytes, exactly as
// the files store them; the window shows and takes them through the Windows ANSI code page of
// the user's locale, converted with the C library's iconv.
//
// Decoding never fails: a byte that the code page does not define (a broken double-byte
// sequence, or a character whose text would encode to other bytes) is shown as a private-use
// character U+F700 + byte, and encoding turns that character back into the byte, so every
// caption survives a trip through the window unchanged.
// Encoding refuses a character that the code page cannot hold; nothing is turned into "?".
#include <QLocale>
#include <QString>

#include <optional>
#include <string>

class TAnsiCodec {
public:
    // charset: an iconv name such as "CP1252". Raises Exception when iconv does not know it.
    explicit TAnsiCodec(const std::string& charset);
    ~TAnsiCodec();
    TAnsiCodec(const TAnsiCodec&) = delete;
    TAnsiCodec& operator=(const TAnsiCodec&) = delete;

    // The codec of the user's locale, made on first use.
    static TAnsiCodec& Current();
    // The Windows ANSI code page that matches a locale, as an iconv name ("CP1251", "CP932", ...);
    // "CP1252" when none matches.
    static std::string CharsetFor(const QLocale& locale);

    const std::string& Charset() const { return FCharset; }

    QString ToUnicode(const std::string& bytes) const;
    // The bytes for a text, or nothing when a character cannot be held by the code page.
    std::optional<std::string> FromUnicode(const QString& text) const;

    // First and last private-use characters that stand for undefined bytes 0x00..0xFF.
    static constexpr char16_t EscapeBase = 0xF700;

private:
    std::string FCharset;
    void* FDecoder = nullptr; // iconv_t, charset -> UTF-16LE
    void* FEncoder = nullptr; // iconv_t, UTF-16LE -> charset
};
