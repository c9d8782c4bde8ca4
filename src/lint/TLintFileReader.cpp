#include "lint/TLintFileReader.h"

#include "lint/TLintTreeBuilder.h"
#include "model/TTreeNodes.h"
#include "stream/TMemoryStream.h"
#include "stream/TNodeData.h"
#include "stream/TReader.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool SameText(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == 0;
}

std::uint32_t Get32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

class Walker {
public:
    explicit Walker(TStream& stream) : FReader(stream) {}

    TLintTree Menu()
    {
        TLintTree tree(true);
        // An item record takes at least 13 bytes; most take twice that and more.
        tree.Reserve(static_cast<int>(std::min<std::int64_t>(FReader.Remaining() / 32, 1 << 20)));
        FReader.ReadSignature();
        FReader.EnterLevel();
        HeaderAndSkippedProperties();
        while (!FReader.EndOfList())
            Item(tree, -1);
        FReader.ReadListEnd();
        FReader.LeaveLevel();
        return tree;
    }

    TLintTree Project()
    {
        FReader.ReadSignature();
        FReader.EnterLevel();
        Header();
        std::vector<std::uint8_t> nodeData;
        std::uint64_t nodeDataOffset = 0; // in the file, so that errors name file offsets
        bool hasNodes = false;
        while (!FReader.EndOfList()) {
            const std::string path = FReader.ReadStr();
            const TValueType tag = FReader.ReadValue();
            if (SameText(path, "Items.Data") && tag == vaBinary) {
                // The payload is a 4-byte length followed by the node data.
                nodeDataOffset = static_cast<std::uint64_t>(FReader.Offset()) + 4;
                nodeData = FReader.ReadBinaryPayload();
                hasNodes = true;
            } else {
                SkipPayload(tag);
            }
        }
        FReader.ReadListEnd();
        while (!FReader.EndOfList())
            SkipObject();
        FReader.ReadListEnd();
        FReader.LeaveLevel();
        TTreeNodes nodes;
        if (hasNodes)
            TNodeData::Read(nodeData, nodes, nodeDataOffset);
        return TLintTreeBuilder::Outline(nodes);
    }

private:
    // Prefix, class name and name of an object record.
    void Header()
    {
        if (FReader.NextValue() >= 0xF0) {
            const int flags = FReader.ReadByte() & 0x0F;
            if (flags & 2)
                FReader.ReadInteger();
        }
        FReader.ReadStr();
        FReader.ReadStr();
    }

    void Item(TLintTree& tree, int parent)
    {
        FReader.EnterLevel();
        Header();
        TLintEntry entry;
        while (!FReader.EndOfList()) {
            const std::string path = FReader.ReadStr();
            const TValueType tag = FReader.ReadValue();
            if (SameText(path, "Caption") && (tag == vaString || tag == vaLString))
                entry.Caption = FReader.ReadLengthString(tag);
            else if (SameText(path, "Visible"))
                Boolean(tag, entry.Visible);
            else if (SameText(path, "Enabled"))
                Boolean(tag, entry.Enabled);
            else if (SameText(path, "Checked"))
                Boolean(tag, entry.Checked);
            else if (SameText(path, "Default"))
                Boolean(tag, entry.Default);
            else if (SameText(path, "RadioItem"))
                Boolean(tag, entry.RadioItem);
            else if (SameText(path, "GroupIndex") && IsInteger(tag))
                entry.GroupIndex = FReader.ReadIntegerPayload(tag) & 0xFF;
            else if (SameText(path, "ShortCut") && IsInteger(tag))
                entry.ShortCut = FReader.ReadIntegerPayload(tag) & 0xFFFF;
            else if (SameText(path, "Break") && tag == vaIdent) {
                const std::string name = FReader.ReadStr();
                if (SameText(name, "mbNone"))
                    entry.BreakKind = TLintEntry::NoBreak;
                else if (SameText(name, "mbBreak"))
                    entry.BreakKind = TLintEntry::Break;
                else if (SameText(name, "mbBarBreak"))
                    entry.BreakKind = TLintEntry::BarBreak;
            } else if (SameText(path, "Bitmap.Data") && tag == vaBinary) {
                const std::vector<std::uint8_t> value = FReader.ReadBinaryPayload();
                TLintFileReader::ReadBitmapHeader(value, entry);
            } else {
                SkipPayload(tag);
            }
        }
        FReader.ReadListEnd();
        const int index = tree.Add(parent, std::move(entry));
        while (!FReader.EndOfList())
            Item(tree, index);
        FReader.ReadListEnd();
        FReader.LeaveLevel();
    }

    static bool IsInteger(TValueType tag) { return tag == vaInt8 || tag == vaInt16 || tag == vaInt32; }

