#include "tool/TFileArguments.h"

#include <iostream>

TFileArguments TFileArguments::Parse(const std::string& command, const std::string& usage,
                                     const std::vector<std::string>& args, const std::function<void()>& help,
                                     const TOption& option)
{
    TFileArguments result;
    const auto fail = [&](const std::string& message) {
        std::cerr << "vantrel-tool " << command << ": " << message << "\n" << usage;
        result.Exit = 2;
        return result;
    };
    std::optional<std::string> file;
    std::optional<TKind> kind;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            help();
            result.Exit = 0;
            return result;
        }
        if (a == "--json") {
            result.Json = true;
        } else if (a == "--menu" || a == "--project") {
            const TKind chosen = a == "--menu" ? TKind::Menu : TKind::Project;
            if (kind && *kind != chosen)
                return fail("--menu and --project exclude each other");
            kind = chosen;
        } else if (!a.empty() && a[0] == '-') {
            switch (option(args, i)) {
            case TOptionResult::Taken:
                break;
            case TOptionResult::Failed:
                result.Exit = 2;
                return result;
            case TOptionResult::NotMine:
                return fail("unknown option " + a);
            }
        } else if (file) {
            return fail("only one file can be checked");
        } else {
            file = a;
        }
    }
    if (!file) {
        std::cerr << usage;
        result.Exit = 2;
        return result;
    }
    if (!kind) {
        kind = TDesignFileNames::KindOf(*file);
        if (*kind == TKind::Unknown)
            return fail("cannot tell the kind of " + *file + " by its extension; give --menu or --project");
    }
    result.File = *file;
    result.Kind = *kind;
    return result;
}
