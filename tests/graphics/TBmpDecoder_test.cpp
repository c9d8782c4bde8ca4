// Hand-made BMP files whose pixels are known: the forms that no Debian tool writes (RLE4,
// 16 bits without bit fields, top-down rows), the less common headers, and broken files.
#include "graphics/TBmpDecoder.h"
#include "base/EInvalidGraphic.h"

#include "graphics/BmpBytes.h"
#include "support/ExpectThrow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace bmptest;

namespace {

// Decodes and, when asked, hands back the header facts; an exception is not caught here, so it
// fails the calling test.
TBitmap DecodeOk(const Bytes& bytes, TBmpInfo* info = nullptr)
{
    TBitmap bitmap;
    const TBmpInfo facts = TBmpDecoder::Decode(bytes, bitmap);
    if (info)
        *info = facts;
    return bitmap;
}

// Writes each colour as one 4-byte table entry in little-endian order.
Bytes Palette(std::initializer_list<std::uint32_t> colours)
{
    Bytes b;
    for (const std::uint32_t c : colours)
        Put32(b, c);  // blue, green, red, reserved
    return b;
}

}  // namespace

TEST(TBmpDecoder, Rle4WithRunsAbsoluteRunDeltaEndOfLineAndEndOfBitmap)
{
    const Bytes bytes = {
        'B', 'M', 0x5E, 0, 0, 0,  // file size 94
        0, 0, 0, 0,               // reserved
        0x46, 0, 0, 0,            // pixel data at 70 = 14 + 40 + 4 colours * 4
        40, 0, 0, 0,              // information header size
        5, 0, 0, 0,               // width 5 (odd: a run ends in the middle of a byte)
        4, 0, 0, 0,               // height 4, bottom-up
        1, 0, 4, 0,               // 1 plane, 4 bits per pixel
        2, 0, 0, 0,               // BI_RLE4
        24, 0, 0, 0,              // compressed size
        0, 0, 0, 0, 0, 0, 0, 0,   // resolution
        4, 0, 0, 0,               // 4 colours used: a short table
        0, 0, 0, 0,               // important colours
        0x30, 0x20, 0x10, 0,      // colour 0: 0x102030
        0, 0, 0xFF, 0,            // colour 1: red
        0, 0xFF, 0, 0,            // colour 2: green
        0xFF, 0, 0, 0,            // colour 3: blue
        // bottom row: a run of 5 alternating 1 and 2, end of line
        0x05, 0x12, 0x00, 0x00,
        // second row: an absolute run of 3 (3, 1, 2; two bytes, already even), a run of two 3s, end of line
        0x00, 0x03, 0x31, 0x20, 0x02, 0x33, 0x00, 0x00,
        // delta: 1 right, 1 up: the third row is skipped, the top row starts at x = 1
        0x00, 0x02, 0x01, 0x01,
        // top row: a run of 3 alternating 2 and 1 from x = 1, end of bitmap
        0x03, 0x21, 0x00, 0x01,
        0x00, 0x00, 0x00, 0x00,  // bytes after the end of bitmap are not read
    };
    // Keeps the array in step with the file size written in its header.
    ASSERT_EQ(bytes.size(), 94u);
    TBmpInfo info;
    const TBitmap bitmap = DecodeOk(bytes, &info);
    EXPECT_EQ(info.Compression, 2u);
    // The table has the 4 entries given as colours used, not the 16 that 4 bits allow.
    EXPECT_EQ(info.PaletteSize, 4);
    EXPECT_EQ(bitmap.Width, 5);
    EXPECT_EQ(bitmap.Height, 4);
    EXPECT_EQ(bitmap.BitsPerPixel, 4);
    EXPECT_EQ(bitmap.Palette, (std::vector<std::uint32_t>{0x102030, 0xFF0000, 0x00FF00, 0x0000FF}));
    // Listed top row first, while the file's data starts with the bottom row.
    const std::vector<std::uint8_t> indexes = {
        0, 2, 1, 2, 0,  // top row
        0, 0, 0, 0, 0,  // skipped by the delta: index 0
        3, 1, 2, 3, 3,  //
        1, 2, 1, 2, 1,  // bottom row
    };
    EXPECT_EQ(bitmap.Indexes, indexes);
    // Each pixel is its palette colour made opaque.
    for (std::size_t i = 0; i < indexes.size(); ++i)
        EXPECT_EQ(bitmap.Pixels[i], 0xFF000000u | bitmap.Palette[indexes[i]]) << i;
}

