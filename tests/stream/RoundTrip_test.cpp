/*
 * Tests that write objects to the component stream and read them back. A TKinds object, filled
 * with every property kind and one TChild, is written with WriteToBytes and read with
 * ReadComponent into a fresh object. The two objects are then compared field by field, at offsets,
 * through short reads and with bytes around the written data. Variants are round-tripped the same
 * way. TExtended is checked bit for bit between ten-byte extended values and doubles, in both
 * directions, including rounding of values a double cannot hold. Each stream test calls
 * RegisterStreamTestClasses before writing or reading.
 */
#include "StreamTestClasses.h"

#include "stream/TExtended.h"

#include "support/TableRows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

// A stream that hands out or takes at most a few bytes per call.
class TTrickleStream : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    // Each call returns at most 3 bytes, so a read of a longer value works only if the reader
    // keeps calling until it has all the bytes.
    std::int64_t Read(void* buffer, std::int64_t count) override { return TMemoryStream::Read(buffer, std::min<std::int64_t>(count, 3)); }
};

void Fill(TKinds& k, std::size_t pad)
{
    k.Caption = std::string(pad, 'c'); // shifts every later value across buffer boundaries
    k.Int8 = -7;
    k.UInt8 = 250;
    k.Int16 = -30000;
    k.UInt16 = 65000;
    k.Int32 = 123456789;
    k.Color = static_cast<std::int32_t>(0x80000005u);
    k.Cursor = -21;
    k.Char = 'z';
    k.Align = 1;
    k.Flag = false;
    k.Options = 0b110;
    k.Mask = 0b11;
    // -1/3 has no exact double, and ExpectSame compares it by its bits.
    k.Ratio = -1.0 / 3.0;
    k.Scale = 0.25;
    // The hint is longer than 255 bytes, and its length changes with pad.
    k.Hint = std::string(300 + pad % 7, 'h');
    k.Font.Name = "MS Sans Serif";
    k.Font.Height = -11;
    k.Font.Style = 0b1010;
    k.Font.Charset = 204;
    k.Font.Color = static_cast<std::int32_t>(0x80000008u);
    k.List.Items.clear();
    for (int i = 0; i < 3; ++i) {
        k.List.Items.push_back(std::make_unique<TKindsItem>());
        k.List.Items.back()->Value = i * 1000;
        k.List.Items.back()->Text = std::string(static_cast<std::size_t>(i) * 100, 't');
    }
    k.OnEvent = {"HandleEvent", &k};
    k.Value = TVariant::Float(TVarType::varDate, 45000.25);
    k.Lines = {"one", std::string(260, 'l'), ""};
    // At least 5000 bytes, so the binary value alone crosses a 4096-byte boundary.
    k.Data.resize(5000 + pad);
    for (std::size_t i = 0; i < k.Data.size(); ++i)
        k.Data[i] = static_cast<std::uint8_t>(i * 7 + pad);
    k.SetDesignInfo(0x00200010);
}

void ExpectSame(const TKinds& a, const TKinds& b)
{
    EXPECT_EQ(a.Caption, b.Caption);
    EXPECT_EQ(a.Int8, b.Int8);
    EXPECT_EQ(a.UInt8, b.UInt8);
    EXPECT_EQ(a.Int16, b.Int16);
    EXPECT_EQ(a.UInt16, b.UInt16);
    EXPECT_EQ(a.Int32, b.Int32);
    EXPECT_EQ(a.Color, b.Color);
    EXPECT_EQ(a.Cursor, b.Cursor);
    EXPECT_EQ(a.Char, b.Char);
    EXPECT_EQ(a.Align, b.Align);
    EXPECT_EQ(a.Flag, b.Flag);
    EXPECT_EQ(a.Options, b.Options);
    EXPECT_EQ(a.Mask, b.Mask);
    // Comparing bit patterns catches a value that is off by one unit in the last place, which a
    // rounding read could produce.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.Ratio), std::bit_cast<std::uint64_t>(b.Ratio));
    EXPECT_EQ(a.Scale, b.Scale);
    EXPECT_EQ(a.Hint, b.Hint);
    EXPECT_EQ(a.Font.Name, b.Font.Name);
    EXPECT_EQ(a.Font.Height, b.Font.Height);
    EXPECT_EQ(a.Font.Style, b.Font.Style);
    EXPECT_EQ(a.Font.Charset, b.Font.Charset);
    EXPECT_EQ(a.Font.Color, b.Font.Color);
    // ASSERT stops the comparison before the loop indexes past the shorter list.
    ASSERT_EQ(a.List.Items.size(), b.List.Items.size());
    for (std::size_t i = 0; i < a.List.Items.size(); ++i) {
        EXPECT_EQ(a.List.Items[i]->Value, b.List.Items[i]->Value);
        EXPECT_EQ(a.List.Items[i]->Text, b.List.Items[i]->Text);
    }
    // Only the handler name is compared. Data points at each object's own owner.
    EXPECT_EQ(a.OnEvent.Name, b.OnEvent.Name);
    EXPECT_EQ(a.Value, b.Value);
    EXPECT_EQ(a.Lines, b.Lines);
    EXPECT_EQ(a.Data, b.Data);
    EXPECT_EQ(a.DesignInfo(), b.DesignInfo());
}

} // namespace

