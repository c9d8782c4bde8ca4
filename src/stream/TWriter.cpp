/*
 * Serialises components into the binary component stream. Each value is a one-byte TValueType tag
 * followed by its little-endian payload, gathered in a fixed buffer that goes to FStream when
 * full, on FlushBuffer and in the destructor. WriteDescendent sets the root, writes the signature,
 * and WriteComponent then recurses through children. Each component's record is its class name,
 * its name, its properties, a list end, its children and a final list end. WritePropertiesOf walks
 * a class description, prefixing nested objects' names with FPropPath, and lets DefineProperties
 * add defined values last. FDepth and the depth argument cap nesting at MaxStreamDepth.
 */
#include "stream/TWriter.h"

#include "base/TLittleEndian.h"
#include "base/EWriteError.h"
#include "model/TComponent.h"
#include "stream/TClassDescriptions.h"
#include "stream/TExtended.h"
#include "stream/TIdentMaps.h"
#include "stream/TMemoryStream.h"
#include "base/TNameText.h"
#include "stream/TStream.h"
#include "base/TStreamLimits.h"

#include <bit>
#include <cstring>
#include <limits>

namespace {

// Marks a component as writing for the time its own record is written.
class WritingMark {
public:
    // csWriting is set for the scope of one component's record. The destructor clears it even when
    // a write throws partway through.
    explicit WritingMark(TComponent* component) : FComponent(component)
    {
        FComponent->SetState(TComponentState::csWriting, true);
    }
    ~WritingMark() { FComponent->SetState(TComponentState::csWriting, false); }
    WritingMark(const WritingMark&) = delete;
    WritingMark& operator=(const WritingMark&) = delete;

private:
    TComponent* FComponent;
};

// Throws, naming the class, when an instance has no stream description, so none of its values is
// written.
const TClassDescription& Described(const TClassDescription* description, const TPersistent* instance)
{
    if (!description)
        throw EWriteError("Class " + instance->ClassName() + " has no stream description");
    return *description;
}

} // namespace

TWriter::~TWriter()
{
    // Pass on what is buffered; a shortfall can no longer be reported here.
    if (FBufPos > 0)
        try {
            // The returned count is ignored and any exception is swallowed, because an exception
            // leaving a destructor would terminate the program.
            FStream.Write(FBuffer.data(), FBufPos);
        } catch (...) {
        }
    FBufPos = 0;
}

void TWriter::FlushBuffer()
{
    if (FBufPos == 0)
        return;
    const int count = FBufPos;
    // FBufPos is reset before the write, so after a failed write the buffer counts as empty and
    // the destructor does not send the same bytes again.
    FBufPos = 0;
    if (FStream.Write(FBuffer.data(), count) != count)
        throw EWriteError("Stream write error");
}

void TWriter::Write(const void* data, std::int64_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Copies in chunks that fit the buffer, flushing whenever it is full. For example, with 3
    // bytes of room and count 10, it copies 3, flushes, then copies 7.
    while (count > 0) {
        if (FBufPos == BufferSize)
            FlushBuffer();
        const std::int64_t room = BufferSize - FBufPos;
        const std::int64_t n = count < room ? count : room;
        std::memcpy(FBuffer.data() + FBufPos, bytes, static_cast<std::size_t>(n));
        FBufPos += static_cast<int>(n);
        bytes += n;
        count -= n;
    }
}

void TWriter::WriteInt16(std::int16_t value)
{
    std::uint8_t b[2];
    TLittleEndian::Put16(b, static_cast<std::uint16_t>(value));
    Write(b, 2);
}

void TWriter::WriteInt32(std::int32_t value)
{
    std::uint8_t b[4];
    TLittleEndian::Put32(b, static_cast<std::uint32_t>(value));
    Write(b, 4);
}

void TWriter::WriteInt64(std::int64_t value)
{
    std::uint8_t b[8];
    TLittleEndian::Put64(b, static_cast<std::uint64_t>(value));
    Write(b, 8);
}

void TWriter::WriteValue(TValueType value)
{
    // A single tag byte goes straight into the buffer when there is room, avoiding the loop in
    // Write.
    if (FBufPos < BufferSize)
        FBuffer[static_cast<std::size_t>(FBufPos++)] = value;
    else
        Write(&value, 1);
}

void TWriter::WriteStr(std::string_view value)
{
    // Names and identifiers longer than MaxShortString are cut to that length, since their length
    // must fit the single length byte.
    const std::size_t n = value.size() > TStreamLimits::MaxShortString ? TStreamLimits::MaxShortString : value.size();
    const auto length = static_cast<std::uint8_t>(n);
    Write(&length, 1);
    Write(value.data(), static_cast<std::int64_t>(n));
}

