// The encoder writes exactly what a menu file stores for a bitmap.
#include "graphics/TBmpDecoder.h"
#include "graphics/TBmpEncoder.h"
#include "base/EInvalidGraphic.h"

#include "graphics/BmpBytes.h"

#include <gtest/gtest.h>

using namespace bmptest;

namespace {

TBitmap Rgb24(int width, int height, std::vector<std::uint32_t> pixels)
{
    TBitmap b;
    b.Width = width;
    b.Height = height;
    b.BitsPerPixel = 24;
    b.Pixels = std::move(pixels);
    return b;
}

TBitmap Indexed(int bpp, int width, int height, std::vector<std::uint32_t> palette, std::vector<std::uint8_t> indexes)
{
    TBitmap b;
    b.Width = width;
    b.Height = height;
    b.BitsPerPixel = bpp;
    b.Palette = std::move(palette);
    b.Indexes = std::move(indexes);
    for (const std::uint8_t i : b.Indexes)
        b.Pixels.push_back(0xFF000000u | b.Palette.at(i));
    return b;
}

}  // namespace

TEST(TBmpEncoder, OnePixel24BitImageIsThe58BytesOfTheMenuFileExample)
{
    const Bytes expected = {
        'B', 'M',               // type
        58, 0, 0, 0,            // file size N
        0, 0, 0, 0,             // reserved
        54, 0, 0, 0,            // pixel data offset
        40, 0, 0, 0,            // information header size
        1, 0, 0, 0,             // width 1
        1, 0, 0, 0,             // height 1 (bottom-up)
        1, 0,                   // 1 plane
        24, 0,                  // 24 bits per pixel
        0, 0, 0, 0,             // no compression
        4, 0, 0, 0,             // image size 4
        0, 0, 0, 0,             // horizontal resolution: not given
        0, 0, 0, 0,             // vertical resolution: not given
        0, 0, 0, 0,             // colours used: no table
        0, 0, 0, 0,             // important colours: all
        0x56, 0x34, 0x12, 0x00, // the pixel 0x123456 (blue, green, red), padded to 4 bytes
    };
    const TBitmap bitmap = Rgb24(1, 1, {0xFF123456});
    EXPECT_EQ(bitmap.SaveToBmp(), expected);
    EXPECT_EQ(TBmpEncoder::Encode(bitmap), expected);
}

TEST(TBmpEncoder, EmptyBitmapEncodesToNoBytes)
{
    EXPECT_TRUE(TBitmap().SaveToBmp().empty());
}

TEST(TBmpEncoder, IndexedImageWritesItsTableAndItsCountAsColoursUsed)
{
    // 3 x 2 at 4 bits with a 3-entry table.
    const TBitmap bitmap = Indexed(4, 3, 2, {0x112233, 0x445566, 0x778899}, {0, 1, 2, 2, 1, 0});
    const Bytes e = bitmap.SaveToBmp();
    ASSERT_EQ(e.size(), 14u + 40 + 12 + 8);
    EXPECT_EQ(Get32(e, 2), e.size());            // file size
    EXPECT_EQ(Get32(e, 10), 14u + 40 + 12);      // pixel offset after the 3 table entries
    EXPECT_EQ(Get16(e, 28), 4u);                 // bits per pixel
    EXPECT_EQ(Get32(e, 30), 0u);                 // no compression
    EXPECT_EQ(Get32(e, 34), 8u);                 // image size: 2 rows of 4 bytes
    EXPECT_EQ(Get32(e, 46), 3u);                 // colours used
    EXPECT_EQ(Get32(e, 50), 0u);                 // important colours
    EXPECT_EQ(Get32(e, 54), 0x112233u);          // entries: blue, green, red, 0
    EXPECT_EQ(Get32(e, 62), 0x778899u);
    // Rows bottom first: 2 1 0 then 0 1 2, nibbles high first, padded to 4 bytes.
    EXPECT_EQ(Bytes(e.begin() + 66, e.end()), (Bytes{0x21, 0x00, 0, 0, 0x01, 0x20, 0, 0}));
}

