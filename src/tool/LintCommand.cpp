// vantrel-tool lint FILE... [--menu | --project] [--json] [--codepage N] [--ignore ID]...
// Checks menu files, or project files together with their companion menu files (the project's
// name with its last two characters replaced by "pum", as Load project finds it), for designs
// that look right in the editor but behave wrongly.
//
// A file is first read as the designer loads it (TDesignLoadCheck): a file it cannot load (a
// project without its companion, a project file named .pum, a group index that decreases, ...)
// is an error, as is a file that cannot be opened. The rules then judge the files as stored, by
// their values (see TLintFileReader).
//
// Prints one finding a line in the compilers' form, "FILE: warning: PATH: message [id]" (notes as
// "note"), in menu order; FILE is the argument as given, or for a finding about the companion
// menu file its name made the same way. With --json it writes one document as the findings come:
// {"tool", "version", "findings": [{"file", "path": [{"caption", "index"}...], "severity", "id",
// "message"}...], "errors": [{"file", "class", "message"}...], "counts": {...}}. Texts of the
// files are decoded in the code page (--codepage N or its old name --charset CPnnnn, else the
// designer's): a byte it cannot decode shows as \xHH in lines, as U+F0000 + byte in JSON; file
// names are shown as TToolText::FileNameText gives them. FILE "-" is standard input, with --menu
// or --project; a project from standard input is checked alone (it has no companion to find). Exit status: the worst of the files: 0 without
// warnings (notes alone leave it 0), 1 with warnings, 2 when a file cannot be read or loaded or
// the arguments are wrong.
#include "base/Exception.h"
#include "codepage/TCodePage.h"
#include "lint/TDesignChecker.h"
#include "lint/TDesignLoadCheck.h"
#include "lint/TLintFileReader.h"
#include "stream/TDesignFileNames.h"
#include "stream/TFileStream.h"
#include "stream/TMemoryStream.h"
#include "stream/TStreamText.h"
#include "tool/TFileArguments.h"
#include "tool/TToolCommands.h"
#include "tool/TToolCodePage.h"
#include "tool/TToolIo.h"
#include "tool/TToolText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const Usage =
    "usage: vantrel-tool lint FILE... [--menu | --project] [--json] [--codepage N] [--ignore ID]...\n";

using json = nlohmann::ordered_json;

void PrintHelp()
{
    std::cout << Usage
              << "Checks menu files (.pum), or project files (.mp) with their companion menu files, for\n"
                 "designs that look right in the editor but behave wrongly. The kind follows each\n"
                 "file's extension unless --menu or --project names it; FILE \"-\" is standard input\n"
                 "and needs one of them (a project from standard input is checked without its menu\n"
                 "file). A file the designer cannot load is an error. Prints\n"
                 "\"FILE: warning: PATH: message [id]\" a line in menu order (notes as \"note\"; --json:\n"
                 "one JSON document, written as it goes). --codepage N names the menu's code page, for\n"
                 "accelerator letters and for showing captions (default: the designer's code page on\n"
                 "this machine; --charset CPnnnn is the same). --ignore ID leaves a rule out.\n"
                 "Exit status: 0 no warnings (notes alone give 0); 1 warnings; 2 wrong usage, or a file\n"
                 "that cannot be opened, read or loaded. With several files, the worst of them.\n\n"
                 "rules:\n";
    for (const TDesignChecker::TRule& rule : TDesignChecker::Rules())
        std::cout << "  " << rule.Id << std::string(20 - std::string(rule.Id).size(), ' ') << rule.Summary << "\n";
}

// The code page that captions are shown in; set once from the arguments.
const TCodePage* Page = nullptr;

// A text of the files as UTF-8 in the code page: in lines a byte it cannot decode as \xHH, in
// JSON as its escape character.
std::string Text(const std::string& bytes, bool forJson = false)
{
    return TToolText::Decoded(bytes, *Page, forJson ? TToolText::TEscapes::Characters : TToolText::TEscapes::Hex);
}

