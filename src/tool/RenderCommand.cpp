// vantrel-tool render FILE.pum -o OUT.png
// Drawing needs Qt, which the tool does without so that its other commands start at once: the
// render helper beside the tool's executable (vantrel-render, built with the designer) draws the
// image. The helper gets the command's arguments and the tool's standard streams, and its exit
// status is the tool's. Without the helper (a build without Qt, or a copy of the tool alone) the
// command fails with EFOpenError naming the helper it looked for.
#include "base/EFOpenError.h"
#include "platform/THelperProgram.h"
#include "tool/TToolCommands.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

int Run(const std::vector<std::string>& args)
{
    const std::string helper = THelperProgram::Beside(VANTREL_RENDER_HELPER);
    const bool help = std::find(args.begin(), args.end(), "--help") != args.end()
        || std::find(args.begin(), args.end(), "-h") != args.end();
    if (help && !THelperProgram::Exists(helper)) {
        std::cout << "usage: vantrel-tool render FILE.pum -o OUT.png [--codepage N]\n"
                     "Draws a menu file's popup menu into a PNG image. Drawing needs the render helper\n"
                     "program \"" << helper << "\", which is built with the designer on Linux: this build\n"
                     "has none, so render needs the Linux build.\n"
                     "Exit status: 0 drawn; 1 the file does not load or has no visible items; 2 wrong\n"
                     "usage, a file that cannot be opened, read or written, or no render helper.\n";
        return 0;
    }
    if (!THelperProgram::Exists(helper))
        throw EFOpenError("render is not available: its helper program \"" + helper
            + "\" is missing (it is built and installed with the designer, which needs Qt)");
    std::vector<std::string> forwarded { "render" };
    forwarded.insert(forwarded.end(), args.begin(), args.end());
    std::cout.flush();
    return THelperProgram::Run(helper, forwarded);
}

const TToolCommands::Registration registration("render", "draw a menu file's popup menu to a PNG image", Run);

} // namespace
