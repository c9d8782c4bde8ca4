#pragma once
// Texts the tool's commands print: the files' 8-bit bytes as UTF-8.
#include <string>

class TCodePage;

class TToolText {
public:
    // How a byte that the code page cannot decode is shown: as the text "\xHH", or as the code
    // page layer's escape character U+F0000 + byte (JSON, where a backslash would be ambiguous).
    enum class TEscapes { Hex, Characters };
    // The 8-bit text decoded through the code page, as UTF-8.
    static std::string Decoded(const std::string& bytes, const TCodePage& page, TEscapes escapes);
    // The 8-bit text as UTF-8, each byte standing for the code point of its value.
    static std::string Latin1ToUtf8(const std::string& bytes);
    // A file name as UTF-8: kept as it is when it is valid UTF-8 already (as Linux names usually
    // are), else read as 8-bit bytes.
    static std::string FileNameText(const std::string& name);
};
