#pragma once
// The arguments that the commands reading one menu or project file share: the FILE, --menu or
// --project (without either, the extension .pum or .mp decides, in any letter case; standard
// input, "-", needs one of them), --json, and --help. A command adds options of its own through a callback; one that takes several files says
// so, and every file gets its kind.
#include "stream/TDesignFileNames.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TFileArguments {
public:
    using TKind = TDesignFileNames::TKind;
    enum class TOptionResult { NotMine, Taken, Failed };
    // Looks at args[i], an argument starting with "-" that is none of the shared options: takes
    // it (a value after it by advancing i), leaves it (an unknown option), or fails after
    // printing why.
    using TOption = std::function<TOptionResult(const std::vector<std::string>& args, std::size_t& i)>;

    // command names the command in messages ("check"); usage is its usage line; help prints its
    // help text for --help or -h.
    static TFileArguments Parse(const std::string& command, const std::string& usage,
                                const std::vector<std::string>& args, const std::function<void()>& help,
                                const TOption& option, bool severalFiles = false);

    // Set when the arguments end the command: 0 after the help, 2 after a usage error (printed
    // to standard error with the usage line).
    std::optional<int> Exit;
    std::string File;              // the first file
    TKind Kind = TKind::Menu;      // its kind
    std::vector<std::string> Files; // every file, in the order given
    std::vector<TKind> Kinds;       // the kind of each
    bool Json = false;
};