TEST(TBmpDecoder, Rle8RunPastTheRowEndIsClippedLikeImageMagickPadding)
{
    TBmpLayout s;
    s.Width = 3;
    s.Height = 1;
    s.Bpp = 8;
    s.Compression = 1;
    s.ColorsUsed = 2;
    s.Extra = Palette({0x000000, 0xABCDEF});
    s.Pixels = {0x03, 0x01, 0x01, 0x00, 0x00, 0x01};  // 3 pixels, then the padding byte as a pixel, end of bitmap
    const TBitmap bitmap = DecodeOk(Build(s));
    // The run's fourth pixel, index 0, falls past width 3 and is dropped, leaving three 1s.
    EXPECT_EQ(bitmap.Indexes, (std::vector<std::uint8_t>{1, 1, 1}));
    EXPECT_EQ(bitmap.Pixels[0], 0xFFABCDEFu);
}

TEST(TBmpDecoder, Rle8AbsoluteRunIsPaddedTo16Bits)
{
    TBmpLayout s;
    s.Width = 4;
    s.Height = 2;
    s.Bpp = 8;
    s.Compression = 1;
    s.ColorsUsed = 4;
    s.Extra = Palette({0x000000, 0x111111, 0x222222, 0x333333});
    s.Pixels = {
        0x00, 0x03, 1, 2, 3, 0x00,  // absolute run of 3 plus one padding byte
        0x01, 0x02, 0x00, 0x00,     // run of one 2, end of line
        0x04, 0x03, 0x00, 0x01,     // top row: four 3s, end of bitmap
    };
    const TBitmap bitmap = DecodeOk(Build(s));
    // Top row first: four 3s, then the bottom row made of the absolute run 1, 2, 3 and the run of
    // one 2.
    EXPECT_EQ(bitmap.Indexes, (std::vector<std::uint8_t>{3, 3, 3, 3, 1, 2, 3, 2}));
}

TEST(TBmpDecoder, SixteenBitsWithoutBitFieldsAre555)
{
    TBmpLayout s;
    s.Width = 3;
    s.Height = 2;
    s.Bpp = 16;
    s.Pixels = {
        0x00, 0xFC, 0xE0, 0x03, 0x1F, 0x00, 0, 0,  // bottom: red (top bit set, ignored), green, blue; padding
        0x00, 0x00, 0xFF, 0x7F, 0x10, 0x42, 0, 0,  // top: black, white, (16, 16, 16)
    };
    TBmpInfo info;
    const TBitmap bitmap = DecodeOk(Build(s), &info);
    // With no bit fields, 16-bit pixels are read with the 5-5-5 masks.
    EXPECT_EQ(info.RedMask, 0x7C00u);
    EXPECT_EQ(info.GreenMask, 0x03E0u);
    EXPECT_EQ(info.BlueMask, 0x001Fu);
    EXPECT_FALSE(bitmap.BitFields);
    // 5-5-5 masks make the format pf15bit, not pf16bit.
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf15bit);
    // 5-bit values are widened by repeating their bits: 31 -> 255, 16 -> 132.
    EXPECT_EQ(bitmap.Pixels, (std::vector<std::uint32_t>{0xFF000000, 0xFFFFFFFF, 0xFF848484,  //
                                                         0xFFFF0000, 0xFF00FF00, 0xFF0000FF}));
}

