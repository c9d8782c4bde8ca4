/*
 * Maps a POSIX locale name to the Windows ANSI code page that Windows would use for its language.
 * Split takes the name apart into language, script and territory, and drops the codeset.
 * CharsetFor then picks the page from the language; for Chinese, Serbian, Azerbaijani, Uzbek and
 * the Central European languages, the script or territory picks between two pages. Current prefers
 * the system's own code page and otherwise reads the locale from the environment.
 */
#include "codepage/TLocaleCodePage.h"

#include "codepage/TCodePage.h"

#include <array>
#include <cstdlib>

namespace {

enum class TScript { Default, Latin, Cyrillic, TraditionalHan, SimplifiedHan };

struct TLocaleParts {
    std::string_view Language, Territory;
    TScript Script = TScript::Default;
};

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    for (const std::string_view w : words)
        if (word == w)
            return true;
    return false;
}

// Takes both the subtag spellings and the "latin"/"cyrillic" modifier words, but the Han scripts
// only as subtags. Any other name gives Default.
TScript ScriptNamed(std::string_view name)
{
    if (name == "Latn" || name == "latin")
        return TScript::Latin;
    if (name == "Cyrl" || name == "cyrillic")
        return TScript::Cyrillic;
    if (name == "Hant")
        return TScript::TraditionalHan;
    if (name == "Hans")
        return TScript::SimplifiedHan;
    return TScript::Default;
}

// Trace of "sr_Latn_RS.UTF-8": there is no '@', and the codeset is cut off. The language is "sr"
// and rest is "Latn_RS". Its subtag "Latn" has four letters, so the script is Latin and the
// territory is "RS".
TLocaleParts Split(std::string_view locale)
{
    TLocaleParts parts;
    if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
        parts.Script = ScriptNamed(locale.substr(at + 1));
        locale = locale.substr(0, at);
    }
    if (const std::size_t dot = locale.find('.'); dot != std::string_view::npos)
        locale = locale.substr(0, dot);
    const std::size_t first = locale.find_first_of("_-");
    parts.Language = locale.substr(0, first);
    std::string_view rest = first == std::string_view::npos ? std::string_view() : locale.substr(first + 1);
    // A four-letter script subtag may stand between language and territory.
    const std::size_t second = rest.find_first_of("_-");
    const std::string_view subtag = rest.substr(0, second);
    // Any four-letter subtag is skipped as a script, even one ScriptNamed does not know. An
    // @modifier script set above wins over it.
    if (subtag.size() == 4) {
        if (parts.Script == TScript::Default)
            parts.Script = ScriptNamed(subtag);
        rest = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
    }
    parts.Territory = rest.substr(0, rest.find_first_of("_-"));
    return parts;
}

} // namespace

std::string TLocaleCodePage::CharsetFor(std::string_view locale)
{
    const TLocaleParts parts = Split(locale);
    const std::string_view language = parts.Language;
    const TScript script = parts.Script;
    if (language == "th")
        return "CP874";
    if (language == "ja")
        return "CP932";
    if (language == "zh") {
        // "zh_TW" gives CP950 and "zh_CN" gives CP936. "zh_Hans_HK" gives CP936, because an
        // explicit simplified script overrides the territory.
        if (script == TScript::TraditionalHan
            || (script != TScript::SimplifiedHan && IsOneOf(parts.Territory, {"TW", "HK", "MO"})))
            return "CP950";
        return "CP936";
    }
    if (language == "ko")
        return "CP949";
    if (IsOneOf(language, {"cs", "pl", "hu", "sk", "sl", "hr", "ro", "sq", "bs", "dsb", "hsb"}))
        return script == TScript::Cyrillic ? "CP1251" : "CP1250";
    if (language == "sr") {
        // Serbian is written in Cyrillic unless the script or Montenegro says Latin.
        const bool latin = script == TScript::Latin || (script == TScript::Default && parts.Territory == "ME");
        return latin ? "CP1250" : "CP1251";
    }
    if (IsOneOf(language, {"ru", "uk", "be", "bg", "mk", "kk", "ky", "mn", "tt", "ba", "tg", "sah"}))
        return "CP1251";
    if (language == "el")
        return "CP1253";
    if (language == "tr")
        return "CP1254";
    if (IsOneOf(language, {"az", "uz"}))
        return script == TScript::Cyrillic ? "CP1251" : "CP1254";
    if (IsOneOf(language, {"he", "iw", "yi"}))
        return "CP1255";
    if (IsOneOf(language, {"ar", "fa", "ur"}))
        return "CP1256";
    if (IsOneOf(language, {"et", "lv", "lt"}))
        return "CP1257";
    if (language == "vi")
        return "CP1258";
    // Also reached for "C", "POSIX" and "", whose language matches none of the lists.
    return "CP1252";
}

std::string TLocaleCodePage::EnvironmentLocale()
{
    // An empty variable counts as unset, so the next one in this order is tried.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
            return value;
    return {};
}

std::string TLocaleCodePage::Current()
{
    // Returns a value only where the platform has a system code page (Windows). On POSIX it is
    // empty, so the locale decides.
    if (const auto system = TCodePage::SystemCharset())
        return *system;
    return CharsetFor(EnvironmentLocale());
}
