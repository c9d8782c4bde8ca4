/*
 * Parses the arguments shared by the commands that read menu or project files. The shared flags
 * are handled here, other arguments starting with "-" go to the command's callback, and plain
 * arguments are collected as files. Once the whole list is read, each file gets a kind from --menu
 * or --project, or else from its extension. Exit is set whenever the command must stop.
 */
#include "tool/TFileArguments.h"

#include <iostream>

TFileArguments TFileArguments::Parse(const std::string& command, const std::string& usage,
                                     const std::vector<std::string>& args, const std::function<void()>& help,
                                     const TOption& option, bool severalFiles)
{
    TFileArguments result;
    // Prints the message followed by the usage line, then returns result with Exit 2. Callers
    // write "return fail(...)".
    const auto fail = [&](const std::string& message) {
        std::cerr << "vantrel-tool " << command << ": " << message << "\n" << usage;
        result.Exit = 2;
        return result;
    };
    std::vector<std::string> files;
    std::optional<TKind> kind;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help wins over any later argument, because parsing stops here.
        if (a == "--help" || a == "-h") {
            help();
            result.Exit = 0;
            return result;
        }
        if (a == "--json") {
            result.Json = true;
        } else if (a == "--menu" || a == "--project") {
            const TKind chosen = a == "--menu" ? TKind::Menu : TKind::Project;
            // Repeating the same flag is allowed; only mixing the two fails.
            if (kind && *kind != chosen)
                return fail("--menu and --project exclude each other");
            kind = chosen;
        } else if (a.size() > 1 && a[0] == '-') {
            switch (option(args, i)) {
            case TOptionResult::Taken:
                break;
            // The callback has already printed why, so only Exit is set.
            case TOptionResult::Failed:
                result.Exit = 2;
                return result;
            case TOptionResult::NotMine:
                return fail("unknown option " + a);
            }
        } else if (!files.empty() && !severalFiles) {
            return fail("only one file can be checked");
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::cerr << usage;
        result.Exit = 2;
        return result;
    }
    for (const std::string& file : files) {
        // An explicit kind applies to every file, so "a.pum" with --project is read as a project.
        TKind fileKind = kind.value_or(TDesignFileNames::KindOf(file));
        if (fileKind == TKind::Unknown && file == "-")
            return fail("standard input (\"-\") needs --menu or --project");
        if (fileKind == TKind::Unknown)
            return fail("cannot tell the kind of " + file + " by its extension; give --menu or --project");
        result.Files.push_back(file);
        result.Kinds.push_back(fileKind);
    }
    // Files is non-empty here, so front() is valid.
    result.File = result.Files.front();
    result.Kind = result.Kinds.front();
    return result;
}
