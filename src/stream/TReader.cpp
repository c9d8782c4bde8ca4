/*
 * Reads a component stream: the signature, the root's record, then its properties and child
 * records recursively, with each value applied through the class descriptions' accessors.
 * Low-level reads go through a fixed buffer tracked by FBufStart, FBufPos and FBufEnd. Length
 * fields are checked against the bytes remaining in the stream before anything is allocated.
 * ReadRootComponent holds the name-space lock while it reads the tree, resolves local references,
 * runs each loaded component's Loaded step and resolves pending global references. A destroy
 * listener keeps FLoaded and the local references free of destroyed components, and Level guards
 * cap nesting at MaxStreamDepth.
 */
#include "stream/TReader.h"

#include "base/EClassNotFound.h"
#include "base/EReadError.h"
#include "base/TLittleEndian.h"
#include "model/TComponent.h"
#include "stream/TClassDescriptions.h"
#include "stream/TClassRegistry.h"
#include "stream/TExtended.h"
#include "stream/TGlobalRoots.h"
#include "stream/TIdentMaps.h"
#include "stream/TMemoryStream.h"
#include "stream/TNameSpaceLock.h"
#include "base/TNameText.h"
#include "stream/TPendingReferences.h"
#include "stream/TStream.h"
#include "base/TStreamLimits.h"
#include "stream/TVariant.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// One level of nesting for as long as it lives.
class Level {
public:
    // If EnterLevel throws at the limit, the constructor fails and the destructor never runs, so
    // FDepth is not decremented for a level it never counted.
    explicit Level(TReader& reader) : FReader(reader) { FReader.EnterLevel(); }
    ~Level() { FReader.LeaveLevel(); }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

private:
    TReader& FReader;
};

bool Accepts(const TPropertyInfo& property, const TComponent* component)
{
    return property.ObjectClassName.empty() ||
           TClassDescriptions::InheritsFrom(component->ClassName(), property.ObjectClassName);
}

// A description's own Loaded step replaces the component's Loaded; without one, the component's
// own Loaded runs.
void RunLoaded(TComponent* component, const TClassDescription* description)
{
    if (description && description->Loaded)
        description->Loaded(component);
    else
        component->Loaded();
}

} // namespace

TReader::TReader(TStream& stream) : TFiler(stream)
{
    // FBufStart is the stream offset of the buffer's first byte. FStreamEnd is the stream size at
    // construction, and Remaining measures against it.
    FBufStart = FStream.Position();
    FStreamEnd = FStream.Size();
    // The id is kept so the destructor can unregister this reader; until then Forget keeps its
    // lists clear of destroyed components.
    FListenerId = TComponent::AddDestroyListener([this](TComponent* component) { Forget(component); });
}

TReader::~TReader()
{
    TComponent::RemoveDestroyListener(FListenerId);
    // Give back the bytes buffered but not consumed.
    if (FBufPos < FBufEnd)
        try {
            // Seeking back by the unconsumed count leaves the stream just after the last byte
            // used. Seek errors are swallowed, because an exception leaving a destructor would
            // terminate the program.
            FStream.Seek(FBufPos - FBufEnd, TSeekOrigin::soCurrent);
        } catch (...) {
        }
}

void TReader::Fail(const std::string& message) const { FailAt(message, Offset()); }

void TReader::FailAt(const std::string& message, std::int64_t offset) const
{
    throw EReadError(message + " at offset " + std::to_string(offset));
}

// ---------------------------------------------------------------- bounded reading

void TReader::FillBuffer()
{
    // The consumed buffer is folded into FBufStart before refilling, so FBufStart stays the stream
    // offset of the buffer's first byte.
    FBufStart += FBufEnd;
    FBufPos = FBufEnd = 0;
    const std::int64_t n = FStream.Read(FBuffer.data(), BufferSize);
    // A short read is accepted; only a result of zero or less ends the read with an error.
    if (n <= 0)
        Fail("Unexpected end of stream");
    FBufEnd = static_cast<int>(n);
}

