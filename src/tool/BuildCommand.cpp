// vantrel-tool build TEXTFILE -o OUT: turns the text form back into a component stream.
#include "base/Exception.h"
#include "platform/TStandardStreams.h"
#include "stream/TFileStream.h"
#include "stream/TMemoryStream.h"
#include "stream/TSafeFileStream.h"
#include "stream/TStreamBuilder.h"
#include "tool/TTextFormHelp.h"
#include "tool/TToolCommands.h"

#include <iostream>
#include <iterator>

namespace {

const char* Usage = "usage: vantrel-tool build TEXTFILE -o OUT\n";

int Build(const std::vector<std::string>& args)
{
    std::string input;
    std::string output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << Usage
                      << "Writes the component stream that the text in TEXTFILE describes to OUT\n"
                         "(\"-\" for standard input / output). A syntax error is reported with its\n"
                         "line and exit status 1; OUT is then left untouched, and so it is when\n"
                         "OUT cannot be written (it is replaced only by a complete copy).\n\n"
                      << TTextFormHelp::Text();
            return 0;
        }
        if (args[i] == "-o" && i + 1 < args.size())
            output = args[++i];
        else if (input.empty() && (args[i] == "-" || args[i][0] != '-'))
            input = args[i];
        else {
            std::cerr << Usage;
            return 2;
        }
    }
    if (input.empty() || output.empty()) {
        std::cerr << Usage;
        return 2;
    }
    std::string text;
    if (input == "-") {
        TStandardStreams::BinaryInput(); // the same bytes as from a file: line ends as written
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        try {
            TFileStream in(input, TFileMode::fmOpenRead);
            text.resize(static_cast<std::size_t>(in.Size()));
            in.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
        } catch (const Exception&) {
            std::cerr << "vantrel-tool build: cannot open " << input << "\n";
            return 1;
        }
    }
    TMemoryStream bytes;
    try {
        TStreamBuilder::Build(text, bytes);
        if (output == "-") {
            TStandardStreams::BinaryOutput();
            std::cout.write(reinterpret_cast<const char*>(bytes.Memory()), bytes.Size());
            std::cout.flush();
            return std::cout ? 0 : 1;
        }
        for (const std::string& note : TSafeFileStream::Save(output, bytes.Bytes()))
            std::cerr << "vantrel-tool build: " << note << "\n";
    } catch (const Exception& e) {
        std::cerr << "vantrel-tool build: " << input << ": " << e.ClassName() << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

const TToolCommands::Registration registration("build", "turn the text form of a component stream back into a stream", Build);

} // namespace
