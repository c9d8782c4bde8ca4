// A keystroke in the caption field of the designer window: the rename of item and node, the
// rebuild of the whole design menu and the repaint of the outline, on outlines of several sizes;
// popping up the preview of a large menu, up to the moment it would be shown; what Save project
// would write; Undo and Redo of one step, a keyboard move and the paste of a 500-item branch, at
// 5,000 items; the paste of many lines of plain text (the lines read from the text, then the
// model's paste with its rebuild, without a widget).
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "designer/TLiveView.h"
#include "designer/TLiveViewPicture.h"
#include "designer/TMainForm.h"
#include "designer/TMenuClipboard.h"
#include "designer/TOutlineView.h"
#include "model/TComponent.h"
#include "model/TDesignerState.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"
#include "preview/PopupMenuWidget.h"
#include "preview/TAnsiCodec.h"
#include "preview/TPopupMenuView.h"
#include "stream/TMemoryStream.h"
#include "stream/TMenuFile.h"
#include "stream/TProjectFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// An outline of `items` nodes below the root: submenus of `perSubmenu` items each (the last one
// possibly shorter); perSubmenu 0 puts every item on the first level. Returns the node to edit,
// one in the middle.
TTreeNode* BuildOutline(TMainForm& form, int items, int perSubmenu)
{
    TTreeNodes& nodes = form.Outline().Items();
    TTreeNode* root = nodes.GetFirstNode();
    TTreeNode* middle = nullptr;
    nodes.BeginUpdate();
    int made = 0;
    for (int top = 0; made < items; ++top) {
        TTreeNode* parent = nodes.AddChild(root, "Submenu " + std::to_string(top));
        ++made;
        for (int i = 0; i < perSubmenu && made < items; ++i, ++made) {
            TTreeNode* node = nodes.AddChild(parent, "Item " + std::to_string(top) + "." + std::to_string(i));
            if (!middle && made >= items / 2)
                middle = node;
        }
        if (!middle && made >= items / 2)
            middle = parent;
    }
    root->Expand();
    nodes.EndUpdate();
    // Items as Add makes them, then one rebuild so that the menu matches the outline.
    for (TTreeNode* n = root->GetFirstChild(); n; n = n->GetNext())
        form.State().FindNode(TDesignerState::ItemPath(n), true);
    form.State().MenuRebuild();
    return middle;
}

void CaptionKeystroke(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    const int perSubmenu = static_cast<int>(state.range(1));
    auto form = std::make_unique<TMainForm>();
    form->show();
    TTreeNode* node = BuildOutline(*form, items, perSubmenu);
    form->Outline().SetSelected(node);
    if (node->Parent())
        node->Parent()->Expand();
    form->TreeView1->scrollTo(form->TreeView1->model()->index(0, 0));
    QApplication::processEvents();
    QLineEdit* field = form->e_caption;
    field->setFocus();
    field->end(false);
    bool append = true;
    for (auto _ : state) {
        // Alternately types a letter and deletes it again: each is one keystroke that renames
        // and rebuilds.
        if (append)
            QTest::keyClick(field, 'x');
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        append = !append;
        form->TreeView1->viewport()->repaint();
    }
    if (form->State().DesignMenu()->Items()->Count() == 0)
        state.SkipWithError("the design menu is empty");
    state.counters["items"] = items;
}

// The same keystroke with the live view open: the caption handler, then the view's update that
// it schedules (the design drawn afresh down to the renamed item) and the repaint of the part of
// the picture in sight.
void LiveViewKeystroke(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    const int perSubmenu = static_cast<int>(state.range(1));
    auto form = std::make_unique<TMainForm>();
    form->show();
    TTreeNode* node = BuildOutline(*form, items, perSubmenu);
    form->Outline().SetSelected(node);
    form->NLiveView->trigger();
    TLiveView* view = form->LiveView();
    QApplication::processEvents();
    QLineEdit* field = form->e_caption;
    field->setFocus();
    field->end(false);
    bool append = true;
    for (auto _ : state) {
        if (append)
            QTest::keyClick(field, 'x');
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        append = !append;
        if (!view->RefreshPending()) {
            state.SkipWithError("the keystroke scheduled no update of the live view");
            break;
        }
        view->Refresh();
        view->PictureLabel->repaint();
    }
    if (view->Picture().isNull())
        state.SkipWithError("the live view shows nothing");
    state.counters["items"] = items;
}

