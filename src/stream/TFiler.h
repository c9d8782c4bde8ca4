#pragma once
// Common base of TWriter and TReader: the stream, the root of the write or read, the 4096-byte
// buffer, and the declaration of a class's own values (DefineProperties hooks call
// DefineProperty / DefineBinaryProperty on whichever filer they are handed).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TClassDescription;
class TComponent;
class TPersistent;
class TReader;
class TStream;
class TWriter;

class TFiler {
public:
    static constexpr int BufferSize = 4096;

    using TReaderProc = std::function<void(TReader&)>;
    using TWriterProc = std::function<void(TWriter&)>;
    // Binary values: the write procedure fills a memory stream; the read procedure receives
    // the value's bytes together with the stream offset of the first of them, so that a fault
    // found inside the value names an offset of the stream (of the file) being read.
    using TStreamProc = std::function<void(TStream&)>;
    struct TBinaryValue {
        std::vector<std::uint8_t> Bytes;
        std::int64_t Offset = 0;
    };
    using TBinaryReaderProc = std::function<void(TBinaryValue&)>;

    explicit TFiler(TStream& stream) : FStream(stream) {}
    TFiler(const TFiler&) = delete;
    TFiler& operator=(const TFiler&) = delete;
    virtual ~TFiler() = default;

    TStream& Stream() const { return FStream; }
    TComponent* Root() const { return FRoot; }
    void SetRoot(TComponent* root) { FRoot = root; }

    // An ordinary value: the writer writes it when hasData holds and writeData is given; the
    // reader calls readData when name is the pending property name.
    virtual void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                                bool hasData) = 0;
    // A binary value (tag 10).
    virtual void DefineBinaryProperty(const std::string& name, const TBinaryReaderProc& readData,
                                      const TStreamProc& writeData, bool hasData) = 0;

protected:
    // The object's class description (nullptr for none), remembering the last class asked for.
    const TClassDescription* DescriptionOf(const TPersistent* object);

    TStream& FStream;
    TComponent* FRoot = nullptr;
    std::array<std::uint8_t, BufferSize> FBuffer{};
    int FBufPos = 0; // writer: bytes buffered; reader: next byte to consume
    int FBufEnd = 0; // reader: bytes held in the buffer

private:
    std::string FLastClassName;
    const TClassDescription* FLastDescription = nullptr;
};
