#pragma once
// The code page that the tool's commands read and write captions in: --codepage N, or else the
// one the designer uses on this machine (TLocaleCodePage). A text form made by dump names its
// code page on its first line, "# codepage N", which build then uses unless --codepage is given,
// so that the text means the same bytes on every machine.
#include <optional>
#include <string>

class TToolCodePage {
public:
    // The charset ("CP1251") of the value of --codepage: a number (1251), or a charset name
    // (CP1251, as lint's --charset takes it). Nothing, after printing why to standard error
    // with the command's name, when the system does not know the code page.
    static std::optional<std::string> Parse(const std::string& command, const std::string& value);
    // The designer's code page on this machine.
    static std::string Default();
    // The first line of a text form in the code page: "# codepage 1251\n".
    static std::string Line(const std::string& charset);
    // The charset that the text's first line names, with the line made empty (so that the lines
    // keep their numbers); nothing when the text does not start with one. Raises EReadError for
    // a first line that names no known code page.
    static std::optional<std::string> TakeLine(std::string& text);
};
