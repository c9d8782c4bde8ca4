// Fuzzes the component stream reader: any bytes read into a given root, and with no root (the
// registered class named in the stream is created); what was read is written back.
#include "../tests/stream/StreamTestClasses.h"

#include "base/Exception.h"
#include "stream/TPendingReferences.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RegisterStreamTestClasses();
    const std::vector<std::uint8_t> bytes(data, data + size);
    {
        TKinds root;
        TMemoryStream stream(bytes);
        try {
            stream.ReadComponent(&root);
            WriteToBytes(&root);
        } catch (const Exception&) {
        }
    }
    {
        TMemoryStream stream(bytes);
        try {
            std::unique_ptr<TComponent> root(stream.ReadComponent(nullptr));
            WriteToBytes(root.get());
        } catch (const Exception&) {
        }
    }
    TPendingReferences::Drop(nullptr);
    return 0;
}
