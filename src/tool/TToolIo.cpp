/*
 * Reads and writes whole files as byte strings, with "-" meaning standard input or output. Each
 * standard stream is switched to binary mode before use. Standard output is flushed and checked
 * after a write. File writes go through TSafeFileStream::Save, and each note it returns is printed
 * to standard error.
 */
#include "tool/TToolIo.h"

#include "base/EReadError.h"
#include "base/EWriteError.h"
#include "platform/TStandardStreams.h"
#include "stream/TFileStream.h"
#include "stream/TSafeFileStream.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>

std::string TToolIo::Read(const std::string& path)
{
    if (IsStandard(path)) {
        TStandardStreams::BinaryInput();
        std::string bytes(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>{});
        if (std::cin.bad())
            throw EReadError(std::string("Cannot read standard input: ") + std::strerror(errno));
        return bytes;
    }
    TFileStream in(path, TFileMode::fmOpenRead);
    // Sizes the buffer from the file's length and fills it with one ReadBuffer call; an empty file
    // gives an empty string.
    std::string bytes(static_cast<std::size_t>(in.Size()), '\0');
    in.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return bytes;
}

void TToolIo::Write(const std::string& command, const std::string& path, std::string_view bytes)
{
    if (IsStandard(path)) {
        TStandardStreams::BinaryOutput();
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        FlushOutput();
        return;
    }
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (const std::string& note : TSafeFileStream::Save(path, {first, bytes.size()}))
        std::cerr << "vantrel-tool " << command << ": " << note << "\n";
}

void TToolIo::FlushOutput()
{
    // Clears errno first, so a failure with no system cause is reported as "the write failed"
    // instead of with a stale reason.
    errno = 0;
    std::cout.flush();
    if (!std::cout) {
        const int error = errno;
        // Resets the stream's error state so that later writes to standard output are not all
        // discarded.
        std::cout.clear();
        throw EWriteError(std::string("Cannot write standard output: ")
                          + (error != 0 ? std::strerror(error) : "the write failed"));
    }
}

std::ostream& TToolIo::Report(bool outputToStandard)
{
    return outputToStandard ? std::cerr : std::cout;
}
