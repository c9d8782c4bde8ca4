#pragma once
// Designs for the design-check tests, written as indented text: one caption a line, two spaces a
// level, and the item's properties in braces after " {":
//   File
//     &Open {default}
//     Mode {radio g=1 checked}
//     - {hidden}
// Properties: default checked radio hidden disabled break barbreak g=N shortcut=N bmp=WxH
// bytes=N (stored size of the bitmap; 822 by default) badbmp (an unreadable bitmap).
#include "lint/TLintTree.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace LintText {

inline void ApplyProperty(TLintEntry& entry, const std::string& word)
{
    const auto value = [&](const char* prefix) { return std::stoi(word.substr(std::string(prefix).size())); };
    if (word == "default") entry.Default = true;
    else if (word == "checked") entry.Checked = true;
    else if (word == "radio") entry.RadioItem = true;
    else if (word == "hidden") entry.Visible = false;
    else if (word == "disabled") entry.Enabled = false;
    else if (word == "break") entry.BreakKind = TLintEntry::Break;
    else if (word == "barbreak") entry.BreakKind = TLintEntry::BarBreak;
    else if (word.rfind("g=", 0) == 0) entry.GroupIndex = value("g=");
    else if (word.rfind("shortcut=", 0) == 0) entry.ShortCut = value("shortcut=");
    else if (word.rfind("bytes=", 0) == 0) entry.BitmapBytes = value("bytes=");
    else if (word == "badbmp") {
        entry.HasBitmap = true;
        entry.BitmapReadable = false;
    } else if (word.rfind("bmp=", 0) == 0) {
        const std::size_t x = word.find('x');
        entry.HasBitmap = true;
        entry.BitmapWidth = std::stoi(word.substr(4, x - 4));
        entry.BitmapHeight = std::stoi(word.substr(x + 1));
        if (entry.BitmapBytes == 0)
            entry.BitmapBytes = 822;
    } else
        throw std::invalid_argument("unknown property " + word);
}

// A menu (items with properties).
inline TLintTree Menu(const std::string& text)
{
    TLintTree tree(true);
    std::vector<int> open; // the last entry on each level
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find_first_not_of(' ') == std::string::npos)
            continue;
        const std::size_t indent = line.find_first_not_of(' ');
        const std::size_t level = indent / 2;
        std::string caption = line.substr(indent);
        TLintEntry entry;
        if (const std::size_t brace = caption.find(" {"); brace != std::string::npos && caption.back() == '}') {
            std::istringstream words(caption.substr(brace + 2, caption.size() - brace - 3));
            for (std::string word; words >> word;)
                ApplyProperty(entry, word);
            caption.resize(brace);
        }
        entry.Caption = caption;
        open.resize(level);
        const int parent = level == 0 ? -1 : open.back();
        open.push_back(tree.Add(parent, std::move(entry)));
    }
    return tree;
}

// An outline, its root written out ("Menu..." on the first line); Source is the line's node index.
inline TLintTree Outline(const std::string& text)
{
    std::vector<TLintTree::TOutlineNode> nodes;
    std::vector<int> open;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find_first_not_of(' ') == std::string::npos)
            continue;
        const std::size_t indent = line.find_first_not_of(' ');
        const std::size_t level = indent / 2;
        open.resize(level);
        const int index = static_cast<int>(nodes.size());
        nodes.push_back({line.substr(indent), level == 0 ? -1 : open.back(), index});
        open.push_back(index);
    }
    return TLintTree::FromOutline(nodes);
}

} // namespace LintText