// A UTF-8 text as a JSON string.
std::string Quoted(const std::string& text) { return json(text).dump(-1, ' ', false, json::error_handler_t::replace); }

// Writes the findings of every file, as text lines or as the parts of one JSON document.
class TReport {
public:
    explicit TReport(bool asJson) : FJson(asJson)
    {
        if (FJson)
            std::cout << "{\n  \"tool\": \"vantrel-tool lint\",\n  \"version\": " << json(VANTREL_VERSION).dump()
                      << ",\n  \"findings\": [";
    }

    void Finding(const std::string& file, const TLintFinding& finding)
    {
        (finding.Severity == TLintSeverity::Warning ? FWarnings : FNotes)++;
        if (!FJson) {
            std::cout << TToolText::FileNameText(file) << ": " << TLintFinding::SeverityName(finding.Severity) << ": "
                      << Text(finding.PathText()) << ": " << Text(finding.Message) << " [" << finding.Id << "]\n";
            return;
        }
        // Written piece by piece: a finding on a deep design has a long path, and this is the
        // bulk of the output.
        std::string out = FFirst ? "\n    {\"file\":" : ",\n    {\"file\":";
        out += Quoted(TToolText::FileNameText(file));
        out += ",\"path\":[";
        for (std::size_t i = 0; i < finding.Captions.size(); ++i) {
            out += i == 0 ? "{\"caption\":" : ",{\"caption\":";
            out += Quoted(Text(finding.Captions[i], true));
            out += ",\"index\":";
            out += std::to_string(finding.Place[i]);
            out += '}';
        }
        out += "],\"severity\":";
        out += Quoted(TLintFinding::SeverityName(finding.Severity));
        out += ",\"id\":";
        out += Quoted(finding.Id);
        out += ",\"message\":";
        out += Quoted(Text(finding.Message, true));
        out += '}';
        std::cout << out;
        FFirst = false;
    }

    void Error(const std::string& file, const Exception& e)
    {
        std::cerr << "vantrel-tool lint: " << TToolText::FileNameText(file) << ": " << e.ClassName() << ": "
                  << TToolText::FileNameText(e.what()) << "\n";
        FErrors.push_back({{"file", TToolText::FileNameText(file)},
                           {"class", e.ClassName()},
                           {"message", TToolText::FileNameText(e.what())}});
    }

    void Finish(int files)
    {
        if (!FJson)
            return;
        std::cout << (FFirst ? "],\n" : "\n  ],\n") << "  \"errors\": " << FErrors.dump(-1, ' ', false, json::error_handler_t::replace)
                  << ",\n  \"counts\": "
                  << json({{"files", files},
                           {"warnings", FWarnings},
                           {"notes", FNotes},
                           {"errors", FErrors.size()}})
                         .dump()
                  << "\n}\n";
    }

private:
    bool FJson;
    bool FFirst = true;
    long long FWarnings = 0, FNotes = 0;
    json FErrors = json::array();
};

// Checks what standard input holds; its status (0, 1 or 2). A project has no companion menu file
// to find there, so its outline is checked alone.
int LintStandardInput(TReport& report, TFileArguments::TKind kind, const std::set<std::string>& ignore,
                      const std::string& charset)
{
    const bool project = kind == TFileArguments::TKind::Project;
    std::optional<TLintTree> menu, outline;
    try {
        const std::string bytes = TToolIo::Read("-");
        TMemoryStream load(bytes);
        TMemoryStream values(bytes);
        if (project) {
            TDesignLoadCheck::Outline(load);
            outline = TLintFileReader::ReadProject(values);
        } else {
            TDesignLoadCheck::Menu(load);
            menu = TLintFileReader::ReadMenu(values);
        }
    } catch (const Exception& e) {
        report.Error("-", e);
        return 2;
    }
    if (project)
        std::cerr << "vantrel-tool lint: -: note: a project from standard input is checked without its menu file\n";
    bool warnings = false;
    TDesignChecker::Check(menu ? &*menu : nullptr, outline ? &*outline : nullptr, ignore, charset,
                          [&](const TLintFinding& finding) {
                              warnings = warnings || finding.Severity == TLintSeverity::Warning;
                              report.Finding("-", finding);
                          });
    return warnings ? 1 : 0;
}

