#include "stream/TFileStream.h"

#include "base/EFCreateError.h"
#include "base/EFOpenError.h"
#include "base/EStreamError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : FFileName(fileName)
{
    if (mode == TFileMode::fmOpenRead) {
        FFile = std::fopen(fileName.c_str(), "rb");
        if (!FFile)
            throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    } else {
        FFile = std::fopen(fileName.c_str(), "w+b");
        if (!FFile)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
    }
}

TFileStream::~TFileStream()
{
    if (FFile)
        std::fclose(FFile);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    return static_cast<std::int64_t>(std::fread(buffer, 1, static_cast<std::size_t>(count), FFile));
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    if (FWriteLimit >= 0)
        count = std::clamp<std::int64_t>(FWriteLimit - FWritten, 0, count);
    if (count == 0)
        return 0;
    const std::size_t n = std::fwrite(buffer, 1, static_cast<std::size_t>(count), FFile);
    // Buffered bytes that the file system refuses must show as a short write now.
    if (std::fflush(FFile) != 0) {
        std::clearerr(FFile);
        return 0;
    }
    FWritten += static_cast<std::int64_t>(n);
    return static_cast<std::int64_t>(n);
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    if (std::fseek(FFile, static_cast<long>(offset), whence) != 0)
        throw EStreamError("Cannot seek in file \"" + FFileName + "\"");
    return static_cast<std::int64_t>(std::ftell(FFile));
}
