#include "platform/TStandardStreams.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>

void TStandardStreams::BinaryInput()
{
    _setmode(_fileno(stdin), _O_BINARY);
}

void TStandardStreams::BinaryOutput()
{
    // What was written in text mode goes out first, translated as it was meant.
    std::cout.flush();
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}
