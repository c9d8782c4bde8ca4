// Rebuilds of the design menu from outlines of various shapes, the memory that many consecutive
// rebuilds leave behind, and reading menu files whose one level holds very many default or
// checked radio items (the item rules must not visit every sibling for each of them).
#include "model/TComponent.h"
#include "model/TDesignerState.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"
#include "stream/TMemoryStream.h"
#include "stream/TMenuFile.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A designer with an outline "Menu..." whose levels below have the given fan-outs, and a
// DesignMenu that already matches it (so every lookup of a rebuild finds its item).
struct Designer {
    TComponent Form;
    TTreeView Tree{&Form};
    TDesignerState State{&Form, &Tree};

    explicit Designer(const std::vector<int>& fanOuts)
    {
        TTreeNode* root = Tree.Items().AddChild(nullptr, "Menu...");
        std::vector<TTreeNode*> level{root};
        for (int fanOut : fanOuts) {
            std::vector<TTreeNode*> next;
            next.reserve(level.size() * static_cast<std::size_t>(fanOut));
            for (TTreeNode* parent : level)
                for (int i = 0; i < fanOut; ++i)
                    next.push_back(Tree.Items().AddChild(parent, "Item " + std::to_string(i)));
            level = std::move(next);
        }
        Tree.SetSelected(level.back());
        State.MenuRebuild();
    }
};

void RebuildOutline(benchmark::State& state, const std::vector<int>& fanOuts)
{
    Designer designer(fanOuts);
    for (auto _ : state) {
        designer.State.MenuRebuild();
        benchmark::DoNotOptimize(designer.State.DesignMenu());
    }
    state.counters["nodes"] = designer.Tree.Items().Count();
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(designer.Tree.Items().Count()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RebuildFlat(benchmark::State& state) { RebuildOutline(state, {static_cast<int>(state.range(0))}); }
BENCHMARK(BM_RebuildFlat)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// 20 + 400 + 6,000 + 96,000 = 102,420 nodes below the root.
void BM_RebuildFourLevels(benchmark::State& state) { RebuildOutline(state, {20, 20, 15, 16}); }
BENCHMARK(BM_RebuildFourLevels)->Unit(benchmark::kMillisecond);

// 100 + 10,000 nodes below the root, rebuilt as a caption edit does, and after drops that move
// a top-level item with its 100 sub-items into another submenu and back to the top level (each
// moved node looked up by its old path).
void BM_RebuildTwoLevels(benchmark::State& state) { RebuildOutline(state, {100, 100}); }
BENCHMARK(BM_RebuildTwoLevels)->Unit(benchmark::kMillisecond);

void BM_DropSubtree(benchmark::State& state)
{
    Designer designer({100, 100});
    TTreeNode* root = designer.Tree.Items().GetFirstNode();
    TTreeNode* dragged = root->Item(7);
    TTreeNode* holder = root->Item(3);
    designer.Tree.SetSelected(dragged);
    bool intoHolder = true;
    for (auto _ : state) {
        designer.State.DropOn(intoHolder ? holder : root);
        intoHolder = !intoHolder;
        benchmark::DoNotOptimize(designer.State.DesignMenu());
    }
    if (!designer.State.CurrentItem())
        state.SkipWithError("the dragged node lost its item");
    state.counters["nodes"] = designer.Tree.Items().Count();
}
BENCHMARK(BM_DropSubtree)->Unit(benchmark::kMillisecond);

std::size_t HeapInUse() { return mallinfo2().uordblks; }

long MaxResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// 10,000 rebuilds of a 200-node outline (10 items with 19 sub-items each), with TemplateItem
// pointing into one retired menu as after a drop. Reports how far the heap in use grew above
// its level after the first rebuild: at its peak, after 1,000 rebuilds and at the end (equal
// figures mean no growth per rebuild), and the growth of the peak resident size.
void BM_ConsecutiveRebuilds(benchmark::State& state)
{
    for (auto _ : state) {
        Designer designer({10, 19});
        designer.State.SetTemplateItem(designer.State.FindNode("Item 3=>Item 7", false));
        designer.State.MenuRebuild();
        const std::size_t start = HeapInUse();
        const long startRss = MaxResidentKilobytes();
        std::size_t peak = start;
        std::size_t after1000 = start;
        for (int i = 0; i < 10'000; ++i) {
            designer.State.MenuRebuild();
            peak = std::max(peak, HeapInUse());
            if (i == 999)
                after1000 = HeapInUse();
        }
        const std::size_t end = HeapInUse();
        state.counters["heap_peak_growth_B"] = static_cast<double>(peak - start);
        state.counters["heap_growth_1000_B"] = static_cast<double>(after1000 >= start ? after1000 - start : 0);
        state.counters["heap_end_growth_B"] = static_cast<double>(end >= start ? end - start : 0);
        state.counters["maxrss_growth_kB"] = static_cast<double>(MaxResidentKilobytes() - startRss);
        state.counters["retired_menus"] = designer.State.RetiredMenuCount();
    }
}
BENCHMARK(BM_ConsecutiveRebuilds)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// A menu file of one level of count items, each with the stored properties given.
std::string FlatMenuFile(int count, const std::string& properties)
{
    std::string out("TPF0\x0ATPopupMenu\x00\x00", 17);
    const std::string caption = "\x07" "Caption" "\x06\x01" "A";
    for (int i = 0; i < count; ++i) {
        out.append("\x09TMenuItem\x00", 11);
        out.append(caption).append(properties);
        out.append(2, '\0'); // the end of the properties, no sub-items
    }
    out.append(1, '\0');
    return out;
}

// What `vantrel-tool check` does with such a file: read it into a fresh menu.
void ReadFlatMenu(benchmark::State& state, const std::string& properties)
{
    const std::string bytes = FlatMenuFile(static_cast<int>(state.range(0)), properties);
    for (auto _ : state) {
        TComponent owner;
        auto* menu = new TPopupMenu(&owner);
        TMemoryStream stream(bytes);
        TMenuFile::Read(stream, menu);
        benchmark::DoNotOptimize(menu->Items()->Count());
    }
    state.SetComplexityN(state.range(0));
}

void BM_ReadDefaultItems(benchmark::State& state) { ReadFlatMenu(state, std::string("\x07" "Default" "\x09", 9)); }
BENCHMARK(BM_ReadDefaultItems)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ReadCheckedRadioItems(benchmark::State& state)
{
    ReadFlatMenu(state, std::string("\x07" "Checked" "\x09" "\x09" "RadioItem" "\x09", 20));
}
BENCHMARK(BM_ReadCheckedRadioItems)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