TEST(TBmpEncoder, CoreHeaderSourceIsWrittenWithTheCoreHeaderAndAFullThreeByteTable)
{
    TBitmap bitmap = Indexed(1, 9, 1, {0xFF0000}, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    bitmap.CoreHeader = true;
    const Bytes e = bitmap.SaveToBmp();
    const Bytes expected = {
        'B', 'M', 36, 0, 0, 0,   // file size 36
        0, 0, 0, 0,              // reserved
        32, 0, 0, 0,             // pixel offset 14 + 12 + 2 * 3
        12, 0, 0, 0,             // core header
        9, 0, 1, 0,              // width 9, height 1
        1, 0, 1, 0,              // 1 plane, 1 bit
        0x00, 0x00, 0xFF,        // colour 0: red
        0x00, 0x00, 0x00,        // colour 1: padding entry (readers expect 2^depth entries)
        0x00, 0x00, 0, 0,        // 9 pixels of index 0 in 2 bytes, padded to 4
    };
    EXPECT_EQ(e, expected);
}

TEST(TBmpEncoder, BitFieldImageWritesItsThreeMasksAfterThe40ByteHeader)
{
    TBitmap bitmap;
    bitmap.Width = 1;
    bitmap.Height = 1;
    bitmap.BitsPerPixel = 16;
    bitmap.BitFields = true;
    bitmap.RedMask = 0xF800;
    bitmap.GreenMask = 0x07E0;
    bitmap.BlueMask = 0x001F;
    bitmap.Pixels = {0xFFFF8000};  // red 255 -> 31, green 128 -> 32, blue 0
    const Bytes e = bitmap.SaveToBmp();
    ASSERT_EQ(e.size(), 14u + 40 + 12 + 4);
    EXPECT_EQ(Get32(e, 10), 66u);
    EXPECT_EQ(Get32(e, 30), 3u);  // BI_BITFIELDS
    EXPECT_EQ(Get32(e, 46), 0u);  // no table
    EXPECT_EQ(Get32(e, 54), 0xF800u);
    EXPECT_EQ(Get32(e, 58), 0x07E0u);
    EXPECT_EQ(Get32(e, 62), 0x001Fu);
    EXPECT_EQ(Get16(e, 66), 0xF800u | 32u << 5);
}

TEST(TBmpEncoder, LargerHeaderSourceIsWrittenWith40BytesAndRleSourceUncompressed)
{
    TBmpLayout s;
    s.HeaderSize = 124;
    s.Width = 4;
    s.Height = 1;
    s.Bpp = 8;
    s.Compression = 1;
    s.ColorsUsed = 2;
    Put32(s.Extra, 0x000000);
    Put32(s.Extra, 0xFFFFFF);
    s.Pixels = {0x04, 0x01, 0x00, 0x01};
    TBitmap bitmap;
    bitmap.LoadFromBmp(Build(s));
    const Bytes e = bitmap.SaveToBmp();
    EXPECT_EQ(Get32(e, 14), 40u);
    EXPECT_EQ(Get16(e, 28), 8u);  // its own depth
    EXPECT_EQ(Get32(e, 30), 0u);  // uncompressed
    EXPECT_EQ(Get32(e, 46), 2u);
    EXPECT_EQ(Bytes(e.end() - 4, e.end()), (Bytes{1, 1, 1, 1}));
}

TEST(TBmpEncoder, TopDownSourceIsWrittenBottomUpWithAPositiveHeight)
{
    TBmpLayout s;
    s.Width = 1;
    s.Height = -2;
    s.Pixels = {1, 2, 3, 0, 4, 5, 6, 0};  // top row first
    TBitmap bitmap;
    bitmap.LoadFromBmp(Build(s));
    const Bytes e = bitmap.SaveToBmp();
    EXPECT_EQ(Get32(e, 22), 2u);
    EXPECT_EQ(Bytes(e.begin() + 54, e.end()), (Bytes{4, 5, 6, 0, 1, 2, 3, 0}));
    TBitmap again;
    TBmpInfo info = TBmpDecoder::Decode(e, again);
    EXPECT_FALSE(info.TopDown);
    EXPECT_EQ(again.Pixels, bitmap.Pixels);
}

TEST(TBmpEncoder, ThirtyTwoBitsUncompressedKeepAlphaOnlyWhenTheSourceHadIt)
{
    TBitmap bitmap;
    bitmap.Width = 2;
    bitmap.Height = 1;
    bitmap.BitsPerPixel = 32;
    bitmap.Pixels = {0x80010203, 0xFF040506};
    const Bytes opaque = bitmap.SaveToBmp();
    EXPECT_EQ(Bytes(opaque.begin() + 54, opaque.end()), (Bytes{3, 2, 1, 0, 6, 5, 4, 0}));
    bitmap.AlphaMask = 0xFF000000;
    const Bytes alpha = bitmap.SaveToBmp();
    EXPECT_EQ(Bytes(alpha.begin() + 54, alpha.end()), (Bytes{3, 2, 1, 0x80, 6, 5, 4, 0xFF}));
}

TEST(TBmpEncoder, NarrowChannelsRoundTripForEveryValue)
{
    // Every 5-bit and 6-bit value, decoded and encoded again, gives its own bits back.
    TBmpLayout s;
    s.Width = 65536 / 2;
    s.Height = 2;
    s.Bpp = 16;
    s.Compression = 3;
    for (const std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu})
        Put32(s.Extra, m);
    for (std::uint32_t v = 0; v < 65536; ++v)
        Put16(s.Pixels, v);
    const Bytes source = Build(s);
    TBitmap decoded;
    decoded.LoadFromBmp(source);
    const Bytes encoded = decoded.SaveToBmp();
    ASSERT_EQ(encoded.size(), source.size());
    EXPECT_EQ(Bytes(encoded.begin() + 66, encoded.end()), Bytes(source.begin() + 66, source.end()));
}

TEST(TBmpEncoder, InconsistentBitmapsRaiseInvalidGraphic)
{
    TBitmap wrongCount = Rgb24(2, 2, {1, 2, 3});
    EXPECT_THROW(wrongCount.SaveToBmp(), EInvalidGraphic);
    TBitmap badDepth = Rgb24(1, 1, {1});
    badDepth.BitsPerPixel = 7;
    EXPECT_THROW(badDepth.SaveToBmp(), EInvalidGraphic);
    TBitmap noTable = Indexed(8, 1, 1, {0}, {0});
    noTable.Palette.clear();
    EXPECT_THROW(noTable.SaveToBmp(), EInvalidGraphic);
    TBitmap bigIndex = Indexed(1, 1, 1, {0, 0}, {1});
    bigIndex.Indexes = {2};
    EXPECT_THROW(bigIndex.SaveToBmp(), EInvalidGraphic);
    TBitmap splitMask = Rgb24(1, 1, {1});
    splitMask.BitsPerPixel = 16;
    splitMask.BitFields = true;
    splitMask.RedMask = 0xA000;
    splitMask.GreenMask = 0x07E0;
    splitMask.BlueMask = 0x1F;
    EXPECT_THROW(splitMask.SaveToBmp(), EInvalidGraphic);
}
