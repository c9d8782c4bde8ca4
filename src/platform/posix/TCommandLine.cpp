/*
 * Returns argv without the program name; an argc of 0 or 1 gives none.
 */
#include "platform/TCommandLine.h"

std::vector<std::string> TCommandLine::Arguments(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}
