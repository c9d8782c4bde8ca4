/*
 * Switches standard input or output to binary mode on Windows, so bytes pass without line-end
 * translation; elsewhere both do nothing.
 */
#include "tool/TStandardStreams.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

void TStandardStreams::BinaryInput()
{
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
}

void TStandardStreams::BinaryOutput()
{
#ifdef _WIN32
    std::cout.flush();
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}
