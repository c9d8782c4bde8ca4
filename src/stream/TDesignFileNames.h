#pragma once
// The rules that tie a design's files together by name, for every program that opens them (the
// designer, check, lint). Names are UTF-8, as the platform layer takes them.
#include <string>

class TDesignFileNames {
public:
    enum class TKind { Unknown, Menu, Project };

    // The kind of file a name stands for by its extension: ".pum" a menu file, ".mp" a project
    // file, in any letter case; any other name is Unknown.
    static TKind KindOf(const std::string& fileName);

    // The menu file saved beside a project file: the project file's full name less its last two
    // characters, then "pum" (shop.mp gives shop.pum, notes.txt gives notes.tpum). A character
    // of several UTF-8 bytes is dropped whole; a byte that belongs to no valid sequence counts as
    // one character.
    static std::string CompanionMenu(const std::string& projectFile);

    // The menu file that belongs to a project file, named as the folder holds it now:
    // CompanionMenu's name when the folder has an entry of exactly that name; otherwise the one
    // entry whose name equals it ignoring the case of ASCII letters (SHOP.MP and SHOP.PUM made on
    // a system that ignores letter case, such as Windows, where CompanionMenu's SHOP.pum names
    // SHOP.PUM too); with none or several such entries, or a folder that cannot be listed,
    // CompanionMenu's name again.
    static std::string FindCompanionMenu(const std::string& projectFile);
};
