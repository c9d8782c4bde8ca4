// vantrel-tool lint FILE... [--menu | --project] [--json] [--charset CPnnnn] [--ignore ID]...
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
// files are 8-bit bytes, each byte 0x80-0xFF shown as the code point of the same value; file names
// are shown as TToolText::FileNameText gives them. Exit status: the worst of the files: 0 without
// warnings (notes alone leave it 0), 1 with warnings, 2 when a file cannot be read or loaded or
// the arguments are wrong.
#include "base/Exception.h"
#include "lint/TDesignChecker.h"
#include "lint/TDesignLoadCheck.h"
#include "lint/TLintFileReader.h"
#include "stream/TDesignFileNames.h"
#include "stream/TFileStream.h"
#include "tool/TFileArguments.h"
#include "tool/TToolCommands.h"
#include "tool/TToolText.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const Usage =
    "usage: vantrel-tool lint FILE... [--menu | --project] [--json] [--charset CPnnnn] [--ignore ID]...\n";
const char* const ToolVersion = "0.1";

using json = nlohmann::ordered_json;

void PrintHelp()
{
    std::cout << Usage
              << "Checks menu files (.pum), or project files (.mp) with their companion menu files, for\n"
                 "designs that look right in the editor but behave wrongly. The kind follows each\n"
                 "file's extension unless --menu or --project names it. A file the designer cannot\n"
                 "load is an error. Prints \"FILE: warning: PATH: message [id]\" a line in menu order\n"
                 "(notes as \"note\"; --json: one JSON document, written as it goes). --charset names\n"
                 "the menu's code page for accelerator letters (default CP1252). --ignore ID leaves a\n"
                 "rule out.\n"
                 "Exit status: the worst of the files: 0 no warnings (notes alone give 0), 1 warnings,\n"
                 "2 a file cannot be read or loaded.\n\n"
                 "rules:\n";
    for (const TDesignChecker::TRule& rule : TDesignChecker::Rules())
        std::cout << "  " << rule.Id << std::string(20 - std::string(rule.Id).size(), ' ') << rule.Summary << "\n";
}

std::string Text(const std::string& bytes) { return TToolText::Latin1ToUtf8(bytes); }

// A UTF-8 text as a JSON string.
std::string Quoted(const std::string& text) { return json(text).dump(-1, ' ', false, json::error_handler_t::replace); }

// Writes the findings of every file, as text lines or as the parts of one JSON document.
class TReport {
public:
    explicit TReport(bool asJson) : FJson(asJson)
    {
        if (FJson)
            std::cout << "{\n  \"tool\": \"vantrel-tool lint\",\n  \"version\": " << json(ToolVersion).dump()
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
            out += Quoted(Text(finding.Captions[i]));
            out += ",\"index\":";
            out += std::to_string(finding.Place[i]);
            out += '}';
        }
        out += "],\"severity\":";
        out += Quoted(TLintFinding::SeverityName(finding.Severity));
        out += ",\"id\":";
        out += Quoted(finding.Id);
        out += ",\"message\":";
        out += Quoted(Text(finding.Message));
        out += '}';
        std::cout << out;
        FFirst = false;
    }

    void Error(const std::string& file, const Exception& e)
    {
        std::cerr << "vantrel-tool lint: " << TToolText::FileNameText(file) << ": " << e.ClassName() << ": "
                  << e.what() << "\n";
        FErrors.push_back({{"file", TToolText::FileNameText(file)},
                           {"class", e.ClassName()},
                           {"message", Text(e.what())}});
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
    std::string charset = TDesignChecker::DefaultCharset;
    const TFileArguments arguments = TFileArguments::Parse(
        "lint", Usage, args, PrintHelp,
        [&ignore, &charset](const std::vector<std::string>& all, std::size_t& i) {
            if (all[i] != "--ignore" && all[i] != "--charset")
                return TFileArguments::TOptionResult::NotMine;
            if (i + 1 >= all.size()) {
                std::cerr << "vantrel-tool lint: " << all[i] << " needs a value\n" << Usage;
                return TFileArguments::TOptionResult::Failed;
            }
            const std::string& value = all[++i];
            if (all[i - 1] == "--charset") {
                try {
                    TDesignChecker::Check(nullptr, nullptr, {}, value);
                } catch (const Exception& e) {
                    std::cerr << "vantrel-tool lint: " << e.what() << "\n";
                    return TFileArguments::TOptionResult::Failed;
                }
                charset = value;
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

    TReport report(arguments.Json);
    int status = 0;
    for (std::size_t i = 0; i < arguments.Files.size(); ++i)
        status = std::max(status, LintFile(report, arguments.Files[i], arguments.Kinds[i], ignore, charset));
    report.Finish(static_cast<int>(arguments.Files.size()));
    std::cout.flush();
    if (!std::cout)
        return 2;
    return status;
}

const TToolCommands::Registration registration(
    "lint", "check menu files (.pum) or projects (.mp) for designs that behave unexpectedly", Run);

} // namespace
