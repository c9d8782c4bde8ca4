/*
 * Turns a --codepage value, or the first line of a text form, into a charset name such as CP1251,
 * and writes that line back out. Parse and TakeLine both go through the Charset helper. That
 * helper accepts only a number of one to five digits, with an optional CP prefix in either case,
 * and keeps only charsets that TCodePage can open. Line is the inverse for a charset that starts
 * with CP.
 */
#include "tool/TToolCodePage.h"

#include "base/EReadError.h"
#include "codepage/TCodePage.h"
#include "codepage/TLocaleCodePage.h"

#include <iostream>

namespace {

const std::string kLineStart = "# codepage ";

// "CP" and the number for a number or a charset name; nothing for other texts.
std::optional<std::string> Charset(const std::string& value)
{
    std::string digits = value;
    if (digits.size() > 2 && (digits[0] == 'C' || digits[0] == 'c') && (digits[1] == 'P' || digits[1] == 'p'))
        digits = digits.substr(2);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    try {
        TCodePage page("CP" + digits);
    } catch (const Exception&) {
        return std::nullopt;
    }
    return "CP" + digits;
}

} // namespace

std::optional<std::string> TToolCodePage::Parse(const std::string& command, const std::string& value)
{
    const auto charset = Charset(value);
    if (!charset)
        std::cerr << "vantrel-tool " << command << ": unknown code page " << value
                  << " (give the number of a Windows ANSI code page, such as 1252)\n";
    return charset;
}

std::string TToolCodePage::Default()
{
    return TLocaleCodePage::Current();
}

std::string TToolCodePage::Line(const std::string& charset)
{
    // Drops the first two characters, so the charset must begin with CP, as the ones from Charset
    // do.
    return kLineStart + charset.substr(2) + "\n";
}

std::optional<std::string> TToolCodePage::TakeLine(std::string& text)
{
    if (text.compare(0, kLineStart.size(), kLineStart) != 0)
        return std::nullopt;
    const std::size_t end = text.find('\n');
    std::string value = text.substr(kLineStart.size(), end == std::string::npos ? std::string::npos : end - kLineStart.size());
    if (!value.empty() && value.back() == '\r')
        value.pop_back();
    const auto charset = Charset(value);
    if (!charset)
        throw EReadError("line 1: unknown code page " + value);
    // Erases up to, but not including, the newline. The first line stays as an empty line, so line
    // numbers in later read errors still match the input.
    text.erase(0, end == std::string::npos ? text.size() : end);
    return charset;
}
