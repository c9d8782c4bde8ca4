#pragma once
// An abstract byte stream with a position. Component streams are written to and read from any
// stream: WriteComponent writes a root object with its children, ReadComponent reads one back.
#include <cstdint>

class TComponent;

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // Reads up to count bytes; returns the number read (0 at the end).
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    // Writes up to count bytes; returns the number accepted (fewer when the stream is full).
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Moves the position; returns the new position. Raises EStreamError when it cannot.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    virtual std::int64_t Size();

    // Reads exactly count bytes (EReadError otherwise) / writes all of them (EWriteError otherwise).
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);

    // Writes "TPF0" and the root's object record; the position ends just past the last byte written.
    void WriteComponent(TComponent* root);
    // Reads one component stream into root, or, with root == nullptr, into a new object of the
    // registered class the stream names (owned by nobody; the caller owns it). Returns the root.
    // The position ends just past the root's final end marker.
    TComponent* ReadComponent(TComponent* root);
};