void TReader::Read(void* data, std::int64_t count)
{
    auto* out = static_cast<std::uint8_t*>(data);
    while (count > 0) {
        int available = FBufEnd - FBufPos;
        if (available == 0) {
            // This path is reached only with an empty buffer, so no buffered byte is skipped. A
            // block of BufferSize bytes or more goes straight to the destination, and FBufStart
            // advances by each chunk the stream returns.
            if (count >= BufferSize) {
                // A large block goes straight from the stream to its destination.
                FBufStart += FBufEnd;
                FBufPos = FBufEnd = 0;
                while (count > 0) {
                    const std::int64_t n = FStream.Read(out, count);
                    if (n <= 0)
                        Fail("Unexpected end of stream");
                    FBufStart += n;
                    out += n;
                    count -= n;
                }
                return;
            }
            FillBuffer();
            available = FBufEnd - FBufPos;
        }
        // Copies whichever is smaller, the bytes still wanted or those buffered; a refill happens
        // on the next pass if more are needed.
        const int n = count < available ? static_cast<int>(count) : available;
        std::memcpy(out, FBuffer.data() + FBufPos, static_cast<std::size_t>(n));
        FBufPos += n;
        out += n;
        count -= n;
    }
}

std::uint8_t TReader::ReadByte()
{
    if (FBufPos == FBufEnd)
        FillBuffer();
    return FBuffer[static_cast<std::size_t>(FBufPos++)];
}

std::int32_t TReader::ReadInt32()
{
    std::uint8_t b[4];
    Read(b, 4);
    return static_cast<std::int32_t>(TLittleEndian::U32(b));
}

std::int64_t TReader::ReadInt64()
{
    std::uint8_t b[8];
    Read(b, 8);
    return static_cast<std::int64_t>(TLittleEndian::U64(b));
}

std::int64_t TReader::Remaining() const { return FStreamEnd - Offset(); }

// Both failures name the offset of the length field, not where reading stopped.
void TReader::CheckLength(std::int64_t count, std::int64_t at)
{
    if (count < 0)
        FailAt("Negative length " + std::to_string(count), at);
    if (count > Remaining())
        FailAt("Length " + std::to_string(count) + " exceeds the " + std::to_string(Remaining()) +
                   " bytes that remain",
               at);
}

std::int64_t TReader::ReadLength(std::int64_t unitSize)
{
    const std::int64_t at = Offset();
    const std::int64_t count = ReadInt32();
    // The count is widened to 64 bits, so count * unitSize cannot overflow for any 32-bit count:
    // 100 UTF-16 units need 200 bytes. A negative count is passed unscaled, so the message shows
    // the stored value.
    CheckLength(count < 0 ? count : count * unitSize, at);
    return count;
}

void TReader::EnterLevel()
{
    // Checked before incrementing, so at most MaxStreamDepth levels are open at once.
    if (FDepth >= TStreamLimits::MaxStreamDepth)
        Fail("Stream nested deeper than " + std::to_string(TStreamLimits::MaxStreamDepth) + " levels");
    ++FDepth;
}

// ---------------------------------------------------------------- values

TValueType TReader::NextValue()
{
    // Peeks at the next byte without consuming it; callers advance FBufPos themselves once the tag
    // is accepted.
    if (FBufPos == FBufEnd)
        FillBuffer();
    return static_cast<TValueType>(FBuffer[static_cast<std::size_t>(FBufPos)]);
}

TValueType TReader::ReadValue()
{
    const auto tag = static_cast<std::uint8_t>(NextValue());
    // The tag is consumed only after it passes the range check.
    if (tag > MaxValueType)
        Fail("Invalid value tag " + std::to_string(tag));
    ++FBufPos;
    return static_cast<TValueType>(tag);
}

TValueType TReader::ExpectValue(std::initializer_list<TValueType> tags, const char* what)
{
    const TValueType tag = NextValue();
    // An out-of-range tag gets its own message; a valid but unwanted tag names what was expected,
    // such as "List expected".
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) {
        if (tag > MaxValueType)
            Fail("Invalid value tag " + std::to_string(tag));
        Fail(std::string(what) + " expected");
    }
    ++FBufPos;
    return tag;
}

bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::ReadListBegin() { ExpectValue({vaList}, "List"); }

void TReader::ReadListEnd() { ExpectValue({vaNull}, "End of list"); }

std::string TReader::ReadStr()
{
    std::string text;
    ReadStr(text);
    return text;
}

