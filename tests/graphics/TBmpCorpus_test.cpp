// Real BMP files written by ImageMagick 6, GraphicsMagick and Pillow (data/graphics/corpus,
// made by data/graphics/make_corpus.sh): our decoded pixels against the pixels those tools
// decode, the header facts, and the encoder's round trip on each.
#include "graphics/TBitmap.h"
#include "graphics/TBmpDecoder.h"

#include "graphics/BmpBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>

using namespace bmptest;

namespace {

// Every case's files are this directory plus the case name and a suffix: .bmp, .im.pam or
// .pil.pam.
const std::string CorpusDir = std::string(VANTREL_TEST_DATA) + "/graphics/corpus/";

// How a reference decode is compared.
enum class TMatch {
    Exact,  // red, green, blue and alpha
    Rgb,    // red, green, blue: the tool reads alpha otherwise (ImageMagick 6 turns a 1-bit alpha
            // into 128; Pillow ignores the fourth byte of uncompressed 32-bit files)
    Near,   // red, green, blue within 1: Pillow widens 5- and 6-bit channels by v * 255 / max
            // rounded down, where we (and ImageMagick) repeat the bits
};

// One corpus file: the header size, bits per pixel and compression code the decoder must report,
// and how its pixels are compared with each reference decode.
struct TCorpusCase {
    const char* Name;
    std::uint32_t HeaderSize;
    int Bpp;
    std::uint32_t Compression;
    TMatch ImageMagick;
    TMatch Pillow;
};

const TCorpusCase Cases[] = {
    {"im_1bit", 40, 1, 0, TMatch::Exact, TMatch::Exact},
    {"im_4bit", 40, 4, 0, TMatch::Exact, TMatch::Exact},
    {"im_8bit", 40, 8, 0, TMatch::Exact, TMatch::Exact},
    {"im_rle8", 40, 8, 1, TMatch::Exact, TMatch::Exact},
    {"im_rle8_blocks", 40, 8, 1, TMatch::Exact, TMatch::Exact},
    {"im_565", 124, 16, 3, TMatch::Exact, TMatch::Near},
    {"im_555", 124, 16, 3, TMatch::Exact, TMatch::Near},
    {"im_1555", 124, 16, 3, TMatch::Rgb, TMatch::Near},
    {"im_24bit", 40, 24, 0, TMatch::Exact, TMatch::Exact},
    {"im_24bit_v5", 124, 24, 0, TMatch::Exact, TMatch::Exact},
    {"im_32bit_v5", 124, 32, 3, TMatch::Exact, TMatch::Exact},
    {"im_core_1bit", 12, 1, 0, TMatch::Exact, TMatch::Exact},
    {"im_core_4bit", 12, 4, 0, TMatch::Exact, TMatch::Exact},
    {"im_core_8bit", 12, 8, 0, TMatch::Exact, TMatch::Exact},
    {"im_core_24bit", 12, 24, 0, TMatch::Exact, TMatch::Exact},
    {"gm_24bit", 40, 24, 0, TMatch::Exact, TMatch::Exact},
    {"gm_rle8", 40, 8, 1, TMatch::Exact, TMatch::Exact},
    {"gm_32bit_v4", 108, 32, 3, TMatch::Exact, TMatch::Exact},
    {"pil_1bit", 40, 1, 0, TMatch::Exact, TMatch::Exact},
    {"pil_8bit", 40, 8, 0, TMatch::Exact, TMatch::Exact},
    {"pil_8bit_gray", 40, 8, 0, TMatch::Exact, TMatch::Exact},
    {"pil_24bit", 40, 24, 0, TMatch::Exact, TMatch::Exact},
    {"pil_32bit", 40, 32, 0, TMatch::Exact, TMatch::Rgb},
};

// A reference decode, 4 bytes per pixel in red, green, blue, alpha order, compared by index with
// the bitmap's pixel list.
struct TPam {
    int Width = 0, Height = 0;
    Bytes Rgba;
};

// Reads the PAM files that make_corpus.sh writes (DEPTH 4, MAXVAL 255, RGB_ALPHA).
TPam ReadPam(const std::string& path)
{
    const Bytes bytes = ReadFileBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    const auto end = text.find("ENDHDR\n");
    TPam pam;
    // Without ENDHDR the result has width 0, so the width assertion in ExpectPixels fails and
    // names the file.
    if (end == std::string::npos)
        return pam;
    const std::string header = text.substr(0, end);
    // The numbers start right after the 6 characters of "WIDTH " and the 7 of "HEIGHT ".
    pam.Width = std::atoi(header.c_str() + header.find("WIDTH ") + 6);
    pam.Height = std::atoi(header.c_str() + header.find("HEIGHT ") + 7);
    // The pixel bytes start after the 7 characters of "ENDHDR\n".
    pam.Rgba.assign(bytes.begin() + static_cast<std::ptrdiff_t>(end + 7), bytes.end());
    return pam;
}

void ExpectPixels(const TBitmap& bitmap, const std::string& refPath, TMatch match)
{
    const TPam ref = ReadPam(refPath);
    ASSERT_EQ(ref.Width, bitmap.Width) << refPath;
    ASSERT_EQ(ref.Height, bitmap.Height) << refPath;
    ASSERT_EQ(ref.Rgba.size(), bitmap.Pixels.size() * 4) << refPath;
    int mismatches = 0;
    // Stops after 5 mismatched channels, so a wholly wrong image reports a few lines instead of
    // one per pixel.
    for (std::size_t i = 0; i < bitmap.Pixels.size() && mismatches < 5; ++i) {
        const std::uint32_t p = bitmap.Pixels[i];
        // Our pixel words hold alpha, red, green, blue from the top byte down; they are reordered
        // to the PAM order, so 0x80112233 becomes 0x11, 0x22, 0x33, 0x80.
        const int ours[4] = {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                             static_cast<int>(p & 0xFF), static_cast<int>(p >> 24)};
        for (int c = 0; c < 4; ++c) {
            // Alpha, channel 3, is compared only for Exact; Rgb and Near check colour alone.
            if (c == 3 && match != TMatch::Exact)
                continue;
            const int theirs = ref.Rgba[i * 4 + static_cast<std::size_t>(c)];
            // Near allows a difference of 1 on each colour channel, and the other modes allow
            // none.
            const int tolerance = match == TMatch::Near ? 1 : 0;
            if (std::abs(ours[c] - theirs) > tolerance) {
                ADD_FAILURE() << refPath << ": pixel " << i << " channel " << c << ": ours " << ours[c] << ", theirs "
                              << theirs;
                ++mismatches;
            }
        }
    }
}

}  // namespace

