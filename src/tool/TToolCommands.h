#pragma once
// The commands of vantrel-tool. Each command's source file registers it with a static
// TToolCommands::Registration, so adding a command touches no other file.
#include <functional>
#include <map>
#include <string>
#include <vector>

class TToolCommands {
public:
    // Runs the command with the arguments that follow its name; returns the exit status.
    using Handler = std::function<int(const std::vector<std::string>& args)>;
    struct Command {
        std::string Summary;  // one line for --help
        Handler Run;
    };

    static std::map<std::string, Command>& All();

    struct Registration {
        Registration(const std::string& name, const std::string& summary, Handler run);
    };
};
