// The design check of a large design: N items (N / 100 top-level items with 99 sub-items each,
// every fourth with a 16 x 16, 24-bit bitmap, every tenth of a level a separator, radio groups of
// three; one finding: the last top-level item is a separator), as lint reads them from a menu file, as a project with its companion menu file, and as
// the designer checks its model. The goal: 10,000 items well under 16 ms, linear in the items
// (the complexity fit over 1,000 to 100,000 items).
#include "graphics/TBitmap.h"
#include "lint/TDesignChecker.h"
#include "lint/TLintFileReader.h"
#include "lint/TLintTreeBuilder.h"
#include "model/TComponent.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"
#include "stream/TMemoryStream.h"
#include "stream/TMenuFile.h"
#include "stream/TProjectFile.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace {

TBitmap SmallBitmap()
{
    TBitmap bitmap;
    bitmap.Width = 16;
    bitmap.Height = 16;
    bitmap.BitsPerPixel = 24;
    bitmap.Pixels.assign(256, 0xFF336699u);
    return bitmap;
}

struct Design {
    TComponent Window;
    TPopupMenu* Menu = new TPopupMenu(&Window);
    TTreeView* Outline = new TTreeView(&Window);
    std::vector<std::uint8_t> MenuBytes, ProjectBytes;

    explicit Design(int items)
    {
        const TBitmap bitmap = SmallBitmap();
        TTreeNode* root = Outline->Items().AddChild(nullptr, "Menu...");
        int count = 0;
        auto add = [&](TMenuItem* parent, TTreeNode* parentNode, int place, const std::string& caption) {
            auto* item = new TMenuItem(Menu);
            const bool separator = place % 10 == 9;
            item->SetCaption(separator ? "-" : caption);
            if (count++ % 4 == 0 && !separator)
                item->SetBitmap(bitmap);
            if (place % 10 < 3) {
                item->SetGroupIndex(static_cast<std::uint8_t>(place / 10 % 200));
                item->SetRadioItem(true);
            }
            parent->Add(item);
            return std::make_pair(item, Outline->Items().AddChild(parentNode, item->Caption()));
        };
        for (int i = 0; i < items / 100; ++i) {
            auto [item, node] = add(Menu->Items(), root, i, "Item " + std::to_string(i));
            for (int j = 0; j < 99; ++j)
                add(item, node, j, "Sub-item " + std::to_string(i) + "." + std::to_string(j));
        }
        TMemoryStream menuFile, projectFile;
        TMenuFile::Write(menuFile, Menu);
        TProjectFile::Write(projectFile, Outline);
        MenuBytes = menuFile.TakeBytes();
        ProjectBytes = projectFile.TakeBytes();
    }
};

Design& TheDesign(int items)
{
    // Never destroyed: at exit the model's own registries, made after this map, would go first.
    static auto* designs = new std::map<int, std::unique_ptr<Design>>;
    auto& design = (*designs)[items];
    if (!design)
        design = std::make_unique<Design>(items);
    return *design;
}

// vantrel-tool lint of a menu file, from its bytes in memory: read the values, check.
void LintMenuFile(benchmark::State& state)
{
    Design& design = TheDesign(static_cast<int>(state.range(0)));
    TMemoryStream file(design.MenuBytes);
    std::size_t findings = 0;
    for (auto _ : state) {
        file.SetPosition(0);
        const TLintTree menu = TLintFileReader::ReadMenu(file);
        findings = TDesignChecker::Check(&menu, nullptr).size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = static_cast<double>(findings);
    state.SetComplexityN(state.range(0));
}

// vantrel-tool lint of a project and its companion menu file.
void LintProjectWithMenu(benchmark::State& state)
{
    Design& design = TheDesign(static_cast<int>(state.range(0)));
    TMemoryStream project(design.ProjectBytes), file(design.MenuBytes);
    for (auto _ : state) {
        project.SetPosition(0);
        file.SetPosition(0);
        const TLintTree outline = TLintFileReader::ReadProject(project);
        const TLintTree menu = TLintFileReader::ReadMenu(file);
        benchmark::DoNotOptimize(TDesignChecker::Check(&menu, &outline).size());
    }
    state.SetComplexityN(state.range(0));
}

// Tree > Check design...: the trees from the model (the bitmaps encoded to count their bytes),
// then the check.
void CheckDesignModel(benchmark::State& state)
{
    Design& design = TheDesign(static_cast<int>(state.range(0)));
    std::vector<TTreeNode*> nodes;
    for (auto _ : state) {
        const TLintTree outline = TLintTreeBuilder::Outline(design.Outline->Items(), &nodes);
        const TLintTree menu = TLintTreeBuilder::Menu(*design.Menu);
        benchmark::DoNotOptimize(TDesignChecker::Check(&menu, &outline).size());
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(LintMenuFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(LintProjectWithMenu)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(CheckDesignModel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
