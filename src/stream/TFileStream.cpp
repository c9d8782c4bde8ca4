/*
 * Forwards reads, seeks and sizes to a TPlatformFile opened according to mode, and keeps a running
 * count of written bytes checked against an optional test limit.
 */
#include "stream/TFileStream.h"

#include "base/EWriteError.h"

#include <algorithm>

namespace {

TPlatformFile Open(const std::string& fileName, TFileMode mode)
{
    return mode == TFileMode::fmOpenRead ? TPlatformFile::OpenRead(fileName) : TPlatformFile::Create(fileName);
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : FFile(Open(fileName, mode))
{
}

TFileStream::~TFileStream() = default;

std::int64_t TFileStream::Read(void* buffer, std::int64_t count)
{
    return FFile.Read(buffer, count);
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    // The limit caps the running total: with limit 10 and 8 bytes written, a 5-byte write is
    // clamped to 2, and every later write to 0.
    if (FWriteLimit >= 0)
        count = std::clamp<std::int64_t>(FWriteLimit - FWritten, 0, count);
    if (count == 0)
        return 0;
    const std::int64_t written = FFile.Write(buffer, count);
    FWritten += written;
    // A short write throws only when the platform reports a failure; a short count without one, as
    // at the test limit, is returned as it is.
    if (written < count && !FFile.WriteFailure().empty())
        throw EWriteError("Cannot write " + FFile.FileName() + ": " + FFile.WriteFailure());
    return written;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const TFileOrigin from = origin == TSeekOrigin::soBeginning ? TFileOrigin::Begin
                             : origin == TSeekOrigin::soCurrent ? TFileOrigin::Current
                                                                : TFileOrigin::End;
    return FFile.Seek(offset, from);
}

std::int64_t TFileStream::Size()
{
    return FFile.Size();
}
