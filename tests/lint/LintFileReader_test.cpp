// Reading stored files for the design check: item properties by their stored values, the BMP
// header of a stored bitmap, the outline of a project file, and the reader's errors.
#include "lint/TLintFileReader.h"
#include "lint/TLintTreeBuilder.h"

#include "base/EReadError.h"
#include "graphics/TBitmap.h"
#include "model/TComponent.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"
#include "stream/TMemoryStream.h"
#include "stream/TProjectFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Joins the parts into one byte string, taking from each part exactly the count at the same
// position in sizes. The counts are needed because the parts hold embedded NUL bytes, where a
// plain C-string append would stop. sizes must have at least as many entries as parts.
std::string Bytes(std::initializer_list<const char*> parts, std::initializer_list<std::size_t> sizes)
{
    std::string out;
    auto size = sizes.begin();
    for (const char* part : parts)
        out.append(part, *size++);
    return out;
}

TEST(LintFileReader, TakesTheStoredValuesOfAnItemAndPassesOverTheRest)
{
    const std::string stream = Bytes(
        {
            "TPF0",
            "\x0ATPopupMenu\x00",                      // root header, unnamed
            "\x09" "Alignment\x07\x08paCenter",        // a root property, passed over
            "\x00",                                    // end of the root's properties
            "\x09TMenuItem\x00",                       // item header
            "\x07" "Caption\x06\x04Main",              // Caption
            "\x07visible\x07\x05" "FALSE",             // Visible as an identifier, any letter case
            "\x0AGroupIndex\x03\x2C\x01",              // 300: the low 8 bits, 44
            "\x05" "Break\x07\x0AMBBARBREAK",          // Break
            "\x03Tag\x01\x02\x05\x06\x01x\x00",        // unknown, a list value
            "\x08ShortCut\x03\x53\x40",                // Ctrl+S
            "\x07" "Enabled\x08",                      // Enabled False ...
            "\x07" "Enabled\x09",                      // ... then True: the last one counts
            "\x07" "Default\x02\x01",                  // a value of another kind: passed over
            "\x00",                                    // end of properties
            "\x09TMenuItem\x00\x07" "Checked\x09\x00", // a sub-item, checked
            "\x00",                                    // its children
            "\x00",                                    // the children of "Main"
            "\x00",                                    // the root's children
        },
        {4, 12, 20, 1, 11, 14, 15, 14, 18, 11, 12, 9, 9, 10, 1, 21, 1, 1, 1});
    TMemoryStream memory(stream);
    // The reader walks the whole nested stream. Only the menu items become entries; the root popup
    // menu is not one, so a main item and one sub-item give two entries.
    const TLintTree tree = TLintFileReader::ReadMenu(memory);
    ASSERT_EQ(tree.Count(), 2);
    const TLintEntry& main = tree[0];
    EXPECT_EQ(main.Caption, "Main");
    EXPECT_FALSE(main.Visible);
    EXPECT_TRUE(main.Enabled);
    EXPECT_FALSE(main.Default);
    EXPECT_EQ(main.GroupIndex, 44);
    EXPECT_EQ(main.BreakKind, TLintEntry::BarBreak);
    // The expected value is the two ShortCut value bytes read low byte first: 0x53, then 0x40.
    EXPECT_EQ(main.ShortCut, 0x4053);
    EXPECT_EQ(tree[1].Parent, 0);
    EXPECT_TRUE(tree[1].Checked);
    // The sub-item stores no Caption, so its entry keeps an empty one.
    EXPECT_EQ(tree[1].Caption, "");
}

TEST(LintFileReader, MalformedStreamsFailWithTheReadersError)
{
    // There are three malformed streams. The first has a wrong signature. In the second, the
    // item's class-name length byte promises more characters than remain. The third ends right
    // after a property's kind byte. Explicit lengths keep the embedded NULs.
    for (const std::string& bytes : {std::string("TPF1"), std::string("TPF0\x0ATPopupMenu\x00\x00\x09TMenu", 23),
                                    std::string("TPF0\x0ATPopupMenu\x00\x07" "Caption\x13", 25)}) {
        TMemoryStream memory(bytes);
        EXPECT_THROW(TLintFileReader::ReadMenu(memory), EReadError);
    }
}