class TBmpCorpus : public testing::TestWithParam<TCorpusCase> {
protected:
    // Builds a file path from the current case's name, for example the .bmp file or one of its
    // reference decodes.
    std::string Path(const char* suffix) const { return CorpusDir + GetParam().Name + suffix; }
};

TEST_P(TBmpCorpus, DecodesTheHeaderFacts)
{
    const Bytes bytes = ReadFileBytes(Path(".bmp"));
    ASSERT_FALSE(bytes.empty()) << Path(".bmp");
    TBitmap bitmap;
    // Decode both fills the bitmap and returns the facts it read from the headers.
    const TBmpInfo info = TBmpDecoder::Decode(bytes, bitmap);
    EXPECT_EQ(info.HeaderSize, GetParam().HeaderSize);
    EXPECT_EQ(info.BitsPerPixel, GetParam().Bpp);
    EXPECT_EQ(info.Compression, GetParam().Compression);
    EXPECT_EQ(bitmap.BitsPerPixel, GetParam().Bpp);
    // The bitmap records a core header only for the 12-byte header and bit fields only for
    // compression 3.
    EXPECT_EQ(bitmap.CoreHeader, GetParam().HeaderSize == 12);
    EXPECT_EQ(bitmap.BitFields, GetParam().Compression == 3);
    // Every corpus file stores its rows bottom-up.
    EXPECT_FALSE(info.TopDown);

    // The header-only read states the same facts (the alpha mask as the header gives it).
    const TBmpInfo header = TBmpDecoder::ReadInfo(bytes);
    // std::tie compares the listed fields in one assertion; the alpha mask is left out.
    EXPECT_EQ(std::tie(header.FileSize, header.PixelOffset, header.HeaderSize, header.Width, header.Height,
                       header.BitsPerPixel, header.Compression, header.ImageSize, header.ColorsUsed,
                       header.PaletteSize, header.TopDown, header.RedMask, header.GreenMask, header.BlueMask),
              std::tie(info.FileSize, info.PixelOffset, info.HeaderSize, info.Width, info.Height, info.BitsPerPixel,
                       info.Compression, info.ImageSize, info.ColorsUsed, info.PaletteSize, info.TopDown,
                       info.RedMask, info.GreenMask, info.BlueMask));
}

TEST_P(TBmpCorpus, PixelsMatchWhatImageMagickDecodes)
{
    TBitmap bitmap;
    bitmap.LoadFromFile(Path(".bmp"));
    ExpectPixels(bitmap, Path(".im.pam"), GetParam().ImageMagick);
}

TEST_P(TBmpCorpus, PixelsMatchWhatPillowDecodes)
{
    TBitmap bitmap;
    bitmap.LoadFromFile(Path(".bmp"));
    ExpectPixels(bitmap, Path(".pil.pam"), GetParam().Pillow);
}

