#pragma once
// The Windows ANSI code page that a machine's captions are written in: on Windows the system's
// own, elsewhere the one that matches the user's locale (the first of LC_ALL, LC_CTYPE and LANG
// that is set), as Windows would choose it for that language.
#include <string>
#include <string_view>

class TLocaleCodePage {
public:
    // The charset ("CP1251", ...) for a POSIX locale name "language[_TERRITORY][.codeset][@modifier]";
    // a script may also follow the language ("sr_Latn_RS"), and the modifiers "latin" and
    // "cyrillic" choose the script. "CP1252" when no language matches ("C", "POSIX", "").
    static std::string CharsetFor(std::string_view locale);
    // The charset of this machine: the system's ANSI code page on Windows, else CharsetFor the
    // locale named by the environment.
    static std::string Current();
    // The name of the locale that the environment chooses for character types ("" for none).
    static std::string EnvironmentLocale();
};
