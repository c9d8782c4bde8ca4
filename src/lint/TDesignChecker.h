#pragma once
// The design check: rules for designs that look right in the editor but behave wrongly, each with
// a stable id, a severity and a one-line message.
//
// It judges a menu (items with their properties), an outline (captions and structure), or both,
// as a project holds them:
//  - rules about captions as the outline names items (duplicate-caption, path-separator,
//    deep-nesting) judge the outline when there is one, else the menu; marker-below-root judges
//    the outline only;
//  - caption-length, separator-position and separator-children judge the menu when there is one,
//    else the outline (without properties, every item counts as visible and no item breaks);
//  - the rules on item properties judge the menu only; of accelerator-clash, a caption whose
//    text before the tab ends in a single "&" or holds "& " needs no properties;
//  - project-mismatch compares the two: a node and an item belong together when they have the
//    same captions on the way down, the same caption taken in its order among equal siblings
//    (separators by their order too); marker nodes below the root are transparent, as in item
//    paths, and no level for deep-nesting either. A node the menu lacks is no mismatch when it is
//    a separator (the rebuild gives separators the template's properties anyway) or a repeated
//    caption (its path finds the first one; duplicate-caption says so).
// Accelerator letters are read in the text before the first tab, decoded through the menu's code
// page and compared without letter case (TCodePage::Lower).
// Findings come in menu order (by the entry's place in its tree), the rules of one entry in the
// order of Rules(). A finding about a menu item names, as Source, its outline node when the
// outline has one.
#include "lint/TLintFinding.h"
#include "lint/TLintTree.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class TDesignChecker {
public:
    struct TRule {
        const char* Id;
        const char* Summary;
    };
    // Every rule, in the order findings of one entry are given.
    static const std::vector<TRule>& Rules();
    static bool IsRule(const std::string& id);

    // Either tree may be nullptr. Findings of rules named in ignore are left out. charset is the
    // menu's code page ("CP1252", ...), which accelerator letters are read and compared in; an
    // unknown one raises Exception.
    static std::vector<TLintFinding> Check(const TLintTree* menu, const TLintTree* outline,
                                           const std::set<std::string>& ignore = {},
                                           const std::string& charset = DefaultCharset);

    // The same findings, each given to each as soon as its turn in menu order comes; only the
    // finding given is held whole (path and captions), so memory stays small on deep designs.
    static void Check(const TLintTree* menu, const TLintTree* outline, const std::set<std::string>& ignore,
                      const std::string& charset, const std::function<void(const TLintFinding&)>& each);

    // The code page a design is read in when none is named.
    static constexpr const char* DefaultCharset = "CP1252";

    // Limits the rules judge by.
    static constexpr int MaxComfortableDepth = 5;         // levels of submenus before the note
    static constexpr int BitmapSide = 16;                 // the menu's bitmap cell
    static constexpr std::int64_t LargeBitmapBytes = 4096;

    // The text of a ShortCut value: "Ctrl+Shift+Alt+" and the key ("S", "F5", "Key $BA").
    static std::string ShortCutText(int shortCut);
};
