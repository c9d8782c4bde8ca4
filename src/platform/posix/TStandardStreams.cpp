#include "platform/TStandardStreams.h"

// POSIX streams carry bytes as they are.
void TStandardStreams::BinaryInput() {}

void TStandardStreams::BinaryOutput() {}

bool TStandardStreams::AttachParentConsole()
{
    return true;
}

void TStandardStreams::UseConsoleText()
{
}