TEST(TBmpDecoder, TopDownRowsComeFirstRowFirst)
{
    TBmpLayout s;
    s.Width = 2;
    // A negative height marks the rows as stored top-down.
    s.Height = -2;
    s.Pixels = {
        0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0, 0,  // first row in the file: the top row
        0x09, 0x08, 0x07, 0x0C, 0x0B, 0x0A, 0, 0,
    };
    TBmpInfo info;
    const TBitmap bitmap = DecodeOk(Build(s), &info);
    EXPECT_TRUE(info.TopDown);
    // The bitmap's height is positive whatever the sign in the file.
    EXPECT_EQ(bitmap.Height, 2);
    // Each 3 bytes are blue, green, red, so the first pixel's 03 02 01 becomes 0xFF010203.
    EXPECT_EQ(bitmap.Pixels, (std::vector<std::uint32_t>{0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C}));
}

TEST(TBmpDecoder, TopDownIndexedRows)
{
    TBmpLayout s;
    s.Width = 3;
    s.Height = -2;
    s.Bpp = 1;
    s.ColorsUsed = 2;
    s.Extra = Palette({0x000000, 0xFFFFFF});
    // Each 1-bit row of 3 pixels fits in one byte, padded to 4; the high bits come first, so 0b101
    // gives 1, 0, 1.
    s.Pixels = {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0};
    const TBitmap bitmap = DecodeOk(Build(s));
    EXPECT_EQ(bitmap.Indexes, (std::vector<std::uint8_t>{1, 0, 1, 0, 1, 0}));
}

TEST(TBmpDecoder, ShortColourTableAndIndexesBeyondItShowBlack)
{
    TBmpLayout s;
    s.Width = 3;
    s.Height = 1;
    s.Bpp = 8;
    s.ColorsUsed = 2;
    s.Extra = Palette({0x112233, 0x445566});
    s.Pixels = {0, 1, 7, 0};
    // Index 7 lies beyond the 2-entry table and decodes to opaque black, while the index itself is
    // kept.
    const TBitmap bitmap = DecodeOk(Build(s));
    EXPECT_EQ(bitmap.Palette.size(), 2u);
    EXPECT_EQ(bitmap.Indexes, (std::vector<std::uint8_t>{0, 1, 7}));
    EXPECT_EQ(bitmap.Pixels, (std::vector<std::uint32_t>{0xFF112233, 0xFF445566, 0xFF000000}));
}

TEST(TBmpDecoder, CoreHeaderWithThreeByteColourTable)
{
    const Bytes bytes = {
        'B', 'M', 36, 0, 0, 0, 0, 0, 0, 0,
        32, 0, 0, 0,              // pixel data at 32 = 14 + 12 + 2 * 3
        12, 0, 0, 0,              // core header
        2, 0, 1, 0,               // width 2, height 1 (16 bits each)
        1, 0, 1, 0,               // 1 plane, 1 bit per pixel
        0x00, 0x00, 0xFF,         // colour 0: red
        0xFF, 0x00, 0x00,         // colour 1: blue
        0b01000000, 0, 0, 0,      // pixels 0, 1
    };
    TBmpInfo info;
    const TBitmap bitmap = DecodeOk(bytes, &info);
    EXPECT_EQ(info.HeaderSize, 12u);
    EXPECT_TRUE(bitmap.CoreHeader);
    // The core header's table entries are 3 bytes, blue, green, red, with no reserved byte.
    EXPECT_EQ(bitmap.Palette, (std::vector<std::uint32_t>{0xFF0000, 0x0000FF}));
    EXPECT_EQ(bitmap.Pixels, (std::vector<std::uint32_t>{0xFFFF0000, 0xFF0000FF}));
}