TEST(RoundTrip, EveryKindAcrossEveryBufferBoundary)
{
    RegisterStreamTestClasses();
    // Pads from 0 to 300 move each value, header and length across the 4096-byte boundaries;
    // a leading offset in the stream moves them again; the trickle stream splits every read.
    for (std::size_t pad = 0; pad <= 300; pad += 1) {
        SCOPED_TRACE(pad);
        TKinds source;
        source.SetName("Source");
        Fill(source, pad);
        auto* child = new TChild(&source);
        child->Number = static_cast<std::int32_t>(pad);
        child->Parent = &source;
        source.Children.push_back(child);
        const auto bytes = WriteToBytes(&source);

        // For example, pad 27 gives lead 1. The 0xEE bytes before the data and the bytes 1, 2, 3
        // after it must not be read.
        const std::int64_t lead = static_cast<std::int64_t>(pad % 13);
        std::vector<std::uint8_t> framed(static_cast<std::size_t>(lead), 0xEE);
        framed.insert(framed.end(), bytes.begin(), bytes.end());
        framed.insert(framed.end(), {1, 2, 3});
        TMemoryStream stream(framed);
        stream.SetPosition(lead);
        TKinds target;
        target.OnEvent = {};
        stream.ReadComponent(&target);
        ExpectSame(source, target);
        EXPECT_EQ(target.Name(), "Source");
        ASSERT_EQ(target.Children.size(), 1u);
        EXPECT_EQ(static_cast<TChild*>(target.Children[0])->Number, static_cast<std::int32_t>(pad));
        // The read must stop exactly at the end of the written bytes, without taking any of the
        // three bytes that follow.
        EXPECT_EQ(stream.Position(), lead + static_cast<std::int64_t>(bytes.size())) << pad;
        EXPECT_EQ(target.OnEvent.Data, &target);

        // Pads 0, 50, …, 300 (seven of them) are also read three bytes at a time and written
        // again.
        if (pad % 50 == 0) {
            TTrickleStream trickle(bytes);
            TKinds slow;
            trickle.ReadComponent(&slow);
            ExpectSame(source, slow);
            // Written again, the read object gives the same bytes.
            EXPECT_EQ(WriteToBytes(&slow), bytes);
        }
        // FAIL() returns from the test, so the first failing pad ends the loop.
        if (HasFailure())
            FAIL() << "pad " << pad;
    }
}

TEST(RoundTrip, VariantsReadBackUnchanged)
{
    RegisterStreamTestClasses();
    // The values cover the limits of each integer type, a single-precision float, the smallest
    // currency, a wide string with a character outside the BMP, and a 1000-byte string.
    const TVariant values[] = {
        TVariant::Null(),
        TVariant::Integer(TVarType::varShortInt, -128),
        TVariant::Integer(TVarType::varShortInt, 127),
        TVariant::Integer(TVarType::varSmallint, -32768),
        TVariant::Integer(TVarType::varInteger, INT32_MIN + 1),
        TVariant::Float(TVarType::varDouble, 1e300),
        TVariant::Float(TVarType::varSingle, 0.1f),
        TVariant::Currency(INT64_MIN),
        TVariant::Float(TVarType::varDate, -1.5),
        TVariant::OleStr(u"wide \u00E9\U0001F600"),
        TVariant::Boolean(true),
        TVariant::Boolean(false),
        TVariant::String(std::string(1000, 's')),
    };
    ForEachRow(values, [&](const TVariant& value) {
        TKinds source;
        source.Value = value;
        TMemoryStream stream(WriteToBytes(&source));
        TKinds target;
        stream.ReadComponent(&target);
        EXPECT_EQ(target.Value, value) << static_cast<int>(value.Type());
    });
}