// The preview's popup of a menu of `items` items, without showing it: the entries built afresh
// from the items, the first level laid out, cut to the work area and placed at the cursor.
// perSubmenu as for BuildOutline: 0 puts every item on the first level.
void PopupBuild(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    const int perSubmenu = static_cast<int>(state.range(1));
    TPopupMenu menu;
    int made = 0;
    for (int top = 0; made < items; ++top) {
        auto* parent = new TMenuItem();
        parent->SetCaption("Submenu " + std::to_string(top));
        menu.Items()->Add(parent);
        ++made;
        for (int i = 0; i < perSubmenu && made < items; ++i, ++made) {
            auto* item = new TMenuItem();
            item->SetCaption("Item " + std::to_string(top) + "." + std::to_string(i));
            parent->Add(item);
        }
    }
    const QPoint cursor(400, 300);
    const QRect area = PopupMenuWidget::WorkAreaAt(cursor);
    for (auto _ : state) {
        TPopupMenuView view(menu);
        PopupMenuWidget root(view.Entries());
        root.FitHeight(area.height());
        benchmark::DoNotOptimize(
            PopupLayout::MenuPosition(root.size(), cursor, view.Alignment(), root.Layout().RightToLeft(), area));
    }
    state.counters["items"] = items;
    state.counters["firstLevel"] = static_cast<double>(menu.Items()->Count());
}

// What Save project would write (menu file, then project file) into memory: the unsaved-changes
// test does this after every handler.
void SaveProjectBytes(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    auto form = std::make_unique<TMainForm>();
    BuildOutline(*form, items, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        TMemoryStream menu;
        TMenuFile::Write(menu, form->State().DesignMenu());
        TMemoryStream project;
        TProjectFile::Write(project, &form->Outline());
        benchmark::DoNotOptimize(menu.Size() + project.Size());
    }
}

// Undo and Redo of one step (ticking "Checked" on an item in the middle), alternately: each
// restores the whole design from its copy and refills the panel.
void UndoRedoStep(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    const int perSubmenu = static_cast<int>(state.range(1));
    auto form = std::make_unique<TMainForm>();
    form->show();
    TTreeNode* node = BuildOutline(*form, items, perSubmenu);
    form->Outline().SetSelected(node);
    form->cb_Checked->click();
    QApplication::processEvents();
    bool undo = true;
    for (auto _ : state) {
        if (undo)
            form->NUndoClick();
        else
            form->NRedoClick();
        undo = !undo;
    }
    if (!form->History().CanUndo() && !form->History().CanRedo())
        state.SkipWithError("no step to go through");
    state.counters["items"] = items;
}

// Move down and Move up of the selected item, alternately: the move, the rebuild that keeps the
// moved items' properties, the panel, and the undo step that each records.
void MoveStep(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    const int perSubmenu = static_cast<int>(state.range(1));
    auto form = std::make_unique<TMainForm>();
    form->show();
    TTreeNode* node = BuildOutline(*form, items, perSubmenu);
    form->Outline().SetSelected(node);
    QApplication::processEvents();
    bool down = true;
    for (auto _ : state) {
        if (down)
            form->NMoveDownClick();
        else
            form->NMoveUpClick();
        down = !down;
    }
    if (form->History().UndoCount() == 0)
        state.SkipWithError("nothing moved");
    state.counters["items"] = items;
}

// Paste of a 500-item branch (copied before, through the clipboard) into a 5,000-item design:
// reading the clipboard, the new nodes, the rebuild that gives them the copied properties, the
// panel and the undo step. The paste is undone outside the timing, so the design stays as large.
void PasteBranch(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    auto form = std::make_unique<TMainForm>();
    form->show();
    BuildOutline(*form, items, 499); // submenus of 500 items
    TTreeNode* branch = form->Outline().Items().GetFirstNode()->GetFirstChild();
    form->Outline().SetSelected(branch);
    form->NCopyClick();
    QApplication::processEvents();
    for (auto _ : state) {
        form->NPasteClick();
        state.PauseTiming();
        if (form->Outline().Items().Count() != items + 1 + 500)
            state.SkipWithError("the branch was not pasted");
        form->NUndoClick();
        state.ResumeTiming();
    }
    state.counters["items"] = items;
}

