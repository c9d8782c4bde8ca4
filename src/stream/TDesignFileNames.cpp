#include "stream/TDesignFileNames.h"

#include "base/TNameText.h"
#include "platform/TPlatformFile.h"

#include <cstddef>
#include <string_view>

namespace {

bool HasExtension(std::string_view name, std::string_view extension)
{
    return name.size() >= extension.size() && TNameText::Same(name.substr(name.size() - extension.size()), extension);
}

// Where the last character of text[0, end) starts.
std::size_t LastCharacter(const std::string& text, std::size_t end)
{
    auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t lead = end - 1;
    while (lead > 0 && end - lead < 4 && (byte(lead) & 0xC0) == 0x80)
        --lead;
    const unsigned char first = byte(lead);
    const std::size_t length = first >= 0xF8 ? 0 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return lead + length == end ? lead : end - 1;
}

// Where the file name of a path starts.
std::size_t NameStart(const std::string& path)
{
#ifdef _WIN32
    const std::size_t separator = path.find_last_of("/\\:");
#else
    const std::size_t separator = path.rfind('/');
#endif
    return separator == std::string::npos ? 0 : separator + 1;
}

} // namespace

TDesignFileNames::TKind TDesignFileNames::KindOf(const std::string& fileName)
{
    if (HasExtension(fileName, ".pum"))
        return TKind::Menu;
    if (HasExtension(fileName, ".mp"))
        return TKind::Project;
    return TKind::Unknown;
}

std::string TDesignFileNames::CompanionMenu(const std::string& projectFile)
{
    std::size_t end = projectFile.size();
    for (int dropped = 0; dropped < 2 && end > 0; ++dropped)
        end = LastCharacter(projectFile, end);
    return projectFile.substr(0, end) + "pum";
}

std::string TDesignFileNames::FindCompanionMenu(const std::string& projectFile)
{
    const std::string menu = CompanionMenu(projectFile);
    const std::size_t start = NameStart(menu);
    const std::string_view name = std::string_view(menu).substr(start);
    // Where letter case does not count, the name opens SHOP.PUM as well: the folder's entries
    // tell how the file is written, and only an entry of exactly the name settles it at once.
    std::string found;
    int matches = 0;
    for (const std::string& entry : TPlatformFile::FolderNames(menu.substr(0, start))) {
        if (entry == name)
            return menu;
        if (TNameText::Same(entry, name) && ++matches == 1)
            found = entry;
    }
    return matches == 1 ? menu.substr(0, start) + found : menu;
}