void TReader::ReadStr(std::string& text)
{
    // A short string: one length byte (0 to 255), then its bytes, copied out of the buffer in
    // chunks across refills.
    const std::uint8_t length = ReadByte();
    text.clear();
    while (text.size() < length) {
        if (FBufPos == FBufEnd)
            FillBuffer();
        const std::size_t n = std::min<std::size_t>(length - text.size(), static_cast<std::size_t>(FBufEnd - FBufPos));
        text.append(reinterpret_cast<const char*>(FBuffer.data() + FBufPos), n);
        FBufPos += static_cast<int>(n);
    }
}

std::int32_t TReader::ReadIntegerPayload(TValueType tag)
{
    switch (tag) {
    case vaInt8:
        return static_cast<std::int8_t>(ReadByte());
    case vaInt16: {
        std::uint8_t b[2];
        Read(b, 2);
        return static_cast<std::int16_t>(TLittleEndian::U16(b));
    }
    case vaInt32:
        return ReadInt32();
    default: // the caller consumed the tag: it is the byte before
        FailAt("Integer value expected", Offset() - 1);
    }
}

std::int32_t TReader::ReadInteger() { return ReadIntegerPayload(ExpectValue({vaInt8, vaInt16, vaInt32}, "Integer value")); }

// Reads the byte and compares it with vaTrue: vaTrue gives true and any other byte gives false.
bool TReader::ReadBoolean() { return ReadByte() == vaTrue; }

char TReader::ReadChar()
{
    ExpectValue({vaString}, "Character value");
    // A char is stored as a short string of length 1. The peek here looks at that length byte, and
    // the character byte follows it.
    if (NextValue() != 1)
        Fail("Character value expected");
    ++FBufPos;
    return static_cast<char>(ReadByte());
}

std::string TReader::ReadLengthString(TValueType tag)
{
    // vaString has a one-byte length; vaLString has a 32-bit length checked against the remaining
    // bytes before the string is allocated.
    const std::int64_t length = tag == vaString ? ReadByte() : ReadLength(1);
    std::string text(static_cast<std::size_t>(length), '\0');
    Read(text.data(), length);
    return text;
}

std::string TReader::ReadString()
{
    return ReadLengthString(ExpectValue({vaString, vaLString}, "String value"));
}

std::string TReader::ReadIdent()
{
    // False, True and nil are stored as their own tags rather than as identifier text, so they are
    // turned back into names here.
    switch (ExpectValue({vaIdent, vaFalse, vaTrue, vaNil}, "Identifier")) {
    case vaIdent:
        return ReadStr();
    case vaFalse:
        return "False";
    case vaTrue:
        return "True";
    default:
        return "nil";
    }
}

double TReader::ReadFloat()
{
    const TValueType tag = ExpectValue({vaExtended, vaInt8, vaInt16, vaInt32}, "Floating point value");
    // A floating-point property may be stored as an integer, which is returned as a double;
    // vaExtended carries 10 bytes converted by TExtended.
    if (tag != vaExtended)
        return ReadIntegerPayload(tag);
    std::uint8_t bytes[10];
    Read(bytes, 10);
    return TExtended::ToDouble(bytes);
}

float TReader::ReadSingle()
{
    ExpectValue({vaSingle}, "Single value");
    // The 32 bits are reinterpreted as an IEEE single, not converted numerically.
    return std::bit_cast<float>(ReadInt32());
}

std::int64_t TReader::ReadCurrency()
{
    ExpectValue({vaCurrency}, "Currency value");
    return ReadInt64();
}

double TReader::ReadDate()
{
    ExpectValue({vaDate}, "Date value");
    return std::bit_cast<double>(ReadInt64());
}

std::u16string TReader::ReadWideStringPayload()
{
    const std::int64_t count = ReadLength(2);
    // ReadLength has already checked that 2 * count bytes remain, so the string is allocated at
    // full size.
    std::u16string text(static_cast<std::size_t>(count), u'\0');
    for (char16_t& unit : text) {
        std::uint8_t b[2];
        Read(b, 2);
        unit = static_cast<char16_t>(TLittleEndian::U16(b));
    }
    return text;
}

void TReader::SkipValue() { SkipPayload(ReadValue()); }

