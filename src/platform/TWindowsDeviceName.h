#pragma once
// The names that Windows keeps for its devices in every folder: CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, COM1 to COM9 and LPT1 to LPT9, and COM and LPT with a superscript one, two or three
// (U+00B9, U+00B2, U+00B3). A file name means the device whatever follows the first dot (any
// extension), whatever trailing dots and spaces it has, in any letter case: "con", "Con.pum",
// "NUL. ", "com1 .mp" and "LPT\u00B9.txt" all name a device, "CONSOLE.pum" and "COM0" do not.
// Writing to such a name writes to the device, so the save on Windows refuses it before it
// writes anything. Pure text work: the same answer on every system.
#include <string_view>

class TWindowsDeviceName {
public:
    // True when the last component of the UTF-8 path (after the last '/' or '\\') names a device.
    static bool Is(std::string_view path);
};