void TWriter::WriteSignature() { Write("TPF0", 4); }

void TWriter::WriteInteger(std::int32_t value)
{
    // Picks the smallest tag that holds the value: 100 becomes vaInt8 plus 1 byte, 1000 becomes
    // vaInt16 plus 2 bytes, and 40000 becomes vaInt32 plus 4 bytes.
    if (value >= -128 && value <= 127) {
        WriteValue(vaInt8);
        WriteInt8(static_cast<std::int8_t>(value));
    } else if (value >= -32768 && value <= 32767) {
        WriteValue(vaInt16);
        WriteInt16(static_cast<std::int16_t>(value));
    } else {
        WriteValue(vaInt32);
        WriteInt32(value);
    }
}

void TWriter::WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }

void TWriter::WriteChar(char value)
{
    // A character is written as a vaString of length 1.
    WriteValue(vaString);
    const std::uint8_t length = 1;
    Write(&length, 1);
    Write(&value, 1);
}

void TWriter::WriteString(std::string_view value)
{
    // Text up to MaxShortString goes out as vaString with one length byte; longer text goes out as
    // vaLString with a 4-byte length. Text whose size does not fit in int32 is refused.
    if (value.size() <= TStreamLimits::MaxShortString) {
        WriteValue(vaString);
        WriteStr(value);
        return;
    }
    if (value.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EWriteError("Text too long for a component stream");
    WriteValue(vaLString);
    WriteInt32(static_cast<std::int32_t>(value.size()));
    Write(value.data(), static_cast<std::int64_t>(value.size()));
}

void TWriter::WriteIdent(std::string_view ident)
{
    // False, True and nil have tags of their own, so they are written without their text.
    if (TNameText::Same(ident, "False"))
        WriteValue(vaFalse);
    else if (TNameText::Same(ident, "True"))
        WriteValue(vaTrue);
    else if (TNameText::Same(ident, "nil"))
        WriteValue(vaNil);
    else {
        WriteValue(vaIdent);
        WriteStr(ident);
    }
}

void TWriter::WriteFloat(double value)
{
    const TExtended::Bytes bytes = TExtended::FromDouble(value);
    WriteExtended(bytes.data());
}

void TWriter::WriteExtended(const std::uint8_t* bytes10)
{
    WriteValue(vaExtended);
    Write(bytes10, 10);
}

void TWriter::WriteSingle(float value)
{
    WriteValue(vaSingle);
    // Only the binary32 bit pattern is stored, as a little-endian 32-bit integer.
    WriteInt32(std::bit_cast<std::int32_t>(value));
}

void TWriter::WriteCurrency(std::int64_t scaled)
{
    WriteValue(vaCurrency);
    WriteInt64(scaled);
}

void TWriter::WriteDate(double value)
{
    WriteValue(vaDate);
    // The date's binary64 bit pattern is written as a little-endian 64-bit integer.
    WriteInt64(std::bit_cast<std::int64_t>(value));
}

void TWriter::WriteWideString(std::u16string_view value)
{
    // At most INT32_MAX / 2 units, so that the byte count, two per unit, also fits in the 32-bit
    // length.
    if (value.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2))
        throw EWriteError("Text too long for a component stream");
    WriteValue(vaWString);
    WriteInt32(static_cast<std::int32_t>(value.size()));
    for (char16_t unit : value)
        WriteInt16(static_cast<std::int16_t>(unit));
}

void TWriter::WriteBinary(const void* data, std::int64_t size)
{
    // The length field is a signed 32-bit value, so negative sizes and those above INT32_MAX are
    // refused.
    if (size < 0 || size > std::numeric_limits<std::int32_t>::max())
        throw EWriteError("Binary value too large for a component stream");
    WriteValue(vaBinary);
    WriteInt32(static_cast<std::int32_t>(size));
    Write(data, size);
}

void TWriter::WriteVariant(const TVariant& value)
{
    switch (value.Type()) {
    case TVarType::varEmpty:
        // An empty variant is written as vaNil, while varNull uses the vaNull tag.
        WriteValue(vaNil);
        break;
    case TVarType::varNull:
        WriteValue(vaNull);
        break;
    case TVarType::varShortInt:
    case TVarType::varByte:
    case TVarType::varSmallint:
    case TVarType::varInteger:
        WriteInteger(static_cast<std::int32_t>(value.AsInteger()));
        break;
    case TVarType::varSingle:
        WriteSingle(static_cast<float>(value.AsFloat()));
        break;
    case TVarType::varDouble:
        WriteFloat(value.AsFloat());
        break;
    case TVarType::varCurrency:
        WriteCurrency(value.AsInteger());
        break;
    case TVarType::varDate:
        WriteDate(value.AsFloat());
        break;
    case TVarType::varOleStr:
        WriteWideString(value.AsOleStr());
        break;
    case TVarType::varBoolean:
        WriteBoolean(value.AsInteger() != 0);
        break;
    case TVarType::varString:
        WriteString(value.AsString());
        break;
    case TVarType::varInt64:
        // There is no 64-bit integer tag, so the value goes out as decimal text; for example,
        // 5000000000 becomes the string "5000000000".
        WriteString(std::to_string(value.AsInteger()));
        break;
    case TVarType::varArray:
        throw EWriteError("A variant array cannot be written to a component stream");
    case TVarType::varUnknown:
        throw EWriteError("Variant value cannot be converted to text");
    }
}