// Consumes a value's payload by the same rules as reading it, including length checks and depth
// counting for lists and collections, but keeps nothing.
void TReader::SkipPayload(TValueType tag)
{
    std::uint8_t scratch[10];
    switch (tag) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        return;
    case vaList:
        EnterLevel();
        while (!EndOfList())
            SkipValue();
        ReadListEnd();
        LeaveLevel();
        return;
    case vaInt8:
    case vaInt16:
    case vaInt32:
        ReadIntegerPayload(tag);
        return;
    case vaExtended:
        Read(scratch, 10);
        return;
    case vaString:
    case vaLString:
        ReadLengthString(tag);
        return;
    case vaIdent:
        ReadStr();
        return;
    case vaBinary:
        ReadBinaryPayload();
        return;
    case vaSet:
        // A set is a run of short-string names ended by an empty name.
        while (!ReadStr().empty()) {
        }
        return;
    case vaCollection: {
        EnterLevel();
        std::int32_t order = 0;
        while (!EndOfList()) {
            // Each collection item is an optional order number and a list, holding name/value
            // pairs until its end marker.
            ReadCollectionItemBegin(order);
            while (!EndOfList()) {
                ReadStr();
                SkipValue();
            }
            ReadListEnd();
        }
        ReadListEnd();
        LeaveLevel();
        return;
    }
    case vaSingle:
        Read(scratch, 4);
        return;
    case vaCurrency:
    case vaDate:
        Read(scratch, 8);
        return;
    case vaWString:
        ReadWideStringPayload();
        return;
    }
}

TReader::TObjectHeader TReader::ReadObjectHeader()
{
    TObjectHeader header;
    // Any byte of 0xF0 or more is a prefix whose low four bits are flags: bit 1 marks an inherited
    // component, and bit 2 says a child position integer follows. For example, 0xF3 carries both.
    if (NextValue() >= 0xF0) {
        header.Flags = ReadByte() & 0x0F;
        if (header.Flags & 2)
            header.Position = ReadInteger();
    }
    header.ClassName = ReadStr();
    header.Name = ReadStr();
    return header;
}

bool TReader::ReadCollectionItemBegin(std::int32_t& order)
{
    const TValueType tag = NextValue();
    // A leading integer tag means the item carries an order number; otherwise the list begins at
    // once.
    const bool ordered = tag == vaInt8 || tag == vaInt16 || tag == vaInt32;
    if (ordered)
        order = ReadInteger();
    ReadListBegin();
    return ordered;
}

std::u16string TReader::ReadWideString()
{
    ExpectValue({vaWString}, "Wide string value");
    return ReadWideStringPayload();
}

std::vector<std::uint8_t> TReader::ReadBinaryPayload()
{
    const std::int64_t length = ReadLength(1);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    Read(bytes.data(), length);
    return bytes;
}

std::vector<std::uint8_t> TReader::ReadBinary()
{
    ExpectValue({vaBinary}, "Binary value");
    return ReadBinaryPayload();
}

TVariant TReader::ReadVariant()
{
    const TValueType tag = ExpectValue({vaNull, vaNil, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaLString, vaFalse,
                                        vaTrue, vaSingle, vaCurrency, vaDate, vaWString},
                                       "Variant value");
    switch (tag) {
    case vaNull:
        return TVariant::Null();
    case vaNil:
        return TVariant::Empty();
    case vaInt8: // a signed byte, as the writer writes every integer from -128 to 127
        return TVariant::Integer(TVarType::varShortInt, ReadIntegerPayload(tag));
    case vaInt16:
        return TVariant::Integer(TVarType::varSmallint, ReadIntegerPayload(tag));
    case vaInt32:
        return TVariant::Integer(TVarType::varInteger, ReadIntegerPayload(tag));
    case vaExtended: {
        std::uint8_t bytes[10];
        Read(bytes, 10);
        return TVariant::Float(TVarType::varDouble, TExtended::ToDouble(bytes));
    }
    case vaString:
    case vaLString:
        return TVariant::String(ReadLengthString(tag));
    case vaFalse:
    case vaTrue:
        return TVariant::Boolean(tag == vaTrue);
    case vaSingle:
        return TVariant::Float(TVarType::varSingle, std::bit_cast<float>(ReadInt32()));
    case vaCurrency:
        return TVariant::Currency(ReadInt64());
    case vaDate:
        return TVariant::Float(TVarType::varDate, std::bit_cast<double>(ReadInt64()));
    default:
        return TVariant::OleStr(ReadWideStringPayload());
    }
}

// ---------------------------------------------------------------- components

void TReader::ReadSignature()
{
    std::uint8_t signature[4];
    Read(signature, 4);
    if (std::memcmp(signature, "TPF0", 4) != 0)
        throw EReadError("Invalid stream format: the signature \"TPF0\" is missing");
}

