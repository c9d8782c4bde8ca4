#pragma once
// The bounded reader of untrusted bytes held in memory (a BMP image, a project file's node
// data). Every read checks what remains first and fails before it consumes anything, so the
// position of a failed read is where the failing field began. Offsets in errors are file
// offsets: a reader knows the file offset of its first byte (its base), and a sub-reader over a
// part of the bytes starts at the offset where that part lies.
//
// The owner of the data decides how a fault is reported: it hands in a procedure that raises its
// own exception from a message and a file offset, and never returns.
#include "base/Exception.h"
#include "base/TLittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class TSpanReader {
public:
    // Raises the owner's error for message at the file offset given; must not return.
    using TFailProc = void (*)(const std::string& message, std::uint64_t offset);

    TSpanReader(std::span<const std::uint8_t> bytes, TFailProc fail, std::uint64_t base = 0)
        : FBytes(bytes), FFail(fail), FBase(base)
    {
    }

    std::size_t Size() const { return FBytes.size(); }
    std::size_t Position() const { return FPos; }              // counted from the first byte held
    std::size_t Remaining() const { return FBytes.size() - FPos; }
    std::uint64_t Offset() const { return FBase + FPos; }      // file offset of the next byte
    std::uint64_t OffsetOf(std::size_t position) const { return FBase + position; }

    [[noreturn]] void Fail(const std::string& message) const { FailAt(message, Offset()); }
    [[noreturn]] void FailAt(const std::string& message, std::uint64_t offset) const
    {
        FFail(message, offset);
        // A fail procedure that returns would let the read go on: stop it all the same.
        throw Exception(message + " at offset " + std::to_string(offset));
    }

    // Fails unless count bytes remain.
    void Need(std::size_t count, const char* what) const
    {
        if (count > Remaining())
            Fail(std::string(what) + " is cut short (" + std::to_string(count) + " bytes needed, " +
                 std::to_string(Remaining()) + " left)");
    }
    // Moves to a position counted from the first byte held; fails (at that position's offset)
    // when it lies beyond the end.
    void Seek(std::size_t position, const char* what)
    {
        if (position > FBytes.size())
            FailAt(std::string(what) + " lies beyond the end of the data (" + std::to_string(FBytes.size()) +
                       " bytes)",
                   OffsetOf(position));
        FPos = position;
    }
    void Skip(std::size_t count, const char* what)
    {
        Need(count, what);
        FPos += count;
    }

    std::uint8_t U8(const char* what)
    {
        Need(1, what);
        return FBytes[FPos++];
    }
    std::uint16_t U16(const char* what) { return TLittleEndian::U16(Take(2, what)); }
    std::uint32_t U32(const char* what) { return TLittleEndian::U32(Take(4, what)); }
    std::uint64_t U64(const char* what) { return TLittleEndian::U64(Take(8, what)); }
    std::int16_t I16(const char* what) { return static_cast<std::int16_t>(U16(what)); }
    std::int32_t I32(const char* what) { return static_cast<std::int32_t>(U32(what)); }
    std::int64_t I64(const char* what) { return static_cast<std::int64_t>(U64(what)); }

    // The next count bytes.
    std::span<const std::uint8_t> Bytes(std::size_t count, const char* what)
    {
        Need(count, what);
        const auto part = FBytes.subspan(FPos, count);
        FPos += count;
        return part;
    }

    // A counted length: a signed 32-bit count of units of unitSize bytes, checked to be neither
    // negative nor more than the bytes that remain after it. Returns the length in bytes; on
    // failure nothing is consumed and the error names the count's offset.
    std::size_t Length32(const char* what, std::size_t unitSize = 1)
    {
        Need(4, what);
        const auto count = static_cast<std::int32_t>(TLittleEndian::U32(FBytes.data() + FPos));
        if (count < 0)
            Fail(std::string(what) + " " + std::to_string(count) + " is negative");
        const std::size_t bytes = static_cast<std::size_t>(count) * unitSize;
        if (bytes > Remaining() - 4)
            Fail(std::string(what) + " " + std::to_string(count) + " exceeds the " + std::to_string(Remaining() - 4) +
                 " bytes that follow it");
        FPos += 4;
        return bytes;
    }

    // A reader over the next count bytes, with the same fail procedure and its base at their
    // file offset; they are consumed here.
    TSpanReader Sub(std::size_t count, const char* what)
    {
        const std::uint64_t base = Offset();
        return TSpanReader(Bytes(count, what), FFail, base);
    }

private:
    const std::uint8_t* Take(std::size_t count, const char* what)
    {
        Need(count, what);
        const std::uint8_t* p = FBytes.data() + FPos;
        FPos += count;
        return p;
    }

    std::span<const std::uint8_t> FBytes;
    TFailProc FFail;
    std::uint64_t FBase;
    std::size_t FPos = 0;
};
