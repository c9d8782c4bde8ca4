// The device names that Windows keeps in every folder: the names themselves in any letter case,
// with any extension, trailing dots or spaces and a folder before them, against names that only
// look like them.
#include "platform/TWindowsDeviceName.h"
#include "support/TableRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Row {
    std::string Name;
    bool Device;
};

TEST(WindowsDeviceName, DevicesAndLookAlikes)
{
    const std::vector<Row> rows = {
        // Every device, in its own case and in another.
        {"CON", true}, {"prn", true}, {"Aux", true}, {"nUl", true}, {"CONIN$", true}, {"conout$", true},
        {"COM1", true}, {"com9", true}, {"LPT1", true}, {"lpt9", true},
        // The superscript port numbers one to three (UTF-8).
        {"COM\xC2\xB9", true}, {"com\xC2\xB2", true}, {"LPT\xC2\xB3", true}, {"lpt\xC2\xB9.pum", true},
        // Any extension, several of them, trailing dots and spaces, spaces before the dot.
        {"con.pum", true}, {"NUL.tar.gz", true}, {"aux.", true}, {"PRN...", true}, {"CON ", true},
        {"com3 .mp", true}, {"LPT2. .", true}, {"conin$.txt", true},
        // A folder before the name, with either separator.
        {"/tmp/x/con.pum", true}, {"C:\\menus\\Nul.mp", true}, {"dir/sub\\COM4", true},
        // Look-alikes: other numbers, other superscripts, longer or shorter stems, the device
        // name only as an extension or a folder, a leading space, an empty name.
        {"COM0", false}, {"LPT0", false}, {"COM10", false}, {"COM", false}, {"LPT", false},
        {"COM\xC2\xB0", false}, {"COM\xE2\x81\xB4", false}, {"COM\xC2\xB9\xC2\xB9", false},
        {"CONSOLE.pum", false}, {"CONIN", false}, {"CONOUT", false}, {"CON$", false}, {"NULL", false},
        {"xcon", false}, {"shop.con", false}, {"con/shop.pum", false}, {"aux\\shop.pum", false},
        {" con", false}, {"CON_1.pum", false}, {"", false}, {".pum", false}, {"shop.pum", false},
    };
    ForEachRow(rows, [](const Row& row) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(TWindowsDeviceName::Is(row.Name), row.Device);
    });
}

}  // namespace