TComponent* TReader::ReadRootComponent(TComponent* root)
{
    ReadSignature();
    // Held from here until the function returns or rethrows, covering the Loaded steps and
    // Resolve, which may take the lock again on this thread.
    TNameSpaceLock::WriteGuard nameSpace;
    TComponent* const given = root;
    bool created = false;
    try {
        if (NextValue() >= 0xF0) { // prefix and child position mean nothing for the root
            if (ReadByte() & 2)
                ReadInteger();
        }
        if (root) {
            ReadStr(); // the class name is not compared with the root's class
            const std::string name = ReadStr();
            std::string unique = name;
            // The root gets a name no global root has: with Form and Form_1 registered, a root
            // read as Form becomes Form_2.
            for (int i = 1; TGlobalRoots::Find(unique); ++i)
                unique = name + "_" + std::to_string(i);
            root->SetName(unique);
        } else {
            const std::int64_t classAt = Offset();
            const std::string className = ReadStr();
            const TClassDescription* description = TClassRegistry::FindClass(className);
            if (!description)
                throw EClassNotFound("Class " + className + " not found");
            if (!description->Create)
                FailAt("Class " + description->ClassName() + " is no component and cannot be read as an object",
                       classAt);
            // Created without an owner; if anything below throws, it is deleted in the handler.
            root = description->Create(nullptr);
            created = true;
            root->SetName(ReadStr());
        }
        FRoot = root;
        // FLoaded starts with the root alone, so the root's Loaded runs first and the children's
        // follow in the order they finished reading.
        FLoaded.assign(1, root);
        root->SetState(TComponentState::csLoading, true);
        root->SetState(TComponentState::csReading, true);
        {
            Level level(*this);
            ReadData(root);
        }
        // Local references are set before csReading is cleared and before any Loaded step runs, so
        // Loaded sees them. Global references are resolved after Loaded, which may register roots.
        ResolveLocalReferences();
        root->SetState(TComponentState::csReading, false);
        // The size is rechecked on every pass because Forget can shrink FLoaded if a Loaded step
        // destroys a component.
        for (std::size_t i = 0; i < FLoaded.size(); ++i)
            RunLoaded(FLoaded[i], DescriptionOf(FLoaded[i]));
        TPendingReferences::Resolve();
    } catch (...) {
        // A given root drops only the entries recorded by reads into it. A created root was never
        // given, so the call receives nullptr.
        TPendingReferences::Drop(given); // nullptr: all of them
        FLocalReferences.clear();
        FLoaded.clear();
        if (created)
            delete root;
        throw;
    }
    FLoaded.clear();
    return root;
}

void TReader::ReadData(TComponent* instance)
{
    // FRecord is saved and restored, so a property error inside a child names the child rather
    // than its parent.
    TComponent* const savedRecord = FRecord;
    FRecord = instance;
    while (!EndOfList())
        ReadProperty(instance);
    ReadListEnd();
    const TClassDescription* description = DescriptionOf(instance);
    TComponent* parent = instance;
    TComponent* owner = nullptr;
    // A description may redirect where children attach and who owns them; with no owner given, the
    // read's root owns them.
    if (description && description->GetChildParent)
        parent = description->GetChildParent(instance);
    if (description && description->GetChildOwner)
        owner = description->GetChildOwner(instance);
    if (!owner)
        owner = FRoot;
    while (!EndOfList())
        ReadChildComponent(parent, owner);
    ReadListEnd();
    FRecord = savedRecord;
}

const TClassDescription* TReader::FindComponentClass(const std::string& className, std::int64_t at)
{
    // The last class found is cached, so a run of children of one class skips both lookups.
    if (FLastChildDescription && className == FLastChildClass)
        return FLastChildDescription;
    const TClassDescription* found = nullptr;
    // The root's field classes are searched first, compared by TNameText::Same; the registry is
    // searched only when none of them can create a component.
    if (const TClassDescription* rootDescription = DescriptionOf(FRoot))
        for (const std::string& fieldClass : rootDescription->FieldClasses)
            if (TNameText::Same(fieldClass, className)) {
                const TClassDescription* description = TClassDescriptions::Find(fieldClass);
                if (description && description->Create) {
                    found = description;
                    break;
                }
            }
    if (!found) {
        found = TClassRegistry::FindClass(className);
        if (!found)
            throw EClassNotFound("Class " + className + " not found");
        if (!found->Create)
            FailAt("Class " + found->ClassName() + " is no component and cannot be read as an object", at);
    }
    FLastChildClass = className;
    FLastChildDescription = found;
    return found;
}

