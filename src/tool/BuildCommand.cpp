// vantrel-tool build TEXTFILE -o OUT [--codepage N]: turns the text form back into a component
// stream.
#include "base/Exception.h"
#include "codepage/TCodePage.h"
#include "stream/TMemoryStream.h"
#include "stream/TStreamBuilder.h"
#include "tool/TTextFormHelp.h"
#include "tool/TToolCodePage.h"
#include "tool/TToolCommands.h"
#include "tool/TToolIo.h"
#include "tool/TToolText.h"

#include <iostream>

namespace {

const char* const Usage = "usage: vantrel-tool build TEXTFILE -o OUT [--codepage N]\n";

// Returns 0 on success, 1 when the text cannot be built, and 2 for usage errors.
int Build(const std::vector<std::string>& args)
{
    std::string input;
    std::string output;
    std::string charset;
    // A later -o or --codepage replaces an earlier one.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << Usage
                      << "Writes the component stream that the text in TEXTFILE describes to OUT\n"
                         "(\"-\" for standard input / output). The UTF-8 text of string values is\n"
                         "encoded into a code page: --codepage N, else the one that the text's first line\n"
                         "\"# codepage N\" names (dump writes it), else the designer's code page on this\n"
                         "machine. A character the code page cannot hold is an error with its line;\n"
                         "\\xHH writes a byte as it is; a UTF-8 byte order mark is skipped. OUT is left\n"
                         "untouched after an error, and so it is when OUT cannot be written (it is\n"
                         "replaced only by a complete copy).\n"
                         "Exit status: 0 done; 1 an error in the text (reported with its line); 2 wrong\n"
                         "usage, or a file that cannot be read or written.\n\n"
                      << TTextFormHelp::Text();
            return 0;
        }
        // -o or --codepage without a value fails this test and ends in the usage error below.
        if ((a == "-o" || a == "--codepage") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (a == "-o") {
                output = value;
            } else if (const auto chosen = TToolCodePage::Parse("build", value)) {
                charset = *chosen;
            } else {
                // TToolCodePage::Parse returned no value for the code page argument, so the
                // command stops with status 2.
                return 2;
            }
        } else if (input.empty() && (a == "-" || (!a.empty() && a[0] != '-'))) {
            // The first argument that is "-" or does not start with '-' is the input; any later
            // one is unexpected.
            input = a;
        } else {
            // An argument longer than one character that starts with '-' counts as an option;
            // anything else is reported as an unexpected argument.
            std::cerr << "vantrel-tool build: " << (a.size() > 1 && a[0] == '-' ? "unknown option or missing value: " : "unexpected argument: ")
                      << a << "\n" << Usage;
            return 2;
        }
    }
    if (input.empty() || output.empty()) {
        std::cerr << Usage;
        return 2;
    }
    // Read outside the try, so a read failure is not handled as an error in the text.
    std::string text = TToolIo::Read(input);
    // A UTF-8 byte order mark, as Windows editors write one, is no part of the text.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    // The stream is built in memory, so OUT is written only after the whole build succeeds.
    TMemoryStream bytes;
    try {
        // TakeLine is called even when --codepage was given; the argument takes precedence over
        // the named line, and the named line over the default.
        const auto named = TToolCodePage::TakeLine(text);
        if (charset.empty())
            charset = named.value_or(TToolCodePage::Default());
        // Built inside the try, so an Exception from the code page is reported with the file name
        // and status 1, like a text error.
        const TCodePage page(charset);
        TStreamBuilder::Build(text, bytes, &page);
    } catch (const Exception& e) {
        std::cerr << "vantrel-tool build: " << TToolText::FileNameText(input) << ": " << e.ClassName() << ": "
                  << e.what() << "\n";
        return 1;
    }
    TToolIo::Write("build", output, std::string_view(reinterpret_cast<const char*>(bytes.Memory()),
                                                     static_cast<std::size_t>(bytes.Size())));
    return 0;
}

// Built during static initialisation, which registers "build" with Build.
const TToolCommands::Registration registration("build", "turn the text form of a component stream back into a stream", Build);

} // namespace
