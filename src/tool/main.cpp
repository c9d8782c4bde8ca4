// vantrel-tool: the command-line companion of the designer (inspect, build and check files).
#include "base/Exception.h"
#include "platform/TCommandLine.h"
#include "platform/TFileSizeSignal.h"
#include "tool/TToolCommands.h"

#include <exception>
#include <iostream>

static void PrintUsage(std::ostream& out)
{
    out << "usage: vantrel-tool COMMAND [ARGS...]\n"
           "       vantrel-tool COMMAND --help\n\ncommands:\n";
    for (const auto& [name, command] : TToolCommands::All())
        out << "  " << name << std::string(name.size() < 10 ? 10 - name.size() : 1, ' ') << command.Summary << "\n";
}

int main(int argc, char** argv)
{
    // A file-size limit makes a write fail as a write ("File too large") instead of ending the tool.
    TFileSizeSignal::Ignore();
    if (argc < 2) {
        PrintUsage(std::cerr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(std::cout);
        return 0;
    }
    const auto found = TToolCommands::All().find(name);
    if (found == TToolCommands::All().end()) {
        std::cerr << "vantrel-tool: unknown command '" << name << "'\n";
        PrintUsage(std::cerr);
        return 2;
    }
    try {
        // UTF-8 on every system, so that any file name reaches the file layer unchanged.
        auto arguments = TCommandLine::Arguments(argc, argv);
        arguments.erase(arguments.begin());
        return found->second.Run(arguments);
    } catch (const Exception& e) {
        std::cerr << e.ClassName() << ": " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }
}
