// vantrel-tool: the command-line companion of the designer (inspect, build and check files).
#include "base/EFCreateError.h"
#include "base/EFOpenError.h"
#include "base/EWriteError.h"
#include "base/Exception.h"
#include "platform/TCommandLine.h"
#include "platform/TFileSizeSignal.h"
#include "platform/THelperProgram.h"
#include "platform/TStandardStreams.h"
#include "tool/TToolCommands.h"
#include "tool/TToolIo.h"

#include <exception>
#include <iostream>

namespace {

void PrintUsage(std::ostream& out)
{
    out << "usage: vantrel-tool COMMAND [ARGS...]\n"
           "       vantrel-tool COMMAND --help    (or: vantrel-tool help COMMAND)\n"
           "       vantrel-tool --version\n\ncommands:\n";
    for (const auto& [name, command] : TToolCommands::All())
        out << "  " << name << std::string(name.size() < 10 ? 10 - name.size() : 1, ' ') << command.Summary << "\n";
    out << "\nA FILE or OUT of \"-\" is standard input or output; \"--option=value\" is \"--option value\".\n"
           "Exit status: 0 success; 1 a negative verdict (the file does not load, the design check\n"
           "warns, the input is malformed); 2 wrong usage, or a file that cannot be opened, read or\n"
           "written.\n";
#if defined(_WIN32) && defined(VANTREL_RENDER_HELPER)
    if (!THelperProgram::Exists(THelperProgram::Beside(VANTREL_RENDER_HELPER)))
        out << "This Windows build has no render helper: render needs the Linux build.\n";
#endif
}

// A file that cannot be opened, read or written, as against a file whose content is wrong.
bool IsFileFailure(const Exception& e)
{
    return dynamic_cast<const EFOpenError*>(&e) || dynamic_cast<const EFCreateError*>(&e)
        || dynamic_cast<const EWriteError*>(&e);
}

} // namespace

int main(int argc, char** argv)
{
    // A file-size limit makes a write fail as a write ("File too large") instead of ending the tool.
    TFileSizeSignal::Ignore();
    TStandardStreams::UseConsoleText();
    if (argc < 2) {
        PrintUsage(std::cerr);
        return 2;
    }
    // UTF-8 on every system, so that any file name reaches the file layer unchanged.
    auto arguments = TCommandLine::Arguments(argc, argv); // those after the program's name
    std::string name = arguments.front();
    arguments.erase(arguments.begin());
    const bool version = name == "--version" || name == "version";
    if (version || name == "--help" || name == "-h" || (name == "help" && arguments.empty())) {
        if (version)
            std::cout << "vantrel-tool " << VANTREL_VERSION << "\n";
        else
            PrintUsage(std::cout);
        try {
            TToolIo::FlushOutput();
        } catch (const Exception& e) {
            std::cerr << "vantrel-tool: " << e.ClassName() << ": " << e.what() << "\n";
            return 2;
        }
        return 0;
    }
    if (name == "help") {
        name = arguments.front();
        arguments = {"--help"};
    }
    const auto found = TToolCommands::All().find(name);
    if (found == TToolCommands::All().end()) {
        std::cerr << "vantrel-tool: unknown command '" << name << "'\n";
        PrintUsage(std::cerr);
        return 2;
    }
    // "--option=value" is "--option value" for every command.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string a = arguments[i];
        const std::size_t equals = a.find('=');
        if (a.size() > 2 && a.compare(0, 2, "--") == 0 && equals != std::string::npos && equals > 2) {
            arguments[i] = a.substr(0, equals);
            arguments.insert(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, a.substr(equals + 1));
            ++i;
        }
    }
    try {
        const int status = found->second.Run(arguments);
        TToolIo::FlushOutput();
        return status;
    } catch (const Exception& e) {
        std::cout.clear();
        std::cerr << "vantrel-tool " << name << ": " << e.ClassName() << ": " << e.what() << "\n";
        return IsFileFailure(e) ? 2 : 1;
    } catch (const std::exception& e) {
        std::cerr << "vantrel-tool " << name << ": " << e.what() << "\n";
        return 1;
    }
}
