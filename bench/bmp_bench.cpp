// BMP decode and encode of a 1024 x 1024 image at 8 and 24 bits, each beside a memory copy of
// the same number of bytes (the encoded file's size) in the same run. Throughput is reported
// as bytes of BMP file per second, so the rows compare directly.
#include "graphics/TBitmap.h"
#include "graphics/TBmpDecoder.h"
#include "graphics/TBmpEncoder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int Side = 1024;

// A deterministic image with varied pixels (an xorshift sequence); indexed at 8 bits.
TBitmap MakeImage(int bpp)
{
    TBitmap b;
    b.Width = b.Height = Side;
    b.BitsPerPixel = bpp;
    std::uint32_t state = 0x12345678;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const std::size_t count = static_cast<std::size_t>(Side) * Side;
    if (bpp == 8) {
        for (std::uint32_t i = 0; i < 256; ++i)
            b.Palette.push_back(next() & 0xFFFFFF);
        b.Indexes.resize(count);
        b.Pixels.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            b.Indexes[i] = static_cast<std::uint8_t>(next());
            b.Pixels[i] = 0xFF000000u | b.Palette[b.Indexes[i]];
        }
    } else {
        b.Pixels.resize(count);
        for (auto& p : b.Pixels)
            p = 0xFF000000u | (next() & 0xFFFFFF);
    }
    return b;
}

void Decode(benchmark::State& state)
{
    const std::vector<std::uint8_t> file = TBmpEncoder::Encode(MakeImage(static_cast<int>(state.range(0))));
    TBitmap bitmap;
    for (auto _ : state) {
        TBmpDecoder::Decode(file, bitmap);
        benchmark::DoNotOptimize(bitmap.Pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}

void Encode(benchmark::State& state)
{
    const TBitmap bitmap = MakeImage(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> file;
    for (auto _ : state) {
        TBmpEncoder::Encode(bitmap, file);
        benchmark::DoNotOptimize(file.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}

// The yardstick: copying the encoded file's bytes from one buffer to another.
void Copy(benchmark::State& state)
{
    const std::vector<std::uint8_t> file = TBmpEncoder::Encode(MakeImage(static_cast<int>(state.range(0))));
    std::vector<std::uint8_t> target(file.size());
    for (auto _ : state) {
        std::memcpy(target.data(), file.data(), file.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}

}  // namespace

BENCHMARK(Copy)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(Decode)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(Encode)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