TEST(TBmpDecoder, MasksInside52And56ByteHeadersAndAlphaBitFields)
{
    TBmpLayout s52;
    s52.HeaderSize = 52;
    s52.Bpp = 16;
    s52.Compression = 3;
    s52.Masks = {0xF800, 0x07E0, 0x001F};
    // The little-endian value 0x07E0 fills the green mask exactly, giving 0xFF00FF00.
    s52.Pixels = {0xE0, 0x07, 0, 0};  // pure green in 5-6-5
    TBitmap b52 = DecodeOk(Build(s52));
    EXPECT_TRUE(b52.BitFields);
    EXPECT_EQ(b52.PixelFormat(), TPixelFormat::pf16bit);
    EXPECT_EQ(b52.Pixels[0], 0xFF00FF00u);

    TBmpLayout s56;
    s56.HeaderSize = 56;
    s56.Bpp = 32;
    s56.Compression = 3;
    s56.Masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};  // RGBA byte order
    s56.Pixels = {0x11, 0x22, 0x33, 0x44};
    TBitmap b56 = DecodeOk(Build(s56));
    // With these masks, red comes from the lowest byte and alpha from the highest, so 11 22 33 44
    // becomes 0x44112233.
    EXPECT_EQ(b56.Pixels[0], 0x44112233u);
    EXPECT_EQ(b56.AlphaMask, 0xFF000000u);

    TBmpLayout alpha;  // BI_ALPHABITFIELDS: four masks after a 40-byte header
    alpha.Bpp = 16;
    // Compression 6 puts four masks, alpha last, after a 40-byte header.
    alpha.Compression = 6;
    for (const std::uint32_t m : {0x0F00u, 0x00F0u, 0x000Fu, 0xF000u})
        Put32(alpha.Extra, m);
    alpha.Pixels = {0x5A, 0x73, 0, 0};  // a 7, r 3, g 5, b A
    TBitmap ba = DecodeOk(Build(alpha));
    // Each 4-bit value is widened by repeating it, for example 7 to 0x77 and A to 0xAA.
    EXPECT_EQ(ba.Pixels[0], 0x773355AAu);
}

TEST(TBmpDecoder, ThirtyTwoBitsUncompressedTakeAlphaOnlyWhenTheFourthByteIsUsed)
{
    TBmpLayout s;
    s.Width = 2;
    s.Bpp = 32;
    s.Pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    TBitmap opaque = DecodeOk(Build(s));
    // All fourth bytes are zero, so there is no alpha mask and the pixels are opaque.
    EXPECT_EQ(opaque.AlphaMask, 0u);
    EXPECT_EQ(opaque.Pixels, (std::vector<std::uint32_t>{0xFF030201, 0xFF060504}));
    // One non-zero fourth byte makes alpha count for the whole image, so the first pixel's 0
    // becomes alpha 0.
    s.Pixels[7] = 0x80;
    TBitmap alpha = DecodeOk(Build(s));
    EXPECT_EQ(alpha.AlphaMask, 0xFF000000u);
    EXPECT_EQ(alpha.Pixels, (std::vector<std::uint32_t>{0x00030201, 0x80060504}));
}

TEST(TBmpDecoder, LastRowWithoutItsPaddingIsAccepted)
{
    TBmpLayout s;
    s.Width = 1;
    s.Height = 2;
    // Each 1-pixel, 24-bit row is 3 bytes padded to 4, so the file has 7 pixel bytes instead of 8.
    s.Pixels = {1, 2, 3, 0, 4, 5, 6};  // the top row lacks its padding byte
    EXPECT_EQ(DecodeOk(Build(s)).Pixels, (std::vector<std::uint32_t>{0xFF060504, 0xFF030201}));
}

// --- Broken files -------------------------------------------------------------------------

