#pragma once
// Standard input and output as byte streams. Windows' C runtime opens them in text mode, which
// turns "\n" into "\r\n" on output and stops input at a Ctrl-Z byte: a command that reads or
// writes a component stream through "-" switches them to binary first. Elsewhere nothing changes.
//
// UseConsoleText makes standard output and error, where they are a Windows console, write their
// UTF-8 text through the wide-character console API, so that any character shows as itself
// whatever the console's code page; to a pipe or a file the UTF-8 bytes go unchanged. Elsewhere
// it does nothing.
class TStandardStreams {
public:
    static void UseConsoleText();
    static void BinaryInput();
    static void BinaryOutput();
};
