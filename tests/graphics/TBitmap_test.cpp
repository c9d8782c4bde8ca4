// TBitmap's loading entry points: the menu file's Bitmap.Data value, BMP files, the
// transparent colour.
#include "graphics/TBitmap.h"
#include "base/EFOpenError.h"
#include "base/EInvalidGraphic.h"

#include "graphics/BmpBytes.h"
#include "support/ExpectThrow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace bmptest;

namespace {

// A 1 x 1, 24-bit bitmap holding the given pixel, the smallest image with content.
TBitmap OnePixel(std::uint32_t pixel)
{
    TBitmap b;
    b.Width = b.Height = 1;
    b.BitsPerPixel = 24;
    b.Pixels = {pixel};
    return b;
}

// Non-empty and with Transparent set, so a failed load can be seen to empty the pixels while
// keeping the flag.
TBitmap Filled()
{
    TBitmap b = OnePixel(0xFF010203);
    b.Transparent = true;
    return b;
}

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("vantrel_bmp_") + name)).string();
}

}  // namespace

TEST(TBitmapData, ValueIsTheImageSizeThenTheImage)
{
    const TBitmap bitmap = OnePixel(0xFF123456);
    const Bytes value = bitmap.SaveToStreamData();
    // The 62 bytes are the 4-byte size and a 58-byte image: a 14-byte file header, a 40-byte
    // information header and one 3-byte row padded to 4.
    ASSERT_EQ(value.size(), 62u);  // the binary value's length N + 4
    EXPECT_EQ(Get32(value, 0), 58u);
    EXPECT_EQ(Bytes(value.begin() + 4, value.end()), bitmap.SaveToBmp());
    TBitmap read;
    read.LoadFromStreamData(value);
    EXPECT_EQ(read, bitmap);
}

TEST(TBitmapData, ImageSizeZeroReadsAsAnEmptyBitmap)
{
    TBitmap bitmap = Filled();
    bitmap.LoadFromStreamData(Bytes{0, 0, 0, 0});
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_TRUE(bitmap.Transparent);
    // An empty bitmap writes only an image size of 0.
    EXPECT_EQ(TBitmap().SaveToStreamData(), (Bytes{0, 0, 0, 0}));
}

TEST(TBitmapData, BytesAfterTheImageAreIgnored)
{
    Bytes value = OnePixel(0xFF123456).SaveToStreamData();
    value.push_back(0xEE);
    TBitmap bitmap;
    bitmap.LoadFromStreamData(value);
    EXPECT_EQ(bitmap.Pixels, (std::vector<std::uint32_t>{0xFF123456}));
}

TEST(TBitmapData, BrokenValuesRaiseInvalidGraphicAndLeaveTheBitmapEmpty)
{
    const Bytes good = OnePixel(0xFF123456).SaveToStreamData();
    Bytes beyond = good;
    // One more than the 58 bytes that follow the size field.
    Set32(beyond, 0, 59);
    Bytes negative = good;
    // 0xFFFFFFFF is -1 when read as a signed size.
    Set32(negative, 0, 0xFFFFFFFF);
    Bytes notBm = good;
    // Byte 4 is the image's 'B', the first byte after the size field.
    notBm[4] = 'X';
    Bytes cutImage = good;
    // With 20 bytes, the image at file offset 104 ends 2 bytes after its header-size field, whose
    // 4 bytes end at 104 + 14 + 4 = 122, leaving 36 of the 40-byte header unread.
    Set32(cutImage, 0, 20);
    // The value lies at file offset 100 (as inside a menu file): offsets count from the file.
    const std::pair<Bytes, const char*> cases[] = {
        {Bytes{58, 0, 0}, "Bitmap data is shorter than its 4-byte image size at offset 100"},
        {beyond, "Bitmap data image size 59 exceeds the 58 bytes that follow it at offset 100"},
        {negative, "Bitmap data has a negative image size at offset 100"},
        {notBm, "Bitmap image is not valid: the file does not begin with \"BM\" at offset 104"},
        {cutImage, "Bitmap image is not valid: information header is cut short (36 bytes needed, 2 left) at offset 122"},
    };
    for (const auto& [value, message] : cases) {
        SCOPED_TRACE(message);
        TBitmap bitmap = Filled();
        // The 100 passed in is added to every offset in the message, so the image's fields are
        // reported at 104 and beyond.
        EXPECT_TRUE(ExpectThrow<EInvalidGraphic>([&] { bitmap.LoadFromStreamData(value, 100); }, message));
        EXPECT_TRUE(bitmap.Empty());
        EXPECT_TRUE(bitmap.Transparent);
    }
}

TEST(TBitmapFile, LoadFromFileReadsABmpFile)
{
    const std::string path = TempPath("ok.bmp");
    const Bytes image = OnePixel(0xFFABCDEF).SaveToBmp();
    // Writes exactly the 58 bytes of the one-pixel image.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 58);
    TBitmap bitmap;
    bitmap.LoadFromFile(path);
    EXPECT_EQ(bitmap.Pixels, (std::vector<std::uint32_t>{0xFFABCDEF}));
    std::remove(path.c_str());
}

TEST(TBitmapFile, MissingFileRaisesFOpenErrorAndLeavesTheBitmapEmpty)
{
    TBitmap bitmap = Filled();
    EXPECT_THROW(bitmap.LoadFromFile(TempPath("missing.bmp")), EFOpenError);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_TRUE(bitmap.Transparent);
}

TEST(TBitmapFile, TextFileRenamedToBmpRaisesInvalidGraphicAndLeavesTheBitmapEmpty)
{
    const std::string path = TempPath("text.bmp");
    std::ofstream(path) << "This is not a bitmap.\n";
    TBitmap bitmap = Filled();
    EXPECT_THROW(bitmap.LoadFromFile(path), EInvalidGraphic);
    EXPECT_TRUE(bitmap.Empty());
    std::remove(path.c_str());
}

TEST(TBitmapFile, DirectoryRaisesAnError)
{
    TBitmap bitmap = Filled();
    // Only the Exception base class is expected, because opening a directory may fail in more than
    // one way.
    EXPECT_THROW(bitmap.LoadFromFile(std::filesystem::temp_directory_path().string()), Exception);
    EXPECT_TRUE(bitmap.Empty());
}

// An empty bitmap gives 0; in a 2 x 2 image stored top row first, index 2 is the bottom-left
// pixel, and its alpha 0x80 is cleared to give 0x00C0FFEE.
TEST(TBitmap, TransparentColorIsTheBottomLeftPixelWithoutAlpha)
{
    TBitmap bitmap;
    EXPECT_EQ(bitmap.TransparentColor(), 0u);
    bitmap.Width = 2;
    bitmap.Height = 2;
    bitmap.BitsPerPixel = 32;
    bitmap.Pixels = {0xFF000001, 0xFF000002, 0x80C0FFEE, 0xFF000004};  // top row first
    EXPECT_EQ(bitmap.TransparentColor(), 0x00C0FFEEu);
}

TEST(TBitmap, ClearKeepsTheTransparentFlag)
{
    TBitmap bitmap = Filled();
    bitmap.Clear();
    // After Clear, the bitmap equals a default one with only Transparent set.
    EXPECT_EQ(bitmap, [] { TBitmap b; b.Transparent = true; return b; }());
}
