#pragma once
// Whether the designer can load a design: the file read with the program's own readers, into a
// fresh popup menu or a fresh outline, as Load menu and Load project read them. The design check
// judges the stored values (TLintFileReader); this gives the verdict that a file the designer
// refuses is no design at all. Each raises what the designer's load raises (EFOpenError,
// EReadError, EClassNotFound, EMenuError, ETreeViewError, ...).
#include <string>

class TStream;

class TDesignLoadCheck {
public:
    // A menu file, as Load menu reads it (Load project reads the companion menu file so too,
    // before the project file).
    static void Menu(const std::string& file);
    // The project file of Load project: an outline without nodes cannot be loaded either.
    static void Outline(const std::string& file);
    // The same for a file already open (standard input), read from its current position.
    static void Menu(TStream& stream);
    static void Outline(TStream& stream);
};
