/*
 * Walks the streamed object format with TReader and builds lint trees without creating model
 * objects. A menu file becomes a TLintTree of items carrying the properties the rules judge. From
 * a project file only the root object's binary "Items.Data" property is kept; it is decoded into
 * TTreeNodes and passed to TLintTreeBuilder. Each object record is a header, a property list
 * closed by a list end, then child records closed by another list end. EnterLevel and LeaveLevel
 * bracket every nesting, and properties the walker does not use are skipped by their value tag.
 */
#include "lint/TLintFileReader.h"

#include "base/EInvalidGraphic.h"
#include "base/TLittleEndian.h"
#include "base/TNameText.h"
#include "graphics/TBmpDecoder.h"
#include "lint/TLintTreeBuilder.h"
#include "model/TTreeNodes.h"
#include "stream/TMemoryStream.h"
#include "stream/TNodeData.h"
#include "stream/TReader.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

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
        // The root record is the popup menu itself, and its properties are skipped. The children
        // that follow are the first-level items, so they get parent -1.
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
        FReader.ReadObjectHeader();
        std::vector<std::uint8_t> nodeData;
        std::uint64_t nodeDataOffset = 0; // in the file, so that errors name file offsets
        bool hasNodes = false;
        while (!FReader.EndOfList()) {
            const std::string path = FReader.ReadStr();
            const TValueType tag = FReader.ReadValue();
            // Only a binary "Items.Data" is kept, and a later one replaces an earlier one. Under
            // that name, any other tag is skipped like an unknown property.
            if (TNameText::Same(path, "Items.Data") && tag == vaBinary) {
                // The payload is a 4-byte length followed by the node data.
                nodeDataOffset = static_cast<std::uint64_t>(FReader.Offset()) + 4;
                nodeData = FReader.ReadBinaryPayload();
                hasNodes = true;
            } else {
                FReader.SkipPayload(tag);
            }
        }
        FReader.ReadListEnd();
        // The root component's child objects are passed over whole, descendants included.
        while (!FReader.EndOfList())
            SkipObject();
        FReader.ReadListEnd();
        FReader.LeaveLevel();
        // Without "Items.Data", the outline is built from an empty node list.
        TTreeNodes nodes;
        if (hasNodes)
            TNodeData::Read(nodeData, nodes, nodeDataOffset);
        return TLintTreeBuilder::Outline(nodes);
    }

private:
    // Reads one item record. Its properties come first, then the entry is added so its index
    // exists before its child records name it as their parent.
    void Item(TLintTree& tree, int parent)
    {
        FReader.EnterLevel();
        FReader.ReadObjectHeader();
        TLintEntry entry;
        while (!FReader.EndOfList()) {
            const std::string path = FReader.ReadStr();
            const TValueType tag = FReader.ReadValue();
            // A known property stored with an unexpected tag falls to the last branch, is skipped
            // and keeps its default. GroupIndex keeps the low 8 bits and ShortCut the low 16 bits,
            // so a stored group index of 300 reads as 44.
            if (TNameText::Same(path, "Caption") && (tag == vaString || tag == vaLString))
                entry.Caption = FReader.ReadLengthString(tag);
            else if (TNameText::Same(path, "Visible"))
                Boolean(tag, entry.Visible);
            else if (TNameText::Same(path, "Enabled"))
                Boolean(tag, entry.Enabled);
            else if (TNameText::Same(path, "Checked"))
                Boolean(tag, entry.Checked);
            else if (TNameText::Same(path, "Default"))
                Boolean(tag, entry.Default);
            else if (TNameText::Same(path, "RadioItem"))
                Boolean(tag, entry.RadioItem);
            else if (TNameText::Same(path, "GroupIndex") && IsInteger(tag))
                entry.GroupIndex = FReader.ReadIntegerPayload(tag) & 0xFF;
            else if (TNameText::Same(path, "ShortCut") && IsInteger(tag))
                entry.ShortCut = FReader.ReadIntegerPayload(tag) & 0xFFFF;
            else if (TNameText::Same(path, "Break") && tag == vaIdent) {
                // An identifier other than the three break names leaves BreakKind as it was.
                const std::string name = FReader.ReadStr();
                if (TNameText::Same(name, "mbNone"))
                    entry.BreakKind = TLintEntry::NoBreak;
                else if (TNameText::Same(name, "mbBreak"))
                    entry.BreakKind = TLintEntry::Break;
                else if (TNameText::Same(name, "mbBarBreak"))
                    entry.BreakKind = TLintEntry::BarBreak;
            } else if (TNameText::Same(path, "Bitmap.Data") && tag == vaBinary) {
                // The whole value is read, then only its headers are inspected.
                const std::vector<std::uint8_t> value = FReader.ReadBinaryPayload();
                TLintFileReader::ReadBitmapHeader(value, entry);
            } else {
                FReader.SkipPayload(tag);
            }
        }
        FReader.ReadListEnd();
        const int index = tree.Add(parent, std::move(entry));
        // Child records are read recursively, so each subtree follows its parent in the tree's
        // order.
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
            if (TNameText::Same(name, "True"))
                value = true;
            else if (TNameText::Same(name, "False"))
                value = false;
        } else {
            // The payload of any other tag is still consumed, so the reader stays at the next
            // property name.
            FReader.SkipPayload(tag);
        }
    }

    // An object record's header and its properties, none of which is kept.
    void HeaderAndSkippedProperties()
    {
        FReader.ReadObjectHeader();
        while (!FReader.EndOfList()) {
            FReader.ReadStr();
            FReader.SkipValue();
        }
        FReader.ReadListEnd();
    }

    // Skips one object record and all of its descendants, recursing as deep as the file nests.
    void SkipObject()
    {
        FReader.EnterLevel();
        HeaderAndSkippedProperties();
        while (!FReader.EndOfList())
            SkipObject();
        FReader.ReadListEnd();
        FReader.LeaveLevel();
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
    // The value as the menu's reader takes it: a 4-byte image size N, then N bytes of BMP file,
    // whose headers are checked as the decoder checks them.
    constexpr std::size_t SizeField = 4;
    // These defaults make every early return below report a bitmap that is present but unreadable.
    // BitmapBytes counts the whole value, including the size field.
    entry.HasBitmap = true;
    entry.BitmapReadable = false;
    entry.BitmapBytes = static_cast<std::int64_t>(value.size());
    if (value.size() < SizeField)
        return;
    const auto size = static_cast<std::int32_t>(TLittleEndian::U32(value.data()));
    // A stored size of zero means no image, and the entry counts as having no bitmap.
    if (size == 0) {
        entry.HasBitmap = false;
        entry.BitmapReadable = true;
        return;
    }
    // A negative size, or one larger than the bytes that follow, leaves the bitmap unreadable. For
    // example, a 20-byte value passes with size 16 but not with size 17.
    if (size < 0 || static_cast<std::size_t>(size) > value.size() - SizeField)
        return;
    // Only EInvalidGraphic is caught. In that case width and height stay 0 and BitmapReadable
    // stays false.
    try {
        const TBmpInfo info = TBmpDecoder::ReadInfo(value.subspan(SizeField, static_cast<std::size_t>(size)));
        entry.BitmapWidth = info.Width;
        entry.BitmapHeight = info.Height;
        entry.BitmapReadable = true;
    } catch (const EInvalidGraphic&) {
    }
}
