// vantrel-tool dump FILE [-o OUT]: prints a component stream as readable text.
#include "base/Exception.h"
#include "platform/TStandardStreams.h"
#include "stream/TFileStream.h"
#include "stream/TMemoryStream.h"
#include "stream/TSafeFileStream.h"
#include "stream/TStreamDumper.h"
#include "tool/TTextFormHelp.h"
#include "tool/TToolCommands.h"

#include <cstdint>
#include <iostream>
#include <iterator>
#include <memory>

namespace {

int Dump(const std::vector<std::string>& args)
{
    std::string input;
    std::string output = "-";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << "usage: vantrel-tool dump FILE [-o OUT]\n"
                         "Prints the component stream in FILE as text (FILE \"-\": standard input;\n"
                         "OUT defaults to standard output). A malformed stream is reported with\n"
                         "its byte offset and exit status 1.\n\n"
                      << TTextFormHelp::Text();
            return 0;
        }
        if (args[i] == "-o" && i + 1 < args.size())
            output = args[++i];
        else if (input.empty() && (args[i] == "-" || args[i][0] != '-'))
            input = args[i];
        else {
            std::cerr << "usage: vantrel-tool dump FILE [-o OUT]\n";
            return 2;
        }
    }
    if (input.empty()) {
        std::cerr << "usage: vantrel-tool dump FILE [-o OUT]\n";
        return 2;
    }
    std::string text;
    try {
        std::unique_ptr<TStream> stream;
        if (input == "-") {
            TStandardStreams::BinaryInput();
            stream = std::make_unique<TMemoryStream>(
                std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()));
        } else {
            stream = std::make_unique<TFileStream>(input, TFileMode::fmOpenRead);
        }
        text = TStreamDumper::Dump(*stream);
    } catch (const Exception& e) {
        std::cerr << "vantrel-tool dump: " << input << ": " << e.ClassName() << ": " << e.what() << "\n";
        return 1;
    }
    if (output == "-") {
        std::cout << text;
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    try {
        const auto* first = reinterpret_cast<const std::uint8_t*>(text.data());
        for (const std::string& note : TSafeFileStream::Save(output, {first, text.size()}))
            std::cerr << "vantrel-tool dump: " << note << "\n";
    } catch (const Exception& e) {
        std::cerr << "vantrel-tool dump: " << e.ClassName() << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

const TToolCommands::Registration registration("dump", "print a component stream (.pum, .mp) as text", Dump);

} // namespace
