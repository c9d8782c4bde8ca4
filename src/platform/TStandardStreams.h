#pragma once
// Standard input and output as byte streams. Windows' C runtime opens them in text mode, which
// turns "\n" into "\r\n" on output and stops input at a Ctrl-Z byte: a command that reads or
// writes a component stream through "-" switches them to binary first. Elsewhere nothing changes.
class TStandardStreams {
public:
    static void BinaryInput();
    static void BinaryOutput();
};
