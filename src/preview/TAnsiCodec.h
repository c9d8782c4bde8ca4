#pragma once
// Texts between the window and the model. The model keeps captions as 8-bit bytes, exactly as
// the files store them; the window shows and takes them through a Windows ANSI code page: on
// Windows the system's own, elsewhere the one that matches the user's locale. The conversion is
// codepage/TCodePage's (iconv on POSIX, the Windows functions on Windows).
//
// Decoding never fails: a byte that the code page does not define (a broken double-byte
// sequence, or a character whose text would encode to other bytes) is shown as a private-use
// character U+F700 + byte, and encoding turns that character back into the byte, so every
// caption survives a trip through the window unchanged.
// Encoding refuses a character that the code page cannot hold; nothing is turned into "?".
#include "codepage/TCodePage.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <string>

class TAnsiCodec {
public:
    // charset: "CP" and a code page number, such as "CP1252". Raises Exception when the system
    // does not know it.
    explicit TAnsiCodec(const std::string& charset) : FPage(charset) {}
    TAnsiCodec(const TAnsiCodec&) = delete;
    TAnsiCodec& operator=(const TAnsiCodec&) = delete;

    // The codec of the system (Windows) or of the user's locale, made on first use.
    static TAnsiCodec& Current();
    // The Windows ANSI code page that matches a locale ("CP1251", "CP932", ...); "CP1252" when
    // none matches.
    static std::string CharsetFor(const QLocale& locale);

    const std::string& Charset() const { return FPage.Charset(); }

    QString ToUnicode(const std::string& bytes) const;
    // The bytes for a text, or nothing when a character cannot be held by the code page.
    std::optional<std::string> FromUnicode(const QString& text) const;

    // First and last private-use characters that stand for undefined bytes 0x00..0xFF.
    static constexpr char16_t EscapeBase = TCodePage::EscapeBase;

private:
    TCodePage FPage;
};
