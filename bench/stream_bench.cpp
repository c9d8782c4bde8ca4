// Component stream throughput: writing and reading 100,000 objects with several properties, and
// a stream dominated by 64 KB binary values, each beside a plain memory copy of the same bytes.
#include "model/TComponent.h"
#include "stream/TClassDescriptions.h"
#include "stream/TClassRegistry.h"
#include "stream/TFiler.h"
#include "stream/TMemoryStream.h"
#include "stream/TStandardDescriptions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int PlainObjects = 100000;
constexpr int BinaryObjects = 512;
constexpr std::size_t BinarySize = 64 * 1024;

class TBenchItem : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TBenchItem"; }
    std::string Caption;
    std::string Hint;
    bool Checked = false;
    bool Enabled = true;
    std::int32_t GroupIndex = 0;
    std::int32_t Tag = 0;
    std::int32_t Align = 0;
    std::vector<std::uint8_t> Data;
};

class TBenchRoot : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TBenchRoot"; }
    std::vector<TComponent*> Items;
};

void Register()
{
    // The static local's initializer runs once, so the many calls to Register from StreamOf, Write
    // and Read register both classes only on the first call.
    static const bool done = [] {
        // The cast is unchecked, so these accessors are correct only for objects of the TBenchItem
        // description they are attached to.
        auto I = [](TPersistent* p) { return static_cast<TBenchItem*>(p); };
        TClassDescription item("TBenchItem", TStandardDescriptions::Component());
        item.AddInteger("Tag", 4, true, 0, [I](TPersistent* p) { return I(p)->Tag; }, [I](TPersistent* p, std::int32_t v) { I(p)->Tag = v; });
        item.AddString("Caption", [I](TPersistent* p) { return I(p)->Caption; }, [I](TPersistent* p, const std::string& v) { I(p)->Caption = v; });
        item.AddBoolean("Checked", false, [I](TPersistent* p) { return I(p)->Checked; }, [I](TPersistent* p, bool v) { I(p)->Checked = v; });
        item.AddBoolean("Enabled", true, [I](TPersistent* p) { return I(p)->Enabled; }, [I](TPersistent* p, bool v) { I(p)->Enabled = v; });
        item.AddInteger("GroupIndex", 1, false, 0, [I](TPersistent* p) { return I(p)->GroupIndex; }, [I](TPersistent* p, std::int32_t v) { I(p)->GroupIndex = v; });
        item.AddString("Hint", [I](TPersistent* p) { return I(p)->Hint; }, [I](TPersistent* p, const std::string& v) { I(p)->Hint = v; });
        item.AddEnumeration("Align", {"alNone", "alLeft", "alRight"}, 0, [I](TPersistent* p) { return I(p)->Align; }, [I](TPersistent* p, std::int32_t v) { I(p)->Align = v; });
        // Each item defines its design position and then "Data". The last argument is true only
        // for items whose Data holds bytes, which means every binary item and no plain item.
        item.DefineProperties = [I](TPersistent* p, TFiler& filer) {
            TStandardDescriptions::DefineDesignPosition(p, filer);
            filer.DefineBinaryProperty(
                "Data",
                [I, p](TFiler::TBinaryValue& value) { I(p)->Data = std::move(value.Bytes); },
                [I, p](TStream& s) { s.WriteBuffer(I(p)->Data.data(), static_cast<std::int64_t>(I(p)->Data.size())); },
                !I(p)->Data.empty());
        };
        // The parent is cast to TBenchRoot without a check. Read children are appended to Items in
        // the order the stream gives them.
        item.Attach = [](TComponent* child, TComponent* parent) { static_cast<TBenchRoot*>(parent)->Items.push_back(child); };
        item.Create = [](TComponent* owner) { return new TBenchItem(owner); };
        TClassDescriptions::Register(std::move(item));
        TClassRegistry::RegisterClass("TBenchItem");

        TClassDescription root("TBenchRoot", TStandardDescriptions::Component());
        // Returns Items by value. The writer walks the children in insertion order.
        root.GetChildren = [](TComponent* self, TComponent*) { return static_cast<TBenchRoot*>(self)->Items; };
        TClassDescriptions::Register(std::move(root));
        return true;
    }();
    (void)done;
}

// Builds 100,000 items with varied values. For example, i = 3 gives Caption "Menu item 3", Hint
// "Hint for item 3" (since 3 % 3 == 0), Checked false, Enabled true, GroupIndex 3, Tag 111 and
// Align 0. Two items in three have an empty Hint.
std::unique_ptr<TBenchRoot> MakePlain()
{
    auto root = std::make_unique<TBenchRoot>();
    for (int i = 0; i < PlainObjects; ++i) {
        auto* item = new TBenchItem(root.get());
        item->Caption = "Menu item " + std::to_string(i);
        item->Hint = i % 3 ? "" : "Hint for item " + std::to_string(i);
        item->Checked = i % 2 == 0;
        item->Enabled = i % 5 != 0;
        item->GroupIndex = i % 200;
        // The largest value is 99,999 × 37 = 3,699,963, which fits in int32.
        item->Tag = i * 37;
        item->Align = i % 3;
        root->Items.push_back(item);
    }
    return root;
}

