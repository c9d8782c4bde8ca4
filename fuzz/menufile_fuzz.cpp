// libFuzzer target on reading menu files: any input either reads or raises one of the system's
// exceptions (anything else escapes and is reported as a crash). Whatever reads is written,
// and that file must read again and write the same bytes once more.
#include "base/Exception.h"
#include "model/TComponent.h"
#include "model/TPopupMenu.h"
#include "stream/TMemoryStream.h"
#include "stream/TMenuFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<std::uint8_t> Save(TPopupMenu* menu)
{
    TMemoryStream stream;
    TMenuFile::Write(stream, menu);
    return stream.TakeBytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The design menu as Load menu makes it: fresh, unnamed, left-aligned, owned by the window.
    TComponent window;
    auto* menu = new TPopupMenu(&window);
    try {
        TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
        TMenuFile::Read(stream, menu);
    } catch (const Exception&) {
        return 0;
    }
    const std::vector<std::uint8_t> first = Save(menu);

    TComponent otherWindow;
    auto* again = new TPopupMenu(&otherWindow);
    TMemoryStream written(first);
    TMenuFile::Read(written, again); // a file this system wrote must read
    Check(Save(again) == first);
    return 0;
}
