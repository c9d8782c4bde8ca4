/*
 * Gathers every write in the in-memory FBuffer while FSave, made in the constructor for the same
 * name, is handed the bytes only in Commit(). Seek and Size act on the buffer, Read always returns
 * 0, and Save runs the same Prepare, Commit, Finish steps on a local protected save.
 */
#include "stream/TSafeFileStream.h"

#include "platform/TProtectedSave.h"

TSafeFileStream::TSafeFileStream(const std::string& fileName)
    : FFileName(fileName), FSave(std::make_unique<TProtectedSave>(fileName))
{
}

TSafeFileStream::~TSafeFileStream() = default;

std::int64_t TSafeFileStream::Read(void*, std::int64_t)
{
    return 0;
}

std::int64_t TSafeFileStream::Write(const void* buffer, std::int64_t count)
{
    return FBuffer.Write(buffer, count);
}

std::int64_t TSafeFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    return FBuffer.Seek(offset, origin);
}

std::int64_t TSafeFileStream::Size()
{
    return FBuffer.Size();
}

std::vector<std::string> TSafeFileStream::Commit()
{
    // FCommitted is set only after FSave->Commit() returns, so a second call after success writes
    // nothing and returns no notes.
    if (FCommitted)
        return {};
    FSave->Prepare(FBuffer.Bytes());
    FSave->Commit();
    FCommitted = true;
    return FSave->Finish();
}

std::vector<std::string> TSafeFileStream::Save(const std::string& fileName, std::span<const std::uint8_t> bytes)
{
    TProtectedSave save(fileName);
    save.Prepare(bytes);
    save.Commit();
    return save.Finish();
}

const std::string& TSafeFileStream::TargetName() const
{
    return FSave->TargetName();
}

bool TSafeFileStream::InPlace() const
{
    return FSave->InPlace();
}