std::unique_ptr<TBenchRoot> MakeBinary()
{
    auto root = std::make_unique<TBenchRoot>();
    for (int i = 0; i < BinaryObjects; ++i) {
        auto* item = new TBenchItem(root.get());
        item->Caption = "Bitmap " + std::to_string(i);
        item->Data.resize(BinarySize);
        // The byte is (j × 31 + i) cut to 8 bits. For example, i = 2 and j = 10 give 312, which is
        // stored as 56.
        for (std::size_t j = 0; j < BinarySize; ++j)
            item->Data[j] = static_cast<std::uint8_t>(j * 31 + static_cast<std::size_t>(i));
        root->Items.push_back(item);
    }
    return root;
}

const std::vector<std::uint8_t>& StreamOf(bool binary)
{
    // Both static initializers sit on every call's path. The first call builds the plain stream
    // and the binary stream, whichever one was asked for.
    static const std::vector<std::uint8_t> plain = [] {
        Register();
        TMemoryStream s;
        s.WriteComponent(MakePlain().get());
        // The bytes are moved out of the stream. The temporary tree from MakePlain or MakeBinary
        // dies at the end of this statement.
        return s.TakeBytes();
    }();
    static const std::vector<std::uint8_t> heavy = [] {
        Register();
        TMemoryStream s;
        s.WriteComponent(MakeBinary().get());
        return s.TakeBytes();
    }();
    return binary ? heavy : plain;
}

void Write(benchmark::State& state, bool binary)
{
    Register();
    auto root = binary ? MakeBinary() : MakePlain();
    TMemoryStream stream;
    stream.WriteComponent(root.get()); // reaches its full capacity once
    for (auto _ : state) {
        // Emptying the stream before each write makes every iteration produce the same stream from
        // scratch. After the loop, Size is the length of one written component.
        stream.SetSize(0);
        stream.WriteComponent(root.get());
        benchmark::DoNotOptimize(stream.Memory());
    }
    // Bytes processed equals iterations × one stream's length, which is the same measure that Read
    // and Copy use with bytes.size().
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * stream.Size());
}

void Read(benchmark::State& state, bool binary)
{
    Register();
    const auto& bytes = StreamOf(binary);
    TMemoryStream stream(bytes);
    for (auto _ : state) {
        // Rewinding and making a fresh, empty root are left out of the timing. Each read starts at
        // position 0, and Items never carries children over from an earlier iteration.
        state.PauseTiming();
        stream.SetPosition(0);
        auto root = std::make_unique<TBenchRoot>();
        state.ResumeTiming();
        stream.ReadComponent(root.get());
        benchmark::DoNotOptimize(root->Items.data());
        state.PauseTiming();
        // Destroying the tree that was read is also left out of the timing, so only ReadComponent
        // is measured.
        root.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The plain memory copy of the same bytes, into a buffer that already exists.
void Copy(benchmark::State& state, bool binary)
{
    const auto& bytes = StreamOf(binary);
    // The target is allocated once, outside the loop, so only memcpy is timed.
    std::vector<std::uint8_t> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        // Makes the copied bytes count as observed, so the copy cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The same copy into fresh memory, one new block per 64 KB value as the read makes them
// (allocation and page faults included, as in the read).
void BM_BinaryCopyFresh(benchmark::State& state)
{
    const auto& bytes = StreamOf(true);
    for (auto _ : state) {
        std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
        // Cuts the whole stream into BinarySize chunks. The reserve covers up to BinaryObjects + 1
        // of them, which keeps vector growth out of most iterations.
        blocks.reserve(BinaryObjects + 1);
        for (std::size_t offset = 0; offset < bytes.size(); offset += BinarySize) {
            // Only the last chunk can be shorter. For example, a stream of 512 × 65,536 + 20,000
            // bytes ends with a chunk of n = 20,000.
            const std::size_t n = std::min(BinarySize, bytes.size() - offset);
            blocks.emplace_back(new std::uint8_t[n]);
            std::memcpy(blocks.back().get(), bytes.data() + offset, n);
        }
        benchmark::DoNotOptimize(blocks.data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        // Freeing the blocks is untimed, which mirrors the untimed root.reset() in Read.
        blocks.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_PlainWrite(benchmark::State& state) { Write(state, false); }
void BM_PlainRead(benchmark::State& state) { Read(state, false); }
void BM_PlainCopy(benchmark::State& state) { Copy(state, false); }
void BM_BinaryWrite(benchmark::State& state) { Write(state, true); }
void BM_BinaryRead(benchmark::State& state) { Read(state, true); }
void BM_BinaryCopy(benchmark::State& state) { Copy(state, true); }

} // namespace

// Benchmarks report in registration order, so each copy baseline appears just before the write and
// read of the same stream.
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryCopyFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryRead)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
