#pragma once
// Standard input and output as byte streams. Windows' C runtime opens them in text mode, which
// turns "\n" into "\r\n" on output and stops input at a Ctrl-Z byte: a command that reads or
// writes a component stream through "-" switches them to binary first. Elsewhere nothing changes.
//
// UseConsoleText makes standard output and error, where they are a Windows console, write their
// UTF-8 text through the wide-character console API, so that any character shows as itself
// whatever the console's code page; to a pipe or a file the UTF-8 bytes go unchanged. Elsewhere
// it does nothing.
//
// AttachParentConsole is for a program of the Windows GUI subsystem, which starts without a
// console: standard output and error go to the console of the program that started it, unless
// they were redirected to a file or a pipe, which they keep. It returns whether standard output
// now leads anywhere (false when the program was started from Explorer or a shortcut: the caller
// then shows its text in a window). Elsewhere standard output is always there: true.
class TStandardStreams {
public:
    static bool AttachParentConsole();
    static void UseConsoleText();
    static void BinaryInput();
    static void BinaryOutput();
};
