/*
 * Supplies the TStream members built only on the three virtual primitives: Size by seeking, exact
 * reads and writes that raise on a short count, and the component stream entry points that
 * delegate to TWriter and TReader.
 */
#include "stream/TStream.h"

#include "base/EReadError.h"
#include "base/EWriteError.h"
#include "stream/TReader.h"
#include "stream/TWriter.h"

#include <string>

std::int64_t TStream::Size()
{
    // Seeking to the end moves the position, so the old one is taken first and restored
    // afterwards.
    const std::int64_t position = Seek(0, TSeekOrigin::soCurrent);
    const std::int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count)
{
    if (count < 0 || Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count)
{
    if (count < 0 || Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

void TStream::WriteComponent(TComponent* root)
{
    // The writer buffers, so FlushBuffer is what moves the last bytes into this stream before the
    // writer goes away.
    TWriter writer(*this);
    writer.WriteDescendent(root);
    writer.FlushBuffer();
}

TComponent* TStream::ReadComponent(TComponent* root)
{
    TReader reader(*this);
    return reader.ReadRootComponent(root);
}