    // False / True as tags or as identifiers in any letter case; other values are passed over.
    void Boolean(TValueType tag, bool& value)
    {
        if (tag == vaFalse || tag == vaTrue) {
            value = tag == vaTrue;
        } else if (tag == vaIdent) {
            const std::string name = FReader.ReadStr();
            if (SameText(name, "True"))
                value = true;
            else if (SameText(name, "False"))
                value = false;
        } else {
            SkipPayload(tag);
        }
    }

    // An object record's header and its properties, none of which is kept.
    void HeaderAndSkippedProperties()
    {
        Header();
        while (!FReader.EndOfList()) {
            FReader.ReadStr();
            SkipValue();
        }
        FReader.ReadListEnd();
    }

    void SkipObject()
    {
        FReader.EnterLevel();
        HeaderAndSkippedProperties();
        while (!FReader.EndOfList())
            SkipObject();
        FReader.ReadListEnd();
        FReader.LeaveLevel();
    }

    void SkipValue() { SkipPayload(FReader.ReadValue()); }

    void SkipPayload(TValueType tag)
    {
        std::uint8_t scratch[10];
        switch (tag) {
        case vaNull:
        case vaFalse:
        case vaTrue:
        case vaNil:
            return;
        case vaList:
            FReader.EnterLevel();
            while (!FReader.EndOfList())
                SkipValue();
            FReader.ReadListEnd();
            FReader.LeaveLevel();
            return;
        case vaInt8:
        case vaInt16:
        case vaInt32:
            FReader.ReadIntegerPayload(tag);
            return;
        case vaExtended:
            FReader.Read(scratch, 10);
            return;
        case vaString:
        case vaLString:
            FReader.ReadLengthString(tag);
            return;
        case vaIdent:
            FReader.ReadStr();
            return;
        case vaBinary:
            FReader.ReadBinaryPayload();
            return;
        case vaSet:
            while (!FReader.ReadStr().empty()) {
            }
            return;
        case vaCollection:
            FReader.EnterLevel();
            while (!FReader.EndOfList()) {
                if (IsInteger(FReader.NextValue()))
                    FReader.ReadInteger();
                FReader.ReadListBegin();
                while (!FReader.EndOfList()) {
                    FReader.ReadStr();
                    SkipValue();
                }
                FReader.ReadListEnd();
            }
            FReader.ReadListEnd();
            FReader.LeaveLevel();
            return;
        case vaSingle:
            FReader.Read(scratch, 4);
            return;
        case vaCurrency:
        case vaDate:
            FReader.Read(scratch, 8);
            return;
        case vaWString:
            FReader.ReadWideStringPayload();
            return;
        }
    }

    TReader FReader;
};

} // namespace

TLintTree TLintFileReader::ReadMenu(TStream& stream)
{
    Walker walker(stream);
    return walker.Menu();
}

TLintTree TLintFileReader::ReadProject(TStream& stream)
{
    Walker walker(stream);
    return walker.Project();
}

void TLintFileReader::ReadBitmapHeader(std::span<const std::uint8_t> value, TLintEntry& entry)
{
    // BMP file header: "BM", file size, two reserved words, pixel offset (14 bytes); then the
    // information header, its size first: 12 (core: 16-bit width and height) or more (32-bit).
    constexpr std::size_t SizeField = 4, FileHeader = 14;
    entry.HasBitmap = false;
    entry.BitmapReadable = true;
    entry.BitmapBytes = static_cast<std::int64_t>(value.size());
    if (value.size() < SizeField) {
        entry.HasBitmap = true;
        entry.BitmapReadable = false;
        return;
    }
    const auto size = static_cast<std::int32_t>(Get32(value, 0));
    if (size == 0)
        return;
    entry.HasBitmap = true;
    const std::span<const std::uint8_t> image = value.subspan(SizeField);
    if (size < 0 || static_cast<std::uint64_t>(size) > image.size() || image.size() < FileHeader + 4 ||
        image[0] != 'B' || image[1] != 'M') {
        entry.BitmapReadable = false;
        return;
    }
    const std::size_t available = static_cast<std::size_t>(size);
    const std::uint32_t header = Get32(image, FileHeader);
    if (header == 12 && available >= FileHeader + 12) {
        entry.BitmapWidth = image[FileHeader + 4] | image[FileHeader + 5] << 8;
        entry.BitmapHeight = image[FileHeader + 6] | image[FileHeader + 7] << 8;
    } else if (header >= 40 && available >= FileHeader + 12) {
        entry.BitmapWidth = static_cast<std::int32_t>(Get32(image, FileHeader + 4));
        const auto height = static_cast<std::int32_t>(Get32(image, FileHeader + 8));
        entry.BitmapHeight = height == INT32_MIN ? height : std::abs(height);
    } else {
        entry.BitmapReadable = false;
    }
}
