#include "platform/TWindowsDeviceName.h"

#include "base/TNameText.h"

#include <array>

namespace {

// The device names without their number, and the numbered ones' stems.
constexpr std::array<std::string_view, 6> kPlainDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
constexpr std::array<std::string_view, 2> kNumberedDevices = {"COM", "LPT"};
// The superscript digits one, two and three in UTF-8, which Windows takes as port numbers too.
constexpr std::array<std::string_view, 3> kSuperscriptDigits = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};

bool IsPortNumber(std::string_view text)
{
    if (text.size() == 1)
        return text[0] >= '1' && text[0] <= '9';
    for (const std::string_view digit : kSuperscriptDigits)
        if (text == digit)
            return true;
    return false;
}

}  // namespace

bool TWindowsDeviceName::Is(std::string_view path)
{
    std::string_view name = path;
    if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // The stem: what comes before the first dot, without the spaces that end it.
    if (const auto dot = name.find('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    for (const std::string_view device : kPlainDevices)
        if (TNameText::Same(name, device))
            return true;
    for (const std::string_view device : kNumberedDevices)
        if (name.size() > device.size() && TNameText::Same(name.substr(0, device.size()), device) &&
            IsPortNumber(name.substr(device.size())))
            return true;
    return false;
}