void TWriter::WritePropName(std::string_view name)
{
    // Inside an embedded object FPropPath holds the prefix, so Height of Font is written as
    // "Font.Height".
    if (FPropPath.empty()) {
        WriteStr(name);
        return;
    }
    std::string path = FPropPath;
    path.append(name);
    WriteStr(path);
}

std::string TWriter::ReferenceText(const TComponent* component) const
{
    // The reference is a bare name for a component owned by the root, "Owner" for the root itself,
    // "OwnerName.Name" for one owned elsewhere, and "Name.Owner" for an unowned one.
    // WritePropertiesOf skips a reference whose text is empty.
    if (component->Owner() == FRoot)
        return component->Name();
    if (component == FRoot)
        return "Owner";
    if (component->Owner())
        return component->Owner()->Name() + "." + component->Name();
    return component->Name() + ".Owner";
}

void TWriter::WriteDescendent(TComponent* root)
{
    FRoot = root;
    FDepth = 0;
    WriteSignature();
    WriteComponent(root);
}

void TWriter::WriteComponent(TComponent* component)
{
    // Checked before the mark and the record, so nothing of an over-deep component is written.
    if (FDepth >= TStreamLimits::MaxStreamDepth)
        throw EWriteError("Components nested too deeply to be written");
    ++FDepth;
    WritingMark mark(component);
    const TClassDescription& description = Described(DescriptionOf(component), component);
    WriteStr(description.ClassName());
    WriteStr(component->Name());
    // The path is cleared so a component's own property names never carry the prefix of the object
    // being written when it was reached, and it is restored afterwards.
    const std::string savedPath = std::move(FPropPath);
    FPropPath.clear();
    WritePropertiesOf(component, 0);
    FPropPath = savedPath;
    WriteListEnd();
    // Children come after the property list's end marker, and GetChildren is given FRoot.
    if (description.GetChildren)
        for (TComponent* child : description.GetChildren(component, FRoot))
            WriteComponent(child);
    WriteListEnd();
    --FDepth;
}

void TWriter::WriteProperties(TPersistent* instance) { WritePropertiesOf(instance, 0); }

void TWriter::WritePropertiesOf(TPersistent* instance, int depth)
{
    if (depth >= TStreamLimits::MaxStreamDepth)
        throw EWriteError("Objects nested too deeply to be written");
    const TClassDescription& description = Described(DescriptionOf(instance), instance);
    for (const TPropertyInfo& property : description.Properties()) {
        // Values without a setter could not be read back, and unstored ones are left to their
        // defaults, so both are skipped.
        if (!property.HasSetter() || !property.IsStored(instance))
            continue;
        if (property.Kind == TTypeKind::tkClass) {
            TPersistent* value = property.GetObject(instance);
            if (!value)
                continue;
            // A component value is not embedded but written as an identifier naming it, built by
            // ReferenceText.
            if (auto* component = dynamic_cast<TComponent*>(value)) {
                const std::string text = ReferenceText(component);
                if (text.empty())
                    continue;
                WritePropName(property.Name);
                WriteIdent(text);
                continue;
            }
            const TClassDescription& valueDescription = Described(DescriptionOf(value), value);
            // A collection is written as vaCollection, then each item's properties between a list
            // begin and list end with the path cleared, and a final list end.
            if (valueDescription.IsCollection()) {
                WritePropName(property.Name);
                WriteValue(vaCollection);
                const int count = valueDescription.CollectionCount(value);
                for (int i = 0; i < count; ++i) {
                    WriteListBegin();
                    const std::string savedPath = std::move(FPropPath);
                    FPropPath.clear();
                    WritePropertiesOf(valueDescription.CollectionItem(value, i), depth + 1);
                    FPropPath = savedPath;
                    WriteListEnd();
                }
                WriteListEnd();
                continue;
            }
            // A plain embedded object is flattened into this list, with its property names
            // prefixed by "Name." and nested one level deeper.
            const std::size_t savedLength = FPropPath.size();
            FPropPath.append(property.Name).push_back('.');
            WritePropertiesOf(value, depth + 1);
            FPropPath.resize(savedLength);
            continue;
        }
        WriteProperty(instance, property);
    }
    // Defined values follow every published property, so Items.Data and IsControl come last in
    // their list.
    if (description.DefineProperties)
        description.DefineProperties(instance, *this);
}

