// vantrel-tool dump FILE [-o OUT] [--codepage N]: prints a component stream as readable text.
#include "base/Exception.h"
#include "codepage/TCodePage.h"
#include "stream/TMemoryStream.h"
#include "stream/TStreamDumper.h"
#include "tool/TTextFormHelp.h"
#include "tool/TToolCodePage.h"
#include "tool/TToolCommands.h"
#include "tool/TToolIo.h"
#include "tool/TToolText.h"

#include <iostream>

namespace {

const char* const Usage = "usage: vantrel-tool dump FILE [-o OUT] [--codepage N]\n";

// Reads the whole input into memory and dumps it with the chosen code page. It returns 0 when
// done, 1 for a stream that fails to dump, and 2 for a usage error.
int Dump(const std::vector<std::string>& args)
{
    std::string input;
    std::string output = "-";
    std::string charset;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << Usage
                      << "Prints the component stream in FILE as text (FILE \"-\": standard input;\n"
                         "OUT defaults to standard output, \"-\"). The first line names the code page\n"
                         "that string values are decoded in, \"# codepage N\": --codepage N, or else the\n"
                         "designer's code page on this machine (the locale's; on Windows the system's\n"
                         "ANSI code page). Bytes the code page cannot decode are written as \\xHH.\n"
                         "Exit status: 0 done; 1 a malformed stream (reported with its byte offset);\n"
                         "2 wrong usage, or a file that cannot be read or written.\n\n"
                      << TTextFormHelp::Text();
            return 0;
        }
        // An option needs a following value. If "-o" or "--codepage" comes last, the else branch
        // reports it as an unknown option or missing value. A repeated option keeps its last
        // value.
        if ((a == "-o" || a == "--codepage") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (a == "-o") {
                output = value;
            } else if (const auto chosen = TToolCodePage::Parse("dump", value)) {
                charset = *chosen;
            } else {
                // Returns 2 with no message printed here.
                return 2;
            }
        } else if (input.empty() && (a == "-" || (!a.empty() && a[0] != '-'))) {
            input = a;
        } else {
            // A lone "-" has size 1, so a second "-" is reported as an unexpected argument, not as
            // an option.
            std::cerr << "vantrel-tool dump: " << (a.size() > 1 && a[0] == '-' ? "unknown option or missing value: " : "unexpected argument: ")
                      << a << "\n" << Usage;
            return 2;
        }
    }
    if (input.empty()) {
        std::cerr << Usage;
        return 2;
    }
    if (charset.empty())
        charset = TToolCodePage::Default();
    const TCodePage page(charset);
    // The read is outside the try, so an Exception from reading is not reported here with status
    // 1.
    TMemoryStream stream(TToolIo::Read(input));
    std::string text;
    try {
        // text is assigned only when the whole dump succeeds, so a malformed stream writes nothing
        // to OUT.
        text = TToolCodePage::Line(charset) + TStreamDumper::Dump(stream, &page);
    } catch (const Exception& e) {
        std::cerr << "vantrel-tool dump: " << TToolText::FileNameText(input) << ": " << e.ClassName() << ": "
                  << e.what() << "\n";
        return 1;
    }
    // Output starts only after the full text is built.
    if (TToolIo::IsStandard(output))
        std::cout << text; // text: on Windows with the system's line ends
    else
        TToolIo::Write("dump", output, text);
    return 0;
}

// Registers the command under "dump" during static initialization.
const TToolCommands::Registration registration("dump", "print a component stream (.pum, .mp) as text", Dump);

} // namespace