TEST_P(TBmpCorpus, EncodedImageDecodesToTheSamePixelsAndEncodesToTheSameBytes)
{
    TBitmap bitmap;
    bitmap.LoadFromFile(Path(".bmp"));
    const Bytes encoded = bitmap.SaveToBmp();

    // Headers, field by field.
    ASSERT_GE(encoded.size(), 26u);
    // The 26 bytes asserted just above cover every field read below, up to the core header's bit
    // count at offset 24.
    EXPECT_EQ(encoded[0], 'B');
    EXPECT_EQ(encoded[1], 'M');
    EXPECT_EQ(Get32(encoded, 2), encoded.size());
    const std::uint32_t headerSize = Get32(encoded, 14);
    // Re-encoding keeps a 12-byte core header and writes every other header, 108 and 124 bytes
    // included, as 40 bytes.
    EXPECT_EQ(headerSize, GetParam().HeaderSize == 12 ? 12u : 40u);
    const bool indexed = GetParam().Bpp <= 8;
    // A core header's table has 2 ^ bpp entries of 3 bytes, for example 48 bytes at 4 bits; a
    // 40-byte header's table has 4 bytes for each palette entry the bitmap holds.
    const std::uint32_t tableBytes =
        !indexed ? 0 : headerSize == 12 ? 3u << GetParam().Bpp : 4 * static_cast<std::uint32_t>(bitmap.Palette.size());
    // Bit-field files get three 4-byte masks after the 40-byte header.
    const std::uint32_t maskBytes = GetParam().Compression == 3 ? 12 : 0;
    // The pixel offset adds up the headers, masks and table; an 8-bit file with 256 colours gives
    // 14 + 40 + 0 + 1024 = 1078.
    EXPECT_EQ(Get32(encoded, 10), 14 + headerSize + maskBytes + tableBytes);
    if (headerSize == 40) {
        EXPECT_EQ(Get32(encoded, 18), static_cast<std::uint32_t>(bitmap.Width));
        EXPECT_EQ(Get32(encoded, 22), static_cast<std::uint32_t>(bitmap.Height));  // bottom-up
        EXPECT_EQ(Get16(encoded, 26), 1u);
        EXPECT_EQ(Get16(encoded, 28), static_cast<std::uint32_t>(GetParam().Bpp));
        // Compression stays 3 for bit fields and is 0 otherwise, so RLE8 sources come back
        // uncompressed.
        EXPECT_EQ(Get32(encoded, 30), GetParam().Compression == 3 ? 3u : 0u);  // RLE is written uncompressed
        // The image size field counts every byte from the pixel offset to the end of the file.
        EXPECT_EQ(Get32(encoded, 34), encoded.size() - Get32(encoded, 10));
        EXPECT_EQ(Get32(encoded, 38), 0u);
        EXPECT_EQ(Get32(encoded, 42), 0u);
        // Colours used is the palette size for indexed files and 0 for the rest.
        EXPECT_EQ(Get32(encoded, 46), indexed ? bitmap.Palette.size() : 0u);
        EXPECT_EQ(Get32(encoded, 50), 0u);
        if (maskBytes) {
            EXPECT_EQ(Get32(encoded, 54), bitmap.RedMask);
            EXPECT_EQ(Get32(encoded, 58), bitmap.GreenMask);
            EXPECT_EQ(Get32(encoded, 62), bitmap.BlueMask);
        }
    } else {
        // The core header stores width, height, planes and bit count in 16 bits each, starting at
        // offset 18.
        EXPECT_EQ(Get16(encoded, 18), static_cast<std::uint32_t>(bitmap.Width));
        EXPECT_EQ(Get16(encoded, 20), static_cast<std::uint32_t>(bitmap.Height));
        EXPECT_EQ(Get16(encoded, 22), 1u);
        EXPECT_EQ(Get16(encoded, 24), static_cast<std::uint32_t>(GetParam().Bpp));
    }

    TBitmap again;
    again.LoadFromBmp(encoded);
    EXPECT_EQ(again.Width, bitmap.Width);
    EXPECT_EQ(again.Height, bitmap.Height);
    EXPECT_EQ(again.BitsPerPixel, bitmap.BitsPerPixel);
    EXPECT_EQ(again.Indexes, bitmap.Indexes);
    // A bit-field alpha channel cannot be stated with the 40-byte header's three masks.
    const std::uint32_t compared = bitmap.BitFields && bitmap.AlphaMask ? 0x00FFFFFFu : 0xFFFFFFFFu;
    ASSERT_EQ(again.Pixels.size(), bitmap.Pixels.size());
    for (std::size_t i = 0; i < bitmap.Pixels.size(); ++i)
        ASSERT_EQ(again.Pixels[i] & compared, bitmap.Pixels[i] & compared) << i;
    // A second encode of the decoded result must give the same bytes, so the encoding is stable
    // after one round trip.
    EXPECT_EQ(again.SaveToBmp(), encoded);
}

// Each case's test name is its file name, so a failure names the file.
INSTANTIATE_TEST_SUITE_P(Files, TBmpCorpus, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TCorpusCase>& row) { return std::string(row.param.Name); });