// Checks one file; its status (0, 1 or 2).
int LintFile(TReport& report, const std::string& file, TFileArguments::TKind kind, const std::set<std::string>& ignore,
             const std::string& charset)
{
    const bool project = kind == TFileArguments::TKind::Project;
    const std::string companion = project ? TDesignFileNames::FindCompanionMenu(file) : file;
    std::string reading = companion;
    std::optional<TLintTree> menu, outline;
    try {
        // The designer's own load first, in its order: the menu file, then the project file.
        TDesignLoadCheck::Menu(companion);
        if (project) {
            reading = file;
            TDesignLoadCheck::Outline(file);
            TFileStream stream(file, TFileMode::fmOpenRead);
            outline = TLintFileReader::ReadProject(stream);
        }
        reading = companion;
        TFileStream stream(companion, TFileMode::fmOpenRead);
        menu = TLintFileReader::ReadMenu(stream);
    } catch (const Exception& e) {
        report.Error(reading, e);
        return 2;
    }
    bool warnings = false;
    TDesignChecker::Check(menu ? &*menu : nullptr, outline ? &*outline : nullptr, ignore, charset,
                          [&](const TLintFinding& finding) {
                              warnings = warnings || finding.Severity == TLintSeverity::Warning;
                              report.Finding(finding.InOutline ? file : companion, finding);
                          });
    return warnings ? 1 : 0;
}

int Run(const std::vector<std::string>& args)
{
    std::set<std::string> ignore;
    std::string charset;
    const TFileArguments arguments = TFileArguments::Parse(
        "lint", Usage, args, PrintHelp,
        [&ignore, &charset](const std::vector<std::string>& all, std::size_t& i) {
            if (all[i] != "--ignore" && all[i] != "--charset" && all[i] != "--codepage")
                return TFileArguments::TOptionResult::NotMine;
            if (i + 1 >= all.size()) {
                std::cerr << "vantrel-tool lint: " << all[i] << " needs a value\n" << Usage;
                return TFileArguments::TOptionResult::Failed;
            }
            const std::string& value = all[++i];
            if (all[i - 1] != "--ignore") {
                const auto chosen = TToolCodePage::Parse("lint", value);
                if (!chosen)
                    return TFileArguments::TOptionResult::Failed;
                charset = *chosen;
                return TFileArguments::TOptionResult::Taken;
            }
            if (!TDesignChecker::IsRule(value)) {
                std::cerr << "vantrel-tool lint: no rule has the id " << value << " (--help lists them)\n";
                return TFileArguments::TOptionResult::Failed;
            }
            ignore.insert(value);
            return TFileArguments::TOptionResult::Taken;
        },
        true);
    if (arguments.Exit)
        return *arguments.Exit;
    if (std::count(arguments.Files.begin(), arguments.Files.end(), "-") > 1) {
        std::cerr << "vantrel-tool lint: standard input (\"-\") can be read only once\n" << Usage;
        return 2;
    }
    if (charset.empty())
        charset = TToolCodePage::Default();
    const TCodePage page(charset);
    Page = &page;

    TReport report(arguments.Json);
    int status = 0;
    for (std::size_t i = 0; i < arguments.Files.size(); ++i)
        status = std::max(status, TToolIo::IsStandard(arguments.Files[i])
                                      ? LintStandardInput(report, arguments.Kinds[i], ignore, charset)
                                      : LintFile(report, arguments.Files[i], arguments.Kinds[i], ignore, charset));
    report.Finish(static_cast<int>(arguments.Files.size()));
    TToolIo::FlushOutput();
    return status;
}

const TToolCommands::Registration registration(
    "lint", "check menu files (.pum) or projects (.mp) for designs that behave unexpectedly", Run);

} // namespace
