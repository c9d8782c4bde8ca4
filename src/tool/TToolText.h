#pragma once
// Texts the tool's commands print: the files' 8-bit bytes as UTF-8.
#include <string>

class TToolText {
public:
    // The 8-bit text as UTF-8, each byte standing for the code point of its value.
    static std::string Latin1ToUtf8(const std::string& bytes);
    // A file name as UTF-8: kept as it is when it is valid UTF-8 already (as Linux names usually
    // are), else read as 8-bit bytes.
    static std::string FileNameText(const std::string& name);
};
