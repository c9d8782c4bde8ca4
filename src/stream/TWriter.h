#pragma once
// Writes component streams. WriteDescendent writes "TPF0" and the root's object record with its
// properties and children by the class descriptions; the other operations write single values
// for DefineProperties hooks and tools. Output is gathered in the 4096-byte buffer and passed to
// the stream when it is full, on FlushBuffer and when the writer is destroyed; a stream that
// accepts fewer bytes raises EWriteError (in the destructor the shortfall is not reported).
#include "stream/TFiler.h"
#include "stream/TValueType.h"

#include <cstdint>
#include <string>
#include <string_view>

class TPersistent;
class TPropertyInfo;
class TVariant;

class TWriter : public TFiler {
public:
    explicit TWriter(TStream& stream) : TFiler(stream) {}
    ~TWriter() override;

    // The whole stream: signature and root record. The root stays the root for the whole write.
    void WriteDescendent(TComponent* root);
    void WriteSignature();
    // One object record (no prefix byte), with its properties and children.
    void WriteComponent(TComponent* component);
    // The published properties of instance and its defined values, with the current path prefix.
    void WriteProperties(TPersistent* instance);

    // Values.
    void WriteValue(TValueType value);
    void WriteInteger(std::int32_t value);      // tag 2, 3 or 4 by the width rule
    void WriteBoolean(bool value);              // tag 9 / 8
    void WriteChar(char value);                 // tag 6, length 1
    void WriteString(std::string_view value);   // tag 6 or 12 by the length rule
    void WriteIdent(std::string_view ident);    // tags 8, 9, 13 for False, True, nil; else tag 7
    void WriteFloat(double value);              // tag 5, 80-bit extended
    void WriteExtended(const std::uint8_t* bytes10); // tag 5 with the given 10 bytes
    void WriteSingle(float value);              // tag 15
    void WriteCurrency(std::int64_t scaled);    // tag 16
    void WriteDate(double value);               // tag 17
    void WriteWideString(std::u16string_view value); // tag 18
    void WriteBinary(const void* data, std::int64_t size); // tag 10, length, bytes
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    void WriteVariant(const TVariant& value);   // by the variant rule
    // A short string: length byte and at most 255 bytes (a longer text is cut).
    void WriteStr(std::string_view value);
    // Raw bytes and little-endian integers.
    void Write(const void* data, std::int64_t count);
    void WriteInt8(std::int8_t value) { Write(&value, 1); }
    void WriteInt16(std::int16_t value);
    void WriteInt32(std::int32_t value);
    void WriteInt64(std::int64_t value);
    // A property entry's path: the current prefix followed by name.
    void WritePropName(std::string_view name);

    // Passes the buffered bytes to the stream (EWriteError when it takes fewer).
    void FlushBuffer();

    void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const std::string& name, const TBinaryReaderProc& readData, const TStreamProc& writeData,
                              bool hasData) override;

    // The reference text of a component judged against the root being written.
    std::string ReferenceText(const TComponent* component) const;

private:
    void WriteProperty(TPersistent* instance, const TPropertyInfo& property);
    void WritePropertiesOf(TPersistent* instance, int depth);

    std::string FPropPath;
    int FDepth = 0;
};