namespace {

// A 3 x 2, 24-bit file: rows of 9 bytes padded to 12 make 24 pixel bytes, at offset 54 in a
// 78-byte file.
Bytes Valid24()
{
    TBmpLayout s;
    s.Width = 3;
    s.Height = 2;
    s.Pixels = Bytes(24, 0x7F);
    return Build(s);
}

// A 4 x 2 RLE8 file whose pixel data starts at 62, with codes at 62 (four 1s), 64 (end of line),
// 66 (four 0s) and 68 (end of bitmap).
Bytes ValidRle8()
{
    TBmpLayout s;
    s.Width = 4;
    s.Height = 2;
    s.Bpp = 8;
    s.Compression = 1;
    s.ColorsUsed = 2;
    s.Extra = Palette({0, 0xFFFFFF});
    s.Pixels = {0x04, 0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x01};
    return Build(s);
}

struct TBrokenCase {
    const char* Name;
    std::function<Bytes()> Make;
    // Every message is checked whole, so a wrong offset fails the case just as a wrong reason
    // does.
    const char* Message;  // the whole message, with the file offset of the field that failed
};

// Each case changes one thing in a valid base; for example, cutting 5 bytes leaves 19 of the 21
// needed, which are two 12-byte rows less the last row's 3 padding bytes, and 32768 x 32768 is
// 1073741824 pixels, far over 67108864.
const TBrokenCase BrokenCases[] = {
    {"empty", [] { return Bytes{}; }, "file header is cut short (2 bytes needed, 0 left) at offset 0"},
    {"wrong magic", [] { auto b = Valid24(); b[1] = 'A'; return b; }, "the file does not begin with \"BM\" at offset 0"},
    {"header size 64", [] { auto b = Valid24(); Set32(b, 14, 64); return b; }, "information header size 64 is none of 12, 40, 52, 56, 108, 124 at offset 14"},
    {"width 0", [] { auto b = Valid24(); Set32(b, 18, 0); return b; }, "width 0 is outside 1 to 32768 at offset 18"},
    {"negative width", [] { auto b = Valid24(); Set32(b, 18, 0xFFFFFFFF); return b; }, "width -1 is outside 1 to 32768 at offset 18"},
    {"width beyond the side limit", [] { auto b = Valid24(); Set32(b, 18, 32769); return b; }, "width 32769 is outside 1 to 32768 at offset 18"},
    {"height 0", [] { auto b = Valid24(); Set32(b, 22, 0); return b; }, "height 0 is outside 1 to 32768 at offset 22"},
    {"most negative height", [] { auto b = Valid24(); Set32(b, 22, 0x80000000); return b; }, "height 2147483648 is outside 1 to 32768 at offset 22"},
    {"absurd pixel count",
     [] { auto b = Valid24(); Set32(b, 18, 32768); Set32(b, 22, 32768); return b; }, "32768 x 32768 pixels exceed the limit of 67108864 at offset 18"},
    {"core header height 0",
     [] {
         // A core header with a 16-bit height of 0 at offset 20, 2 bytes earlier than in a 40-byte
         // header.
         return Bytes{'B', 'M', 30, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0,  // file header: size 30, pixels at 26
                      12, 0, 0, 0,                                   // core header
                      1, 0, 0, 0,                                    // width 1, height 0 (16 bits each)
                      1, 0, 24, 0,                                   // 1 plane, 24 bits
                      0, 0, 0xFF, 0};
     },
     "height 0 is outside 1 to 32768 at offset 20"},
    {"two planes", [] { auto b = Valid24(); b[26] = 2; return b; }, "plane count 2 is not 1 at offset 26"},
    {"2 bits per pixel", [] { auto b = Valid24(); b[28] = 2; return b; }, "2 bits per pixel is none of 1, 4, 8, 16, 24, 32 at offset 28"},
    {"JPEG compression", [] { auto b = Valid24(); Set32(b, 30, 4); return b; }, "JPEG-compressed bitmaps are not supported at offset 30"},
    {"PNG compression", [] { auto b = Valid24(); Set32(b, 30, 5); return b; }, "PNG-compressed bitmaps are not supported at offset 30"},
    {"unknown compression", [] { auto b = Valid24(); Set32(b, 30, 9); return b; }, "compression 9 is unknown at offset 30"},
    {"RLE8 at 24 bits", [] { auto b = Valid24(); Set32(b, 30, 1); return b; }, "RLE8 compression needs 8 bits per pixel, not 24 at offset 30"},
    {"bit fields at 24 bits", [] { auto b = Valid24(); Set32(b, 30, 3); return b; }, "bit-field compression needs 16 or 32 bits per pixel, not 24 at offset 30"},
    {"pixel offset into the header", [] { auto b = Valid24(); Set32(b, 10, 20); return b; }, "pixel data offset 20 points into the headers or colour table at offset 10"},
    {"pixel offset beyond the file", [] { auto b = Valid24(); Set32(b, 10, 5000); return b; }, "pixel data offset 5000 lies beyond the end of the data (78 bytes) at offset 10"},
    {"pixel data cut short", [] { auto b = Valid24(); b.resize(b.size() - 5); return b; }, "pixel data is cut short (21 bytes needed, 19 left) at offset 54"},
    {"colour table cut short",
     [] {
         TBmpLayout s;
         s.Bpp = 8;
         s.ColorsUsed = 200;
         s.Extra = Bytes(40, 0);
         s.Pixels = {0, 0, 0, 0};
         auto b = Build(s);
         // Pointing the pixel data beyond the table makes the fault the table: 200 entries need
         // 800 bytes, and only 40 + 4 follow the header at 54.
         Set32(b, 10, 14 + 40 + 800);
         return b;
     },
     "colour table is cut short (800 bytes needed, 44 left) at offset 54"},
    {"zero bit-field mask",
     [] {
         // The green mask is 0 and lies at 54 + 4 = 58, the offset the message names.
         TBmpLayout s;
         s.Bpp = 16;
         s.Compression = 3;
         for (std::uint32_t m : {0xF800u, 0u, 0x1Fu})
             Put32(s.Extra, m);
         s.Pixels = {0, 0, 0, 0};
         return Build(s);
     },
     "a bit-field mask for red, green or blue is 0 at offset 58"},
    {"overlapping bit-field masks",
     [] {
         // Green 0x0FE0 shares bit 0x0800 with red 0xF800.
         TBmpLayout s;
         s.Bpp = 16;
         s.Compression = 3;
         for (std::uint32_t m : {0xF800u, 0x0FE0u, 0x1Fu})
             Put32(s.Extra, m);
         s.Pixels = {0, 0, 0, 0};
         return Build(s);
     },
     "bit-field masks overlap at offset 54"},
    {"split bit-field mask",
     [] {
         // 0xA000 is two separate bits, not one run.
         TBmpLayout s;
         s.Bpp = 16;
         s.Compression = 3;
         for (std::uint32_t m : {0xA000u, 0x07E0u, 0x1Fu})
             Put32(s.Extra, m);
         s.Pixels = {0, 0, 0, 0};
         return Build(s);
     },
     "red mask 0x0000A000 is not one run of bits at offset 54"},
    {"16-bit mask beyond 16 bits",
     [] {
         // 0xF0000 lies above bit 15, outside a 16-bit pixel.
         TBmpLayout s;
         s.Bpp = 16;
         s.Compression = 3;
         for (std::uint32_t m : {0xF0000u, 0x07E0u, 0x1Fu})
             Put32(s.Extra, m);
         s.Pixels = {0, 0, 0, 0};
         return Build(s);
     },
     "red mask 0x000F0000 does not fit in 16-bit pixels at offset 54"},
    {"RLE without end of bitmap", [] { auto b = ValidRle8(); b.resize(b.size() - 4); Set32(b, 34, 0); return b; },
     "run-length data is cut short (2 bytes needed, 0 left) at offset 66"},
    {"RLE size beyond the data", [] { auto b = ValidRle8(); Set32(b, 34, 100); return b; }, "compressed image size 100 exceeds the 8 bytes of pixel data at offset 34"},
    {"RLE absolute run beyond the data",
     [] { auto b = ValidRle8(); b[b.size() - 4] = 0; b[b.size() - 3] = 9; Set32(b, 34, 0); return b; },
     "run-length absolute run is cut short (10 bytes needed, 2 left) at offset 68"},
    {"RLE delta past the last row",
     [] { auto b = ValidRle8(); b.insert(b.end() - 2, {0x00, 0x02, 0x00, 0x05}); Set32(b, 34, 0); return b; },
     "a delta moves past the last row at offset 68"},
    {"top-down RLE", [] { auto b = ValidRle8(); Set32(b, 22, static_cast<std::uint32_t>(-2)); return b; },
     "a run-length-compressed bitmap cannot be stored top-down at offset 22"},
};

}  // namespace

