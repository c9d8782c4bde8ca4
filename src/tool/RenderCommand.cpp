// vantrel-tool render FILE.pum -o OUT.png
// Drawing needs Qt, which the tool does without so that its other commands start at once: the
// render helper beside the tool's executable (vantrel-render, built with the designer) draws the
// image. The helper gets the command's arguments and the tool's standard streams, and its exit
// status is the tool's. Without the helper (a build without Qt, or a copy of the tool alone) the
// command fails with EFOpenError naming the helper it looked for.
#include "base/EFOpenError.h"
#include "platform/THelperProgram.h"
#include "tool/TToolCommands.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

int Run(const std::vector<std::string>& args)
{
    const std::string helper = THelperProgram::Beside(VANTREL_RENDER_HELPER);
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