TEST(TExtended, ConversionIsBitExact)
{
    struct Case {
        double Value;
        std::array<std::uint8_t, 10> Bytes;
    };
    const Case cases[] = {
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}},
        {-0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80}},
        {1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {1.5, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}},
        {-2.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
        {0.1, {0x00, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}},
        {std::numeric_limits<double>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
        {std::numeric_limits<double>::max(), {0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x43}},
        {std::numeric_limits<double>::denorm_min(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B}},
        {std::numeric_limits<double>::min(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x3C}},
    };
    ForEachRow(cases, [&](const Case& c) {
        EXPECT_EQ(TExtended::FromDouble(c.Value), c.Bytes) << c.Value;
        // Comparing bits separates -0.0 from 0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(TExtended::ToDouble(c.Bytes.data())), std::bit_cast<std::uint64_t>(c.Value)) << c.Value;
    });
    // Rounding of values a double cannot hold: to nearest, ties to even.
    const auto ext = [](std::uint64_t mantissa, unsigned se) {
        std::array<std::uint8_t, 10> b{};
        for (int i = 0; i < 8; ++i)
            b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(mantissa >> (8 * i));
        b[8] = static_cast<std::uint8_t>(se);
        b[9] = static_cast<std::uint8_t>(se >> 8);
        return b;
    };
    const double one = 1.0;
    const double next = std::nextafter(1.0, 2.0);
    // The significand has 11 more bits than a double keeps (64 vs 53), so 0x400 is exactly half of
    // the last bit kept. That kept bit is 0, so the value stays at 1.0.
    EXPECT_EQ(TExtended::ToDouble(ext(0x8000000000000400ull, 0x3FFF).data()), one);  // tie, even stays
    EXPECT_EQ(TExtended::ToDouble(ext(0x8000000000000401ull, 0x3FFF).data()), next); // above the tie
    // 0xC00 is a kept bit of 1 (0x800) plus exactly half, so the tie rounds up to the even
    // neighbour two steps above 1.0.
    EXPECT_EQ(TExtended::ToDouble(ext(0x8000000000000C00ull, 0x3FFF).data()), std::nextafter(next, 2.0)); // tie, odd rounds up
    EXPECT_EQ(TExtended::ToDouble(ext(0xFFFFFFFFFFFFFFFFull, 0x3FFF).data()), 2.0);   // carries into the exponent
    // Exponent 0x7FFE − 16383 = 16383, and 2^16383 is above the largest double.
    EXPECT_TRUE(std::isinf(TExtended::ToDouble(ext(0x8000000000000000ull, 0x7FFE).data()))); // beyond double
    EXPECT_EQ(TExtended::ToDouble(ext(0x8000000000000000ull, 0x0001).data()), 0.0);   // far below double
    // 0x3BCC is 15308, and 15308 − 16383 = −1075. So 1.5 × 2^−1075 = 0.75 × 2^−1074, which rounds
    // up to denorm_min (2^−1074).
    EXPECT_EQ(TExtended::ToDouble(ext(0xC000000000000000ull, 0x3BCC).data()), std::numeric_limits<double>::denorm_min()); // 0.75 ulp rounds up
    EXPECT_EQ(TExtended::ToDouble(ext(0x8000000000000000ull, 0x3BCC).data()), 0.0);   // half the smallest: tie to even 0
    EXPECT_TRUE(std::isnan(TExtended::ToDouble(ext(0xC000000000000000ull, 0x7FFF).data())));
    EXPECT_TRUE(std::isnan(TExtended::ToDouble(ext(0x8000000000000001ull, 0xFFFF).data())));
    // With the integer bit clear, the significand is 0.1b = 0.5. Exponent 0x4000 − 16383 = 1, so
    // the value is 0.5 × 2 = 1.0.
    EXPECT_EQ(TExtended::ToDouble(ext(0x4000000000000000ull, 0x4000).data()), 1.0);   // unnormal 0.1b * 2^1, read by value
    // 0x3BCD gives 1.5 × 2^−1074, halfway between 1 and 2 units. The tie goes to the even count,
    // 2.
    EXPECT_EQ(TExtended::ToDouble(ext(0xC000000000000000ull, 0x3BCD).data()), 2 * std::numeric_limits<double>::denorm_min()); // 1.5 ulp: tie to even 2
    // The low set bit lies below a double's 53 bits, so the value is not exact. 1.5 (0xC000…)
    // fits, so it is exact.
    EXPECT_FALSE(TExtended::IsExactDouble(ext(0x8000000000000001ull, 0x3FFF).data()));
    EXPECT_TRUE(TExtended::IsExactDouble(ext(0xC000000000000000ull, 0x3FFF).data()));
}
