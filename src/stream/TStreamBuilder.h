#pragma once
// Turns the text form that TStreamDumper prints back into a component stream, writing every
// value with TWriter in the writer's own forms. A syntax error raises EReadError with the line.
#include <string_view>

class TStream;

class TStreamBuilder {
public:
    // Writes the whole stream to out (nothing when the text has an error).
    static void Build(std::string_view text, TStream& out);
};