// Plain text of `lines` top-level lines: distinct captions ("Line 1", "Line 2", ...) or, with
// repeat set, the same caption on every line (each pasted node then numbered: "Line", "Line 2", ...).
QString PastedText(int lines, bool repeat)
{
    QString text;
    for (int i = 1; i <= lines; ++i)
        text += repeat ? QStringLiteral("Line\n") : QStringLiteral("Line %1\n").arg(i);
    return text;
}

// The lines of a plain-text paste read into items: what Paste does before the model's paste.
void PasteTextRead(benchmark::State& state)
{
    const QString text = PastedText(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(TMenuClipboard::FromText(text, TAnsiCodec::Current()));
    state.counters["lines"] = static_cast<double>(state.range(0));
}

// The model's paste of `lines` top-level items (read from plain text) after the only item of a
// small design: the new nodes with their unique captions and the rebuild, without a widget. Each
// run starts from a fresh design, made outside the timing.
void PasteLines(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const auto source = TMenuClipboard::FromText(PastedText(lines, state.range(1) != 0), TAnsiCodec::Current());
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TComponent>();
        auto tree = std::make_unique<TTreeView>(form.get());
        auto designer = std::make_unique<TDesignerState>(form.get(), tree.get());
        TTreeNode* root = tree->Items().AddChild(nullptr, TDesignerState::MarkerCaption);
        TTreeNode* line = tree->Items().AddChild(root, "Line");
        tree->SetSelected(line);
        designer->MenuRebuild();
        state.ResumeTiming();
        designer->PasteAfter(line, *source->Items());
        state.PauseTiming();
        if (tree->Items().Count() != lines + 2)
            state.SkipWithError("the lines were not pasted");
        designer.reset();
        tree.reset();
        form.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
}

} // namespace

BENCHMARK(PasteTextRead)->ArgNames({ "lines", "repeat" })->Args({ 100000, 0 })->Unit(benchmark::kMillisecond);
BENCHMARK(PasteLines)
    ->ArgNames({ "lines", "repeat" })
    ->Args({ 1000, 0 })
    ->Args({ 1000, 1 })
    ->Args({ 16000, 0 })
    ->Args({ 16000, 1 })
    ->Args({ 100000, 0 })
    ->Args({ 100000, 1 })
    ->Unit(benchmark::kMillisecond);

BENCHMARK(PopupBuild)
    ->ArgNames({ "items", "perSubmenu" })
    ->Args({ 5000, 0 })
    ->Args({ 5000, 49 })
    ->Unit(benchmark::kMillisecond);

BENCHMARK(SaveProjectBytes)->ArgNames({ "items", "perSubmenu" })->Args({ 5000, 49 })->Unit(benchmark::kMillisecond);

BENCHMARK(PasteBranch)->ArgNames({ "items" })->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(UndoRedoStep)
    ->ArgNames({ "items", "perSubmenu" })
    ->Args({ 5000, 49 })
    ->Args({ 5000, 0 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MoveStep)
    ->ArgNames({ "items", "perSubmenu" })
    ->Args({ 5000, 49 })
    ->Args({ 5000, 0 })
    ->Unit(benchmark::kMillisecond);

BENCHMARK(CaptionKeystroke)
    ->ArgNames({ "items", "perSubmenu" })
    ->Args({ 200, 49 })
    ->Args({ 5000, 49 })
    ->Args({ 5000, 0 })
    ->Args({ 20000, 49 })
    ->Args({ 20000, 0 })
    ->Unit(benchmark::kMillisecond);

BENCHMARK(LiveViewKeystroke)
    ->ArgNames({ "items", "perSubmenu" })
    ->Args({ 5000, 49 })
    ->Args({ 20000, 49 })
    ->Args({ 5000, 0 })
    ->Args({ 20000, 0 })
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