// A "Bitmap.Data" value: the image size N, then a 24-bit BMP file with an information header of
// the given size, width and height (and depth), its pixel rows all there (less cutPixels bytes).
std::vector<std::uint8_t> BitmapValue(std::uint32_t header, int width, int height,
                                      std::optional<std::int32_t> n = std::nullopt, int depth = 24, std::size_t cutPixels = 0)
{
    std::vector<std::uint8_t> image = {'B', 'M'};
    // Pixel rows are padded up to a multiple of 4 bytes. Width 16 gives 48 bytes, width 20 gives
    // 60, and width 1 gives (3 + 3) / 4 * 4 = 4.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // The file is a 14-byte file header, then the information header, then every row. For header
    // 40 at 16x16: 14 + 40 + 48 * 16 = 822 bytes.
    image.resize(14 + header + stride * static_cast<std::size_t>(std::abs(height)) - cutPixels, 0);
    auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    // The pixel data is placed right after both headers.
    put(10, 14 + header, 4); // pixel data offset
    put(14, header, 4);
    // A 12-byte header holds 16-bit width and height. Sizes of 40 and above hold 32-bit ones. Any
    // other size gets no fields past its own size, as the unknown-header case needs.
    if (header == 12) {
        put(18, static_cast<std::uint32_t>(width), 2);
        put(20, static_cast<std::uint32_t>(height), 2);
        put(22, 1, 2);
        put(24, static_cast<std::uint32_t>(depth), 2);
    } else if (header >= 40) {
        put(18, static_cast<std::uint32_t>(width), 4);
        put(22, static_cast<std::uint32_t>(height), 4);
        put(26, 1, 2);
        put(28, static_cast<std::uint32_t>(depth), 2);
    }
    // An explicit n replaces the real image size in the leading size field. A negative n wraps
    // when cast to unsigned, which is how the negative-size case is written.
    const auto size = static_cast<std::uint32_t>(n ? *n : static_cast<std::int32_t>(image.size()));
    std::vector<std::uint8_t> value(4 + image.size());
    for (int i = 0; i < 4; ++i)
        value[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    // The BMP bytes follow the 4-byte size field, so image offset k sits at value index 4 + k.
    std::copy(image.begin(), image.end(), value.begin() + 4);
    return value;
}

TEST(LintFileReader, ReadsTheSizeOfAStoredBitmapFromItsHeadersAsTheDecoderDoes)
{
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Value;
        bool Has, Readable;
        int Width, Height;
    };
    std::vector<std::uint8_t> notBm = BitmapValue(40, 16, 16);
    // Index 5 is image byte 1, the 'M' of the signature.
    notBm[5] = 'X';
    const std::vector<Case> cases = {
        {"image size 0", {0, 0, 0, 0}, false, true, 0, 0},
        {"core header", BitmapValue(12, 20, 10), true, true, 20, 10},
        {"information header, top-down", BitmapValue(40, 16, -16), true, true, 16, 16},
        {"V5 header", BitmapValue(124, 48, 48), true, true, 48, 48},
        {"no BM", notBm, true, false, 0, 0},
        {"image size beyond the value", BitmapValue(40, 16, 16, 1000), true, false, 0, 0},
        {"negative image size", BitmapValue(40, 16, 16, -5), true, false, 0, 0},
        {"unknown header size", BitmapValue(20, 16, 16), true, false, 0, 0},
        // The decoder's checks: what it refuses, the menu's reader refuses.
        {"7 bits per pixel", BitmapValue(40, 16, 16, std::nullopt, 7), true, false, 0, 0},
        {"no plane", [] { auto v = BitmapValue(40, 16, 16); v[4 + 26] = 0; return v; }(), true, false, 0, 0},
        {"pixel rows cut short", BitmapValue(40, 16, 16, std::nullopt, 24, 1), true, false, 0, 0},
        {"width 0", BitmapValue(40, 0, 16), true, false, 0, 0},
        {"image size shorter than the image", BitmapValue(40, 16, 16, 60), true, false, 0, 0},
        {"value shorter than its size field", {1, 0}, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TLintEntry entry;
        TLintFileReader::ReadBitmapHeader(c.Value, entry);
        EXPECT_EQ(entry.HasBitmap, c.Has);
        EXPECT_EQ(entry.BitmapReadable, c.Readable);
        // Width and height are compared only for readable bitmaps. The top-down case stores height
        // -16 and still expects 16.
        if (c.Readable) {
            EXPECT_EQ(entry.BitmapWidth, c.Width);
            EXPECT_EQ(entry.BitmapHeight, c.Height);
        }
        // In every case, failed ones and the zero-size one included, the stored size is the whole
        // value's length, size field and all.
        EXPECT_EQ(entry.BitmapBytes, static_cast<std::int64_t>(c.Value.size()));
    }
}

TEST(LintFileReader, ProjectGivesTheOutlineBelowItsRoot)
{
    TTreeView view(nullptr);
    view.SetName("TreeView1");
    // The first top-level node is the outline's root. Its caption is not part of any path.
    TTreeNode* root = view.Items().AddChild(nullptr, "Menu...");
    TTreeNode* file = view.Items().AddChild(root, "File");
    view.Items().AddChild(file, "Open");
    view.Items().AddChild(root, "Edit");
    // This second top-level node lies outside the root, so the reader leaves it out. The three
    // entries are File, Open and Edit only.
    view.Items().AddChild(nullptr, "Never walked");
    TMemoryStream memory;
    TProjectFile::Write(memory, &view);
    // The stream is reset to its start so that the reader sees what Write produced from the
    // beginning.
    memory.SetPosition(0);
    const TLintTree tree = TLintFileReader::ReadProject(memory);
    ASSERT_EQ(tree.Count(), 3);
    // Entries are in depth-first order, so index 1 is Open, below File.
    EXPECT_EQ(tree.Path(1), (std::vector<std::string>{"File", "Open"}));
    EXPECT_EQ(tree.Path(2), (std::vector<std::string>{"Edit"}));
    // A project gives only the captions of the outline, with no item properties.
    EXPECT_FALSE(tree.HasProperties());
}

TEST(LintTreeBuilder, MenuCarriesTheItemsPropertiesAndTheBitmapsStoredSize)
{
    TComponent owner;
    // The owner takes the menu and every item, so they go when it is destroyed.
    auto* menu = new TPopupMenu(&owner);
    auto* item = new TMenuItem(&owner);
    item->SetCaption("A");
    item->SetBreak(mbBreak);
    item->SetShortCut(0x4053);
    TBitmap bitmap;
    bitmap.Width = 16;
    bitmap.Height = 16;
    bitmap.BitsPerPixel = 24;
    // 256 pixels fill the 16 by 16 bitmap.
    bitmap.Pixels.assign(256, 0xFF000000u);
    item->SetBitmap(bitmap);
    menu->Items()->Add(item);
    auto* sub = new TMenuItem(&owner);
    sub->SetVisible(false);
    item->Add(sub);

    const TLintTree tree = TLintTreeBuilder::Menu(*menu);
    ASSERT_EQ(tree.Count(), 2);
    EXPECT_EQ(tree[0].BreakKind, TLintEntry::Break);
    EXPECT_EQ(tree[0].ShortCut, 0x4053);
    EXPECT_TRUE(tree[0].HasBitmap);
    // The builder's bitmap size must match what the bitmap itself writes when saved, byte for
    // byte.
    EXPECT_EQ(tree[0].BitmapBytes, static_cast<std::int64_t>(bitmap.SaveToStreamData().size()));
    // The sub-item added under item becomes entry 1, with entry 0 as its parent.
    EXPECT_EQ(tree[1].Parent, 0);
    EXPECT_FALSE(tree[1].Visible);
}

} // namespace
