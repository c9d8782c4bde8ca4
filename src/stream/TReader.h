#pragma once
// Reads component streams through one bounded reader: every byte comes from the 4096-byte buffer
// filled from the stream, every length is checked against what remains before anything is
// allocated, nesting is bounded by TStreamLimits::MaxStreamDepth, and a stream that ends early
// or holds an unknown tag raises EReadError with the byte offset. On destruction the reader moves
// the stream back over bytes it buffered but did not consume.
#include "stream/TFiler.h"
#include "stream/TValueType.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class TClassDescription;
class TPersistent;
class TPropertyInfo;
class TVariant;

class TReader : public TFiler {
public:
    explicit TReader(TStream& stream);
    ~TReader() override;

    // The whole stream into root (nullptr: a new object of the registered class the stream
    // names); returns the root. See TStream::ReadComponent.
    TComponent* ReadRootComponent(TComponent* root);
    void ReadSignature();

    // Values (EReadError on any other tag than the ones accepted). A value that is refused is
    // not consumed: the error names the offset of its tag.
    TValueType ReadValue();            // consumes the tag (EReadError for a tag above 18)
    TValueType NextValue();            // the next byte as a tag, not consumed
    // Consumes the next tag when it is one of tags and returns it; otherwise raises EReadError
    // "<what> expected" ("Invalid value tag N" above 18) at the tag's offset, consuming nothing.
    TValueType ExpectValue(std::initializer_list<TValueType> tags, const char* what);
    bool EndOfList();                  // the next byte is 0 (nothing consumed)
    void ReadListBegin();              // requires tag 1
    void ReadListEnd();                // requires tag 0
    std::int32_t ReadInteger();        // tags 2, 3, 4, sign-extended
    bool ReadBoolean();                // consumes one tag; true exactly when it is 9
    char ReadChar();                   // tag 6 with length 1
    std::string ReadString();          // tags 6, 12
    std::string ReadIdent();           // tag 7; 8, 9, 13 give "False", "True", "nil"
    double ReadFloat();                // tag 5, or an integer tag
    float ReadSingle();                // tag 15
    std::int64_t ReadCurrency();       // tag 16 (amount times 10000)
    double ReadDate();                 // tag 17
    std::u16string ReadWideString();   // tag 18
    std::vector<std::uint8_t> ReadBinary(); // tag 10
    TVariant ReadVariant();            // the variant table; tag 2 as a signed byte
    std::string ReadStr();             // a short string
    void ReadStr(std::string& text);   // the same; when the stream ends inside it, text keeps what was there

    // Payloads after a tag has been consumed (for tools that walk a stream by its tags).
    std::int32_t ReadIntegerPayload(TValueType tag);
    std::string ReadLengthString(TValueType tag); // tag 6 or 12 payload
    std::vector<std::uint8_t> ReadBinaryPayload();
    std::u16string ReadWideStringPayload();
    // Passes over a value of any tag, lists and collections with all they hold (nesting bounded
    // as everywhere): SkipValue reads the tag, SkipPayload takes a tag already consumed.
    void SkipValue();
    void SkipPayload(TValueType tag);

    // The start of an object record: the optional prefix byte (Flags -1 without one; Position
    // follows when flag 2 is set), the class name and the component name.
    struct TObjectHeader {
        int Flags = -1;
        std::int32_t Position = 0;
        std::string ClassName;
        std::string Name;
    };
    TObjectHeader ReadObjectHeader();
    // The start of a collection item: its order value when one is given, then the list tag.
    // Returns whether there was an order value.
    bool ReadCollectionItemBegin(std::int32_t& order);

    // Raw bytes and little-endian integers.
    void Read(void* data, std::int64_t count);
    std::uint8_t ReadByte();
    std::int32_t ReadInt32();
    std::int64_t ReadInt64();
    // Bytes that remain in the stream (buffered ones included).
    std::int64_t Remaining() const;
    // Stream position of the next byte to consume.
    std::int64_t Offset() const { return FBufStart + FBufPos; }
    // Raises EReadError naming offset `at` (where the length was stored) when count, a length
    // read from the stream, is negative or more than what remains.
    void CheckLength(std::int64_t count, std::int64_t at);
    // A 4-byte count of units of unitSize bytes, checked by CheckLength; returns the count.
    std::int64_t ReadLength(std::int64_t unitSize);

    // Nesting guard: raises EReadError when a level deeper than MaxStreamDepth is entered.
    void EnterLevel();
    void LeaveLevel() { --FDepth; }

    void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const std::string& name, const TBinaryReaderProc& readData, const TStreamProc& writeData,
                              bool hasData) override;

    // Raises EReadError "message at offset N".
    [[noreturn]] void Fail(const std::string& message) const;
    // Raises EReadError "message at offset N" for an offset before the current one.
    [[noreturn]] void FailAt(const std::string& message, std::int64_t offset) const;

private:
    struct LocalReference {
        TPersistent* Instance;
        const TPropertyInfo* Property;
        TComponent* Record;
        std::string Name;
    };

    void FillBuffer();
    void ReadData(TComponent* instance);
    void ReadChildComponent(TComponent* parent, TComponent* owner);
    void ReadProperty(TPersistent* instance);
    void ReadPropValue(TPersistent* instance, const TPropertyInfo& property);
    void ReadCollection(TPersistent* collection);
    void ReadReference(TPersistent* instance, const TPropertyInfo& property);
    void ResolveLocalReferences();
    const TClassDescription* FindComponentClass(const std::string& className, std::int64_t at);
    void Forget(TComponent* component);

    std::int64_t FBufStart = 0;  // stream position of FBuffer[0]
    std::int64_t FStreamEnd = 0; // stream size when the reader started
    int FDepth = 0;
    TComponent* FRecord = nullptr; // the component whose record is being read
    std::string FLastChildClass;   // the class of the last child created, as the stream spells it
    const TClassDescription* FLastChildDescription = nullptr;
    std::string FPropName;         // pending property name for DefineProperties
    bool FPropPending = false;
    std::vector<TComponent*> FLoaded;
    std::vector<LocalReference> FLocalReferences;
    int FListenerId = 0;
};
