// The memory stream: growth from empty keeps every byte, gaps and new sizes are zeros, reads
// stop at the size.
#include "stream/TMemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(MemoryStream, GrowingFromEmptyKeepsEveryByteWritten)
{
    TMemoryStream stream;
    std::vector<std::uint8_t> expected;
    // Chunks of odd sizes, so that the block grows many times and in the middle of writes.
    for (std::size_t chunk = 1; expected.size() < 300000; chunk = chunk * 3 % 7919 + 1) {
        std::vector<std::uint8_t> bytes(chunk);
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(expected.size() * 31 + chunk);
        ASSERT_EQ(stream.Write(bytes.data(), static_cast<std::int64_t>(chunk)), static_cast<std::int64_t>(chunk));
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(stream.TakeBytes(), expected);
    EXPECT_EQ(stream.Size(), 0);
}

TEST(MemoryStream, GapsAndNewSizesAreZerosAndReadsStopAtTheSize)
{
    TMemoryStream stream(std::vector<std::uint8_t>{1, 2});
    stream.Seek(2, TSeekOrigin::soEnd); // two bytes beyond the end
    const std::uint8_t x = 9;
    stream.Write(&x, 1);
    EXPECT_EQ(stream.TakeBytes(), (std::vector<std::uint8_t>{1, 2, 0, 0, 9}));

    TMemoryStream sized(std::vector<std::uint8_t>{7, 7, 7});
    sized.Seek(0, TSeekOrigin::soEnd);
    sized.SetSize(1); // the position is kept within the new end
    EXPECT_EQ(sized.Position(), 1);
    sized.SetSize(4);
    EXPECT_EQ(std::vector<std::uint8_t>(sized.Bytes().begin(), sized.Bytes().end()), (std::vector<std::uint8_t>{7, 0, 0, 0}));
    sized.SetPosition(3);
    std::uint8_t out[4] = {5, 5, 5, 5};
    EXPECT_EQ(sized.Read(out, 4), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(sized.Read(out, 4), 0);
}