void TReader::ReadChildComponent(TComponent* parent, TComponent* owner)
{
    Level level(*this);
    int flags = 0;
    std::int32_t position = 0;
    if (NextValue() >= 0xF0) {
        flags = ReadByte() & 0x0F;
        if (flags & 2)
            position = ReadInteger();
    }
    const std::int64_t classAt = Offset();
    const std::string className = ReadStr();
    const std::string name = ReadStr();

    TComponent* child = nullptr;
    bool created = false;
    // An inherited child already exists in the root and is not created. Its current parent, when
    // its description reports one, replaces the parent passed in.
    if (flags & 1) {
        child = FRoot->FindComponent(name);
        if (!child)
            Fail("Inherited component " + name + " not found");
        const TClassDescription* description = DescriptionOf(child);
        if (description && description->GetParentComponent)
            if (TComponent* current = description->GetParentComponent(child))
                parent = current;
        child->SetState(TComponentState::csLoading, true);
    } else {
        const TClassDescription* description = FindComponentClass(className, classAt);
        child = description->Create(owner);
        created = true;
        // Until the second try is reached, a failure deletes the new child here; afterwards the
        // handler below does.
        try {
            child->SetState(TComponentState::csLoading, true);
            if (description->Attach)
                description->Attach(child, parent);
            child->SetName(name);
        } catch (...) {
            delete child;
            throw;
        }
    }
    try {
        child->SetState(TComponentState::csReading, true);
        ReadData(child);
        child->SetState(TComponentState::csReading, false);
        // The position is applied after the child's own data and children have been read.
        if (flags & 2) {
            const TClassDescription* parentDescription = DescriptionOf(parent);
            if (parentDescription && parentDescription->SetChildOrder)
                parentDescription->SetChildOrder(parent, child, position);
        }
        // Pushed after its own children were read, so FLoaded is in post-order below the root:
        // root R, child A and grandchild B give R, B, A.
        FLoaded.push_back(child);
    } catch (...) {
        if (created)
            delete child;
        throw;
    }
}

void TReader::ReadProperty(TPersistent* instance)
{
    // Every error of the entry, also a stream that ends inside its path, names the object, the
    // path as far as it was read and the offset where the entry began.
    const std::int64_t at = Offset();
    std::string path;
    try {
        ReadStr(path);
        TPersistent* object = instance;
        std::string_view rest = path;
        // Each part before a dot steps into an object: for "Font.Size", Font is looked up on the
        // instance and Size is then looked up on the object it holds.
        for (std::size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
            const std::string_view part = rest.substr(0, dot);
            rest.remove_prefix(dot + 1);
            const TClassDescription* description = DescriptionOf(object);
            const TPropertyInfo* property = description ? description->FindProperty(part) : nullptr;
            if (!property)
                throw EReadError("Property " + std::string(part) + " does not exist");
            // Only objects that the object holds are entered: a path must not reach through a
            // reference into a component that lives elsewhere.
            TPersistent* value = property->Kind == TTypeKind::tkClass && property->GetObject
                                     ? property->GetObject(object)
                                     : nullptr;
            // A null value or a component that is only referenced stops the path; plain objects,
            // such as a font, count as held.
            if (!value || (!property->HoldsValue && dynamic_cast<TComponent*>(value)))
                throw EReadError("Invalid property path");
            object = value;
        }
        const TClassDescription* description = DescriptionOf(object);
        const TPropertyInfo* property = description ? description->FindProperty(rest) : nullptr;
        if (property) {
            // These kinds have no accessor slot in TPropertyInfo, so they are refused before
            // HasSetter could report them as read-only.
            if (property->Kind == TTypeKind::tkWChar || property->Kind == TTypeKind::tkInt64 ||
                property->Kind == TTypeKind::tkOther)
                throw EReadError("Property " + property->Name + " cannot be read from a stream");
            if (!property->HasSetter())
                throw EReadError("Property " + property->Name + " is read-only");
            ReadPropValue(object, *property);
        } else {
            // An unknown name goes to the description's DefineProperties, which offers its defined
            // values through DefineProperty and DefineBinaryProperty. The one whose name matches
            // clears FPropPending and reads the value.
            FPropName.assign(rest);
            FPropPending = true;
            if (description && description->DefineProperties)
                description->DefineProperties(object, *this);
            if (FPropPending) {
                FPropPending = false;
                throw EReadError("Property " + std::string(rest) + " does not exist");
            }
        }
    } catch (const std::exception& e) {
        FPropPending = false;
        // The error names the record being read, or its class when the record has no name, since
        // the object at the end of a path may be no component.
        const std::string objectName = FRecord->Name().empty() ? FRecord->ClassName() : FRecord->Name();
        throw EReadError("Error reading " + objectName + "." + path + " at offset " + std::to_string(at) + ": " +
                         e.what());
    }
}

