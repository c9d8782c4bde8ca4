#pragma once
// Pieces of the readable text form of component streams shared by TStreamDumper and
// TStreamBuilder: what counts as a plain word, and how texts are quoted.
#include <string>
#include <string_view>

class TCodePage;

class TStreamText {
public:
    // A plain identifier ("Caption"), or with dots between identifiers ("Font.Name").
    static bool IsPlainWord(std::string_view text, bool allowDots);
    // Words that structure the text form; names and paths spelling them are quoted.
    static bool IsReserved(std::string_view word);
    // Those and the words of fixed values (null, nil, True, False); identifiers spelling them
    // are written as ident("...").
    static bool IsReservedValue(std::string_view word);
    // "..." with \" \\ \n \r \t and \xHH for other control bytes and bytes above 127.
    static std::string Quote(std::string_view bytes);
    // The same with the text decoded through a code page: each character it decodes to written
    // as UTF-8 (ASCII controls escaped as above), each byte it cannot decode as \xHH, and so the
    // bytes of a C1 control (U+0080-U+009F), which is how Windows decodes bytes that the C
    // library's tables leave undefined, so that the text is the same on both.
    static std::string Quote(std::string_view bytes, const TCodePage& page);
    // Appends a code point as UTF-8.
    static void AppendUtf8(std::string& out, char32_t c);
    // A name, class name or path: plain when it can be, else quoted.
    static std::string Name(std::string_view text, bool allowDots);
};
