/*
 * Keeps one process-wide codec in a function-local static: Current builds the locale's codec on
 * its first call, Use replaces it, and the two conversions hand the code page's UTF-16 strings to
 * and from QString.
 */
#include "preview/TAnsiCodec.h"

#include "codepage/TLocaleCodePage.h"

std::unique_ptr<TAnsiCodec>& TAnsiCodec::Chosen()
{
    static std::unique_ptr<TAnsiCodec> codec;
    return codec;
}

TAnsiCodec& TAnsiCodec::Current()
{
    std::unique_ptr<TAnsiCodec>& codec = Chosen();
    if (!codec)
        codec = std::make_unique<TAnsiCodec>(TLocaleCodePage::Current());
    return *codec;
}

void TAnsiCodec::Use(const std::string& charset)
{
    Chosen() = std::make_unique<TAnsiCodec>(charset);
}

QString TAnsiCodec::ToUnicode(const std::string& bytes) const
{
    const std::u16string text = FPage.ToUnicode(bytes);
    // QChar and char16_t are both 16-bit code units, so the buffer is taken unit for unit.
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::optional<std::string> TAnsiCodec::FromUnicode(const QString& text) const
{
    return FPage.FromUnicode(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                 static_cast<std::size_t>(text.size())));
}