void TWriter::WriteProperty(TPersistent* instance, const TPropertyInfo& property)
{
    switch (property.Kind) {
    case TTypeKind::tkInteger: {
        // Widen brings the stored ordinal to a full 32-bit value before it is compared with the
        // default.
        const std::int32_t value = property.Widen(property.GetOrd(instance));
        if (value == property.Default)
            return;
        WritePropName(property.Name);
        std::string ident;
        // When TypeName has an identifier map holding the value, the identifier is written instead
        // of the number.
        if (TIdentMaps::IntToIdent(property.TypeName, value, ident)) {
            WriteValue(vaIdent);
            WriteStr(ident);
        } else {
            WriteInteger(value);
        }
        return;
    }
    case TTypeKind::tkChar: {
        const std::int32_t value = property.Widen(property.GetOrd(instance));
        if (value == property.Default)
            return;
        WritePropName(property.Name);
        WriteChar(static_cast<char>(value));
        return;
    }
    case TTypeKind::tkEnumeration: {
        const std::int32_t value = property.GetOrd(instance);
        if (value == property.Default)
            return;
        // An ordinal outside the name list cannot be written as an identifier, so it throws
        // instead.
        if (value < 0 || static_cast<std::size_t>(value) >= property.Names.size())
            throw EWriteError("Invalid value " + std::to_string(value) + " of property " + property.Name);
        WritePropName(property.Name);
        WriteIdent(property.Names[static_cast<std::size_t>(value)]);
        return;
    }
    case TTypeKind::tkSet: {
        const std::int32_t value = property.GetOrd(instance);
        if (value == property.Default)
            return;
        WritePropName(property.Name);
        WriteValue(vaSet);
        const auto bits = static_cast<std::uint32_t>(value);
        // Each set bit is written as its name, in bit order, ending with an empty string. For
        // example, Anchors 7 becomes akLeft, akTop, akRight. Bits beyond the name list are
        // dropped.
        for (std::size_t i = 0; i < 32 && i < property.Names.size(); ++i)
            if (bits & (std::uint32_t(1) << i))
                WriteStr(property.Names[i]);
        WriteStr({});
        return;
    }
    case TTypeKind::tkFloat: {
        double value = property.GetFloat(instance);
        // A single is rounded to float first, so both the zero test and the written value match
        // what a reader restores.
        if (property.FloatType == TPropertyInfo::TFloatType::ftSingle)
            value = static_cast<float>(value);
        if (value == 0)
            return;
        WritePropName(property.Name);
        WriteFloat(value);
        return;
    }
    case TTypeKind::tkString: {
        const std::string value = property.GetStr(instance);
        // Empty text is the implied default and is never written.
        if (value.empty())
            return;
        WritePropName(property.Name);
        WriteString(value);
        return;
    }
    case TTypeKind::tkMethod: {
        const TMethod method = property.GetMethod(instance);
        if (!method.Assigned())
            return;
        // A handler is written only when the root's description publishes a method of that name;
        // otherwise the event is silently left out.
        const TClassDescription* rootDescription = DescriptionOf(FRoot);
        const TPublishedMethod* published = rootDescription ? rootDescription->FindMethod(method.Name) : nullptr;
        if (!published)
            return;
        WritePropName(property.Name);
        WriteIdent(published->Name);
        return;
    }
    case TTypeKind::tkVariant: {
        const TVariant value = property.GetVariant(instance);
        if (value.IsEmpty())
            return;
        WritePropName(property.Name);
        WriteVariant(value);
        return;
    }
    default:
        return; // never streamed
    }
}

void TWriter::DefineProperty(const std::string& name, const TReaderProc&, const TWriterProc& writeData, bool hasData)
{
    // Nothing is written when the value is absent or there is no write proc; otherwise the writer
    // proc emits the value's tag and payload itself.
    if (!hasData || !writeData)
        return;
    WritePropName(name);
    writeData(*this);
}

void TWriter::DefineBinaryProperty(const std::string& name, const TBinaryReaderProc&, const TStreamProc& writeData,
                                   bool hasData)
{
    if (!hasData || !writeData)
        return;
    WritePropName(name);
    // The data is gathered in memory first, because the vaBinary header needs the length before
    // the bytes.
    TMemoryStream buffer;
    writeData(buffer);
    WriteBinary(buffer.Memory(), buffer.Size());
}
