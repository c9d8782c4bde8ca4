#pragma once
// Turns the text form that TStreamDumper prints back into a component stream, writing every
// value with TWriter in the writer's own forms. A syntax error raises EReadError with the line.
// With a code page, the UTF-8 text of string values (tags 6 and 12) is encoded into it (\xHH
// escapes stay single bytes); a character the page cannot hold is an error with its line.
#include <string_view>

class TCodePage;
class TStream;

class TStreamBuilder {
public:
    // Writes the whole stream to out (nothing when the text has an error).
    static void Build(std::string_view text, TStream& out, const TCodePage* page = nullptr);
};
