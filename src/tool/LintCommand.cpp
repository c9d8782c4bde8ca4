// vantrel-tool lint FILE [--menu | --project] [--json] [--ignore ID]...
// Checks a menu file, or a project file together with its companion menu file when that exists
// (the project's name with its last two characters replaced by "pum", as Load project finds it),
// for designs that look right in the editor but behave wrongly. The files are judged as stored,
// by their values (see TLintFileReader). Prints one finding a line, "PATH: severity: message
// [id]", in menu order, or with --json one document {"file", "findings": [{"id", "severity",
// "path": [...], "message"}]}; texts are 8-bit bytes, each byte 0x80-0xFF shown as the code point
// of the same value. Exit status: 0 without warnings (notes alone leave it 0), 1 with warnings,
// 2 when a file cannot be read or the arguments are wrong.
#include "base/Exception.h"
#include "lint/TDesignChecker.h"
#include "lint/TLintFileReader.h"
#include "stream/TDesignFileNames.h"
#include "stream/TFileStream.h"
#include "tool/TFileArguments.h"
#include "tool/TToolCommands.h"
#include "tool/TToolText.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const Usage = "usage: vantrel-tool lint FILE [--menu | --project] [--json] [--ignore ID]...\n";

using json = nlohmann::ordered_json;

void PrintHelp()
{
    std::cout << Usage
              << "Checks a menu file (.pum), or a project file (.mp) with its companion menu file, for\n"
                 "designs that look right in the editor but behave wrongly. The kind follows the\n"
                 "extension unless --menu or --project names it. Prints \"PATH: severity: message [id]\"\n"
                 "a line in menu order (--json: one JSON document). --ignore ID leaves a rule out.\n"
                 "Exit status: 0 no warnings (notes alone give 0), 1 warnings, 2 a file cannot be read.\n\n"
                 "rules:\n";
    for (const TDesignChecker::TRule& rule : TDesignChecker::Rules())
        std::cout << "  " << rule.Id << std::string(20 - std::string(rule.Id).size(), ' ') << rule.Summary << "\n";
}

int Run(const std::vector<std::string>& args)
{
    std::set<std::string> ignore;
    const TFileArguments arguments = TFileArguments::Parse(
        "lint", Usage, args, PrintHelp, [&ignore](const std::vector<std::string>& all, std::size_t& i) {
            if (all[i] != "--ignore")
                return TFileArguments::TOptionResult::NotMine;
            if (i + 1 >= all.size()) {
                std::cerr << "vantrel-tool lint: --ignore needs a rule id\n" << Usage;
                return TFileArguments::TOptionResult::Failed;
            }
            const std::string& id = all[++i];
            if (!TDesignChecker::IsRule(id)) {
                std::cerr << "vantrel-tool lint: no rule has the id " << id << " (--help lists them)\n";
                return TFileArguments::TOptionResult::Failed;
            }
            ignore.insert(id);
            return TFileArguments::TOptionResult::Taken;
        });
    if (arguments.Exit)
        return *arguments.Exit;
    const std::string& file = arguments.File;
    const bool asJson = arguments.Json;

    std::optional<TLintTree> menu, outline;
    std::string reading = file;
    try {
        if (arguments.Kind == TFileArguments::TKind::Menu) {
            TFileStream stream(file, TFileMode::fmOpenRead);
            menu = TLintFileReader::ReadMenu(stream);
        } else {
            {
                TFileStream stream(file, TFileMode::fmOpenRead);
                outline = TLintFileReader::ReadProject(stream);
            }
            reading = TDesignFileNames::CompanionMenu(file);
            std::error_code error;
            if (std::filesystem::is_regular_file(reading, error)) {
                TFileStream stream(reading, TFileMode::fmOpenRead);
                menu = TLintFileReader::ReadMenu(stream);
            }
        }
    } catch (const Exception& e) {
        std::cerr << "vantrel-tool lint: " << reading << ": " << e.ClassName() << ": " << e.what() << "\n";
        return 2;
    }

    const std::vector<TLintFinding> findings =
        TDesignChecker::Check(menu ? &*menu : nullptr, outline ? &*outline : nullptr, ignore);
    bool warnings = false;
    for (const TLintFinding& finding : findings)
        warnings = warnings || finding.Severity == TLintSeverity::Warning;

    if (asJson) {
        json list = json::array();
        for (const TLintFinding& finding : findings) {
            json path = json::array();
            for (const std::string& segment : finding.Path)
                path.push_back(TToolText::Latin1ToUtf8(segment));
            list.push_back({{"id", finding.Id},
                            {"severity", TLintFinding::SeverityName(finding.Severity)},
                            {"path", std::move(path)},
                            {"message", TToolText::Latin1ToUtf8(finding.Message)}});
        }
        const json out = {{"file", TToolText::FileNameText(file)}, {"findings", std::move(list)}};
        std::cout << out.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    } else {
        for (const TLintFinding& finding : findings)
            std::cout << TToolText::Latin1ToUtf8(finding.Line()) << "\n";
    }
    std::cout.flush();
    if (!std::cout)
        return 2;
    return warnings ? 1 : 0;
}

const TToolCommands::Registration registration(
    "lint", "check a menu file (.pum) or project (.mp) for designs that behave unexpectedly", Run);

} // namespace