void TReader::ReadPropValue(TPersistent* instance, const TPropertyInfo& property)
{
    switch (property.Kind) {
    case TTypeKind::tkInteger: {
        std::int32_t value = 0;
        // An integer property may be stored as an identifier, mapped to its value through the
        // ident map of the declared type.
        if (NextValue() == vaIdent) {
            ReadValue();
            const std::string ident = ReadStr();
            if (!TIdentMaps::IdentToInt(property.TypeName, ident, value))
                throw EReadError("Invalid property value " + ident);
        } else {
            value = ReadInteger();
        }
        // Widen narrows the value to the declared width and sign before the setter sees it.
        property.SetOrd(instance, property.Widen(value));
        return;
    }
    case TTypeKind::tkChar:
        property.SetOrd(instance, static_cast<std::uint8_t>(ReadChar()));
        return;
    case TTypeKind::tkEnumeration: {
        const std::string name = ReadIdent();
        for (std::size_t i = 0; i < property.Names.size(); ++i)
            if (TNameText::Same(property.Names[i], name)) {
                property.SetOrd(instance, static_cast<std::int32_t>(i));
                return;
            }
        throw EReadError("Invalid property value " + name);
    }
    case TTypeKind::tkSet: {
        ExpectValue({vaSet}, "Set value");
        std::uint32_t bits = 0;
        for (std::string name = ReadStr(); !name.empty(); name = ReadStr()) {
            std::size_t i = 0;
            // Set example: with Names {a, b, c}, the set [a, c] gives bits 0b101 = 5. A name past
            // the 32nd element is refused, since it has no bit.
            while (i < property.Names.size() && i < 32 && !TNameText::Same(property.Names[i], name))
                ++i;
            if (i == property.Names.size() || i == 32)
                throw EReadError("Invalid property value " + name);
            bits |= std::uint32_t(1) << i;
        }
        property.SetOrd(instance, static_cast<std::int32_t>(bits));
        return;
    }
    case TTypeKind::tkFloat: {
        double value = ReadFloat();
        if (property.FloatType == TPropertyInfo::TFloatType::ftSingle)
            value = static_cast<float>(value);
        property.SetFloat(instance, value);
        return;
    }
    case TTypeKind::tkString:
        property.SetStr(instance, ReadString());
        return;
    case TTypeKind::tkClass: {
        // nil clears the reference, vaCollection reads into the collection the property holds, and
        // identifiers (False and True among them) are component references.
        const TValueType tag = NextValue();
        if (tag == vaNil) {
            ReadValue();
            property.SetObject(instance, nullptr);
        } else if (tag == vaCollection) {
            ReadValue();
            TPersistent* collection = property.GetObject ? property.GetObject(instance) : nullptr;
            const TClassDescription* description = DescriptionOf(collection);
            if (!description || !description->IsCollection())
                throw EReadError("Property " + property.Name + " does not hold a collection");
            ReadCollection(collection);
        } else if (tag == vaIdent || tag == vaFalse || tag == vaTrue) {
            ReadReference(instance, property);
        } else {
            Fail("Invalid property value");
        }
        return;
    }
    case TTypeKind::tkMethod: {
        if (NextValue() == vaNil) {
            ReadValue();
            property.SetMethod(instance, TMethod{});
            return;
        }
        const std::string name = ReadIdent();
        const TClassDescription* rootDescription = DescriptionOf(FRoot);
        const TPublishedMethod* method = rootDescription ? rootDescription->FindMethod(name) : nullptr;
        if (!method)
            throw EReadError("Method " + name + " not found");
        // Only methods published by the root's class are accepted, and the handler is bound to the
        // root.
        property.SetMethod(instance, TMethod{method->Name, FRoot});
        return;
    }
    case TTypeKind::tkVariant:
        property.SetVariant(instance, ReadVariant());
        return;
    default:
        throw EReadError("Property " + property.Name + " cannot be read from a stream");
    }
}

