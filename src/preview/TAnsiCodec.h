#pragma once
// Texts between the window and the model. The model keeps captions as 8-bit bytes, exactly as
// the files store them; the window shows and takes them through a Windows ANSI code page: on
// Windows the system's own, elsewhere the one that matches the user's locale. The conversion is
// codepage/TCodePage's (iconv on POSIX, the Windows functions on Windows).
//
// Decoding never fails: a byte that the code page does not define (a broken double-byte
// sequence, or a character whose text would encode to other bytes) is shown as a private-use
// character U+F0000 + byte (a surrogate pair), and encoding turns that character back into the byte, so every
// caption survives a trip through the window unchanged.
// Encoding refuses a character that the code page cannot hold; nothing is turned into "?".
#include "codepage/TCodePage.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

class TAnsiCodec {
public:
    // charset: "CP" and a code page number, such as "CP1252". Raises Exception when the system
    // does not know it.
    explicit TAnsiCodec(const std::string& charset) : FPage(charset) {}
    TAnsiCodec(const TAnsiCodec&) = delete;
    TAnsiCodec& operator=(const TAnsiCodec&) = delete;

    // The codec of the system (Windows) or of the user's locale (TLocaleCodePage), made on
    // first use, or the one chosen by Use.
    static TAnsiCodec& Current();
    // Makes Current the codec of another code page (a command-line choice); raises Exception when
    // the system does not know it.
    static void Use(const std::string& charset);

    const std::string& Charset() const { return FPage.Charset(); }

    QString ToUnicode(const std::string& bytes) const;
    // The bytes for a text, or nothing when a character cannot be held by the code page.
    std::optional<std::string> FromUnicode(const QString& text) const;

    // First of the private-use characters that stand for undefined bytes 0x00..0xFF.
    static constexpr char32_t EscapeBase = TCodePage::EscapeBase;

private:
    static std::unique_ptr<TAnsiCodec>& Chosen();
    TCodePage FPage;
};
