// Saving and loading a large design: a menu file of 10,000 items (100 top-level items with 99
// sub-items each; every fourth item carries a 16 x 16, 24-bit bitmap) and the project file of
// the matching outline ("Menu..." and the same 10,000 captions).
#include "graphics/TBitmap.h"
#include "model/TComponent.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"
#include "stream/TFileStream.h"
#include "stream/TMemoryStream.h"
#include "stream/TMenuFile.h"
#include "stream/TProjectFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int TopLevelItems = 100;
constexpr int SubItemsEach = 99; // 100 + 100 * 99 = 10,000 items

TBitmap SmallBitmap(int seed)
{
    TBitmap bitmap;
    bitmap.Width = 16;
    bitmap.Height = 16;
    bitmap.BitsPerPixel = 24;
    bitmap.Pixels.resize(256);
    for (int i = 0; i < 256; ++i)
        bitmap.Pixels[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>((seed * 7919 + i * 104729) & 0xFFFFFF);
    return bitmap;
}

struct Design {
    TComponent Window;
    TPopupMenu* Menu = new TPopupMenu(&Window);
    TTreeView* Outline = new TTreeView(&Window);

    Design()
    {
        Outline->SetName("TreeView1");
        TTreeNode* root = Outline->Items().AddChild(nullptr, "Menu...");
        int count = 0;
        auto add = [&](TMenuItem* parent, TTreeNode* parentNode, const std::string& caption) {
            auto* item = new TMenuItem(Menu);
            item->SetCaption(caption);
            if (count++ % 4 == 0)
                item->SetBitmap(SmallBitmap(count));
            parent->Add(item);
            return std::make_pair(item, Outline->Items().AddChild(parentNode, caption));
        };
        for (int i = 0; i < TopLevelItems; ++i) {
            auto [item, node] = add(Menu->Items(), root, "Item " + std::to_string(i));
            for (int j = 0; j < SubItemsEach; ++j)
                add(item, node, "Sub-item " + std::to_string(i) + "." + std::to_string(j));
        }
    }
};

Design& TheDesign()
{
    static Design design;
    return design;
}

// The target's memory is taken before the measurement, as a file's pages would be: what is
// measured is producing the bytes.
void SaveMenu(benchmark::State& state)
{
    Design& design = TheDesign();
    TMemoryStream stream;
    TMenuFile::Write(stream, design.Menu);
    const std::int64_t bytes = stream.Size();
    for (auto _ : state) {
        stream.SetPosition(0);
        TMenuFile::Write(stream, design.Menu);
        benchmark::DoNotOptimize(stream.Memory());
    }
    state.counters["file bytes"] = static_cast<double>(bytes);
}

// The same into a new memory stream each time, which grows as it is written.
void SaveMenuToNewMemoryStream(benchmark::State& state)
{
    Design& design = TheDesign();
    for (auto _ : state) {
        TMemoryStream stream;
        TMenuFile::Write(stream, design.Menu);
        benchmark::DoNotOptimize(stream.Memory());
    }
}

// The same into a file, created or truncated each time as Save menu does.
void SaveMenuToFile(benchmark::State& state)
{
    Design& design = TheDesign();
    const std::string path =
        (std::filesystem::temp_directory_path() / ("files_bench_" + std::to_string(::getpid()) + ".pum")).string();
    for (auto _ : state) {
        TFileStream stream(path, TFileMode::fmCreate);
        TMenuFile::Write(stream, design.Menu);
    }
    std::filesystem::remove(path);
}

void LoadMenu(benchmark::State& state)
{
    Design& design = TheDesign();
    TMemoryStream file;
    TMenuFile::Write(file, design.Menu);
    std::unique_ptr<TComponent> window;
    for (auto _ : state) {
        // The previous menu is destroyed outside the measurement; a fresh one is read into.
        state.PauseTiming();
        window = std::make_unique<TComponent>();
        auto* menu = new TPopupMenu(window.get());
        file.SetPosition(0);
        state.ResumeTiming();
        TMenuFile::Read(file, menu);
        benchmark::DoNotOptimize(menu->Items()->Count());
    }
}

void SaveProject(benchmark::State& state)
{
    Design& design = TheDesign();
    TMemoryStream stream;
    TProjectFile::Write(stream, design.Outline);
    const std::int64_t bytes = stream.Size();
    for (auto _ : state) {
        stream.SetPosition(0);
        TProjectFile::Write(stream, design.Outline);
        benchmark::DoNotOptimize(stream.Memory());
    }
    state.counters["file bytes"] = static_cast<double>(bytes);
}

void LoadProject(benchmark::State& state)
{
    Design& design = TheDesign();
    TMemoryStream file;
    TProjectFile::Write(file, design.Outline);
    TTreeView outline;
    for (auto _ : state) {
        file.SetPosition(0);
        TProjectFile::Read(file, &outline); // replaces every node each time
        benchmark::DoNotOptimize(outline.Items().Count());
    }
}

} // namespace

BENCHMARK(SaveMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveMenuToNewMemoryStream)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveMenuToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadProject)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