void TReader::ReadCollection(TPersistent* collection)
{
    Level level(*this);
    const TClassDescription* description = DescriptionOf(collection);
    // Existing items are cleared only when the stream lists at least one item; an empty collection
    // value keeps them.
    if (!EndOfList() && description->CollectionClear) {
        // References waiting to be set on the items go with them.
        const int count = description->CollectionCount ? description->CollectionCount(collection) : 0;
        // References waiting to be set on the old items are removed first, so no pending entry
        // points at an item freed by CollectionClear.
        for (int i = 0; i < count && description->CollectionItem; ++i) {
            TPersistent* item = description->CollectionItem(collection, i);
            TPendingReferences::DropInstance(item);
            std::erase_if(FLocalReferences, [item](const LocalReference& r) { return r.Instance == item; });
        }
        description->CollectionClear(collection);
    }
    while (!EndOfList()) {
        const TValueType tag = NextValue();
        if (tag == vaInt8 || tag == vaInt16 || tag == vaInt32)
            ReadInteger(); // order number
        TPersistent* item = description->CollectionAdd(collection);
        ReadListBegin();
        while (!EndOfList())
            ReadProperty(item);
        ReadListEnd();
    }
    ReadListEnd();
}

void TReader::ReadReference(TPersistent* instance, const TPropertyInfo& property)
{
    const std::string ident = ReadIdent();
    const std::size_t dot = ident.find('.');
    // No dot ("Button1") or a leading dot (".Button1", stored without the dot) gives a local
    // reference resolved against this root. "Form1.Button1" goes to the global pending list.
    if (dot == std::string::npos || dot == 0) {
        FLocalReferences.push_back({instance, &property, FRecord, dot == 0 ? ident.substr(1) : ident});
        return;
    }
    TPendingReferences::Entry entry;
    entry.Instance = instance;
    entry.Property = &property;
    entry.Record = FRecord;
    entry.ReadRoot = FRoot;
    entry.RootName = ident.substr(0, dot);
    entry.Name = ident.substr(dot + 1);
    TPendingReferences::Add(std::move(entry));
}

void TReader::ResolveLocalReferences()
{
    // Moved out first, so a setter that destroys components triggers Forget on an empty member
    // list rather than on the list being walked.
    std::vector<LocalReference> references = std::move(FLocalReferences);
    FLocalReferences.clear();
    for (std::size_t i = 0; i < references.size(); ++i) {
        const LocalReference& reference = references[i];
        TComponent* target = FRoot->FindComponent(reference.Name);
        if (target && !Accepts(*reference.Property, target))
            target = nullptr;
        if (!target && TNameText::Same(reference.Name, "Owner") && Accepts(*reference.Property, FRoot))
            target = FRoot;
        reference.Property->SetObject(reference.Instance, target);
    }
}

void TReader::Forget(TComponent* component)
{
    if (!FLoaded.empty())
        FLoaded.erase(std::remove(FLoaded.begin(), FLoaded.end(), component), FLoaded.end());
    if (!FLocalReferences.empty())
        std::erase_if(FLocalReferences, [component](const LocalReference& r) {
            return r.Record == component || r.Instance == static_cast<TPersistent*>(component);
        });
}

void TReader::DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc&, bool)
{
    // Only the first matching definition while a name is pending reads the value; any others for
    // the same entry are ignored.
    if (!FPropPending || !readData || !TNameText::Same(name, FPropName))
        return;
    FPropPending = false;
    readData(*this);
}

void TReader::DefineBinaryProperty(const std::string& name, const TBinaryReaderProc& readData, const TStreamProc&,
                                   bool)
{
    if (!FPropPending || !readData || !TNameText::Same(name, FPropName))
        return;
    FPropPending = false;
    ExpectValue({vaBinary}, "Binary value");
    TBinaryValue value;
    value.Bytes = ReadBinaryPayload();
    // The offset of the binary payload's first byte in the stream: the position after reading
    // minus the payload size.
    value.Offset = Offset() - static_cast<std::int64_t>(value.Bytes.size());
    readData(value);
}
