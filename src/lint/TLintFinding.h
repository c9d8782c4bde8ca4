#pragma once
// One finding of the design check. Path names the item: its captions from the first level down,
// each with "#N" when the caption occurs more than once in its level (N its 1-based place among
// those; separators always carry "-#N"), a caption that could be misread quoted and escaped (see
// TLintTree).
#include <string>
#include <vector>

enum class TLintSeverity { Warning, Note };

struct TLintFinding {
    std::string Id;                 // the rule's stable id, e.g. "duplicate-caption"
    TLintSeverity Severity = TLintSeverity::Warning;
    std::vector<std::string> Path;  // display segments, outermost first
    std::string Message;            // one line, 8-bit text as the files hold it
    int Source = -1;                // Source of the outline entry concerned; -1 when none
    std::vector<int> Place;         // the entry's child index on every level (0-based among all siblings)
    std::vector<std::string> Captions; // the captions on the way down, as stored (Place's levels)
    bool InOutline = false;         // about an outline node (a project file), else a menu item

    static const char* SeverityName(TLintSeverity severity)
    {
        return severity == TLintSeverity::Warning ? "warning" : "note";
    }
    // The segments joined by " / "; "(menu)" for a finding about the menu as a whole.
    std::string PathText() const
    {
        if (Path.empty())
            return "(menu)";
        std::string out;
        for (const std::string& segment : Path) {
            if (!out.empty())
                out += " / ";
            out += segment;
        }
        return out;
    }
    // "PATH: severity: message [id]"
    std::string Line() const
    {
        return PathText() + ": " + SeverityName(Severity) + ": " + Message + " [" + Id + "]";
    }
};