class TBmpDecoderBroken : public testing::TestWithParam<TBrokenCase> {};

// The target starts with a pixel and Transparent set, so the checks can see that a failure empties
// it and keeps the flag.
TEST_P(TBmpDecoderBroken, RaisesInvalidGraphicAndLeavesTheTargetEmpty)
{
    TBitmap bitmap;
    bitmap.Width = bitmap.Height = 1;
    bitmap.BitsPerPixel = 24;
    bitmap.Pixels = {0xFF123456};
    bitmap.Transparent = true;
    EXPECT_TRUE(ExpectThrow<EInvalidGraphic>([&] { TBmpDecoder::Decode(GetParam().Make(), bitmap); },
                                             std::string("Bitmap image is not valid: ") + GetParam().Message));
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_TRUE(bitmap.Pixels.empty());
    EXPECT_TRUE(bitmap.Transparent);  // the holder's setting stays

    // The header-only read refuses the same files with the same words and offset; only faults
    // inside run-length data, which it does not decode, pass it.
    const Bytes bytes = GetParam().Make();
    try {
        const TBmpInfo info = TBmpDecoder::ReadInfo(bytes);
        // Only RLE8 or RLE4 files may pass the header-only read, since their faults lie in run
        // data it does not decode.
        EXPECT_TRUE(info.Compression == 1 || info.Compression == 2) << "passed the header read";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(std::string(e.what()), std::string("Bitmap image is not valid: ") + GetParam().Message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TBmpDecoderBroken, testing::ValuesIn(BrokenCases),
                         [](const testing::TestParamInfo<TBrokenCase>& row) {
                             // Test names may hold only letters, digits and underscores, so spaces
                             // and hyphens become underscores.
                             std::string name;
                             for (const char c : std::string(row.param.Name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Both bases decode, so each broken case fails only through its own change.
TEST(TBmpDecoder, BaseFilesOfTheBrokenCasesAreValid)
{
    EXPECT_EQ(DecodeOk(Valid24()).Pixels.size(), 6u);
    EXPECT_EQ(DecodeOk(ValidRle8()).Indexes, (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 1, 1, 1}));
}

TEST(TBmpDecoder, EveryTruncationOfAValidFileRaisesInvalidGraphic)
{
    for (const Bytes& whole : {Valid24(), ValidRle8()}) {
        // A 24-bit file still decodes without its last row's 3 padding bytes.
        const std::size_t shortest = whole == Valid24() ? whole.size() - 3 : whole.size();
        for (std::size_t n = 0; n < shortest; ++n) {
            TBitmap bitmap;
            // A span over the first n bytes, from the empty prefix up.
            EXPECT_THROW(TBmpDecoder::Decode(std::span(whole.data(), n), bitmap), EInvalidGraphic) << n;
            EXPECT_TRUE(bitmap.Empty());
        }
    }
}

TEST(TBmpDecoder, RleImageOfTheMaximumSizeIsRefusedBeforeAllocatingWhenTheBoundIsSmaller)
{
    auto b = ValidRle8();
    // 4096 x 4096 is 16777216 pixels: over the 1048576 bound passed below, but within the default
    // limit.
    Set32(b, 18, 4096);
    Set32(b, 22, 4096);
    TBitmap bitmap;
    EXPECT_THROW(TBmpDecoder::Decode(b, bitmap, 1024 * 1024), EInvalidGraphic);
    // The same bitmap is reused after the refusal; with the default limit the 8 bytes of run data
    // decode.
    EXPECT_NO_THROW(TBmpDecoder::Decode(b, bitmap));  // within MaxPixels: a valid, mostly skipped image
    EXPECT_EQ(bitmap.Width, 4096);
}
