// Fuzzes vantrel-tool's text form: dump any bytes; whatever dumps must build, and the built
// stream must dump to the same text. The bytes are also parsed as text.
#include "base/Exception.h"
#include "stream/TMemoryStream.h"
#include "stream/TStreamBuilder.h"
#include "stream/TStreamDumper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::string text;
    try {
        TMemoryStream stream(bytes);
        text = TStreamDumper::Dump(stream);
    } catch (const Exception&) {
    }
    if (!text.empty()) {
        TMemoryStream built;
        TStreamBuilder::Build(text, built); // must not fail on the dumper's own text
        built.SetPosition(0);
        if (TStreamDumper::Dump(built) != text)
            std::abort();
    }
    try {
        TMemoryStream out;
        TStreamBuilder::Build(std::string(bytes.begin(), bytes.end()), out);
    } catch (const Exception&) {
    }
    return 0;
}
