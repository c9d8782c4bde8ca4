// The 24-bit row conversions agree with the byte-by-byte definition for every length (vector
// loop, tail, both), and touch no byte beyond the pixels.
#include "graphics/TBgr24.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TBgr24, ConvertsEveryLengthExactlyAndStaysWithinItsPixels)
{
    // Lengths 0 to 70 include the empty row, short rows and longer rows of any remainder, so each
    // code path meets every tail length.
    for (std::size_t count = 0; count <= 70; ++count) {
        // The 8 bytes after the 3 * count pixel bytes hold 0xEE; the input to ToPixels is the full
        // vector.
        std::vector<std::uint8_t> bgr(3 * count + 8, 0xEE);
        for (std::size_t i = 0; i < 3 * count; ++i)
            bgr[i] = static_cast<std::uint8_t>(i * 7 + 1);
        std::vector<std::uint32_t> pixels(count + 2, 0x12345678);
        TBgr24::ToPixels(bgr.data(), pixels.data(), count);
        for (std::size_t x = 0; x < count; ++x)
            ASSERT_EQ(pixels[x], 0xFF000000u | static_cast<std::uint32_t>(bgr[3 * x + 2]) << 16 |
                                     static_cast<std::uint32_t>(bgr[3 * x + 1]) << 8 | bgr[3 * x])
                << count << " " << x;
        // The value after the last pixel is untouched, so ToPixels wrote exactly count pixels.
        EXPECT_EQ(pixels[count], 0x12345678u);

        for (std::size_t x = 0; x < count; ++x)
            pixels[x] = 0x80000000u | static_cast<std::uint32_t>(x * 0x010203 + 0x0A0B0C);
        std::vector<std::uint8_t> back(3 * count + 8, 0xEE);
        TBgr24::FromPixels(pixels.data(), back.data(), count);
        for (std::size_t x = 0; x < count; ++x) {
            ASSERT_EQ(back[3 * x], static_cast<std::uint8_t>(pixels[x])) << count;
            ASSERT_EQ(back[3 * x + 1], static_cast<std::uint8_t>(pixels[x] >> 8)) << count;
            ASSERT_EQ(back[3 * x + 2], static_cast<std::uint8_t>(pixels[x] >> 16)) << count;
        }
        // Every byte from 3 * count on must still be 0xEE, so FromPixels wrote nothing past its
        // pixels.
        for (std::size_t i = 3 * count; i < back.size(); ++i)
            ASSERT_EQ(back[i], 0xEE) << count;
    }
}
