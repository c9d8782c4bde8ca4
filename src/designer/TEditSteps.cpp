/*
 * Records undo steps for the main window by taking snapshots of the designer state together with
 * the panel's control values around each change. A TStepScope calls Begin and End. Nested scopes
 * only count depth; the outermost takes the snapshot before the change and, when it ends, records
 * it in the TUndoHistory if anything differs. The trackers from ConnectTrackers remember what the
 * caption field and both boxes showed before a change, so a step opened after its control changed
 * still stores the old value. Keystrokes within one visit to the caption field join a single step.
 */
#include "designer/TEditSteps.h"

#include "designer/TMainFormUi.h"
#include "model/TDesignerState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include <new>
#include <utility>

std::vector<std::string> TEditSteps::TPanelValues::ToControls() const
{
    std::string flags;
    // The flags form one string, one character each in this fixed order. With Visible and Enabled
    // set and all others clear, the string is "110000000".
    for (const bool flag : {Visible, Enabled, Checked, Default, Radio, CanOpenBitmap, CanClearBitmap, PanelShown,
                            PlaceholderShown})
        flags += flag ? '1' : '0';
    return {Caption.toStdString(), GroupIndex.toStdString(), std::to_string(Align), std::to_string(Break),
            std::move(flags)};
}

TEditSteps::TEditSteps(const TMainFormUi& ui, std::function<TDesignerState&()> state, std::function<void()> showDesign,
                       std::function<void()> stepsChanged)
    : FUi(ui), FState(std::move(state)), FShowDesign(std::move(showDesign)), FStepsChanged(std::move(stepsChanged))
{
}

void TEditSteps::ConnectTrackers()
{
    // The shown values are seeded before connecting, so the first change knows what its control
    // showed before it.
    FCaptionShown = FUi.e_caption->text();
    FAlignShown = FUi.cb_Align->currentIndex();
    FBreakShown = FUi.cb_Break->currentIndex();
    connect(FUi.e_caption, &QLineEdit::textChanged, this, [this] {
        // Only the value before the first of several changes is kept until ForgetBefore runs.
        // Later changes update only the shown value.
        if (!FCaptionBefore)
            FCaptionBefore = FCaptionShown;
        FCaptionShown = FUi.e_caption->text();
    });
    connect(FUi.cb_Align, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!FAlignBefore)
            FAlignBefore = FAlignShown;
        FAlignShown = index;
    });
    connect(FUi.cb_Break, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!FBreakBefore)
            FBreakBefore = FBreakShown;
        FBreakShown = index;
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Each time the caption field gains focus counts as a new visit, which ends the merging of
        // caption keystrokes.
        if (now == FUi.e_caption)
            ++FCaptionVisit;
    });
}

void TEditSteps::Undo()
{
    // The current design goes into the history with the undo, so that Redo can return to it.
    if (FHistory.CanUndo())
        RestoreSnapshot(FHistory.Undo(TakeSnapshot()));
    FStepsChanged();
}

void TEditSteps::Redo()
{
    if (FHistory.CanRedo())
        RestoreSnapshot(FHistory.Redo(TakeSnapshot()));
    FStepsChanged();
}

void TEditSteps::Clear()
{
    FHistory.Clear();
    ForgetBefore();
    FStepsChanged();
}

void TEditSteps::Shown()
{
    FCaptionShown = FUi.e_caption->text();
    FAlignShown = FUi.cb_Align->currentIndex();
    FBreakShown = FUi.cb_Break->currentIndex();
    ForgetBefore();
}

void TEditSteps::ForgetBefore()
{
    FCaptionBefore.reset();
    FAlignBefore.reset();
    FBreakBefore.reset();
}

TEditSteps::TPanelValues TEditSteps::PanelValues(TKind kind) const
{
    TPanelValues values;
    // Example: the field showed "Open" and the user typed "s". The tracker kept "Open", so a
    // Caption step stores "Open" while the field shows "Opens".
    values.Caption = kind == TKind::Caption && FCaptionBefore ? *FCaptionBefore : FUi.e_caption->text();
    values.GroupIndex = FUi.e_GroupIndex->text();
    values.Align = kind == TKind::AlignPick && FAlignBefore ? *FAlignBefore : FUi.cb_Align->currentIndex();
    values.Break = kind == TKind::BreakPick && FBreakBefore ? *FBreakBefore : FUi.cb_Break->currentIndex();
    values.Visible = FUi.cb_Visible->isChecked();
    values.Enabled = FUi.cb_Enabled->isChecked();
    values.Checked = FUi.cb_Checked->isChecked();
    values.Default = FUi.cb_Default->isChecked();
    values.Radio = FUi.cb_Radio->isChecked();
    values.CanOpenBitmap = FUi.b_bit_open->isEnabled();
    values.CanClearBitmap = FUi.b_bit_clear->isEnabled();
    values.PanelShown = !FUi.GroupBox3->isHidden();
    values.PlaceholderShown = !FUi.DummyGroupBox->isHidden();
    return values;
}

TDesignSnapshot TEditSteps::TakeSnapshot(const TDesignSnapshot* previous, TKind kind) const
{
    return TDesignSnapshot::Take(FState(), PanelValues(kind).ToControls(), previous ? previous : FHistory.Newest());
}

void TEditSteps::RestoreSnapshot(const TDesignSnapshot& snapshot)
{
    // Nothing that the restored values would run (the selection handling, the caption handler,
    // the check boxes' handlers) may run: the snapshot holds their results already.
    QScopedValueRollback<bool> restoring(FRestoring, true);
    snapshot.Restore(FState());
    FShowDesign();
}

void TEditSteps::Begin(TKind kind)
{
    // The depth grows even when no snapshot is taken, so each End stays paired with its Begin. A
    // nested, quiet or restoring scope records nothing of its own.
    if (FStepDepth++ > 0 || FRestoring || kind == TKind::Quiet)
        return;
    // Only a caption change made while the field has the focus may merge. A change set from code
    // starts its own step.
    const bool caption = kind == TKind::Caption && FUi.e_caption->hasFocus();
    if (caption && FCaptionStepVisit == FCaptionVisit && FCaptionStepSerial == FHistory.Serial())
        return; // a further keystroke of the step that this visit to the field began
    // The depth is counted already, so End() still runs for this scope: out of memory for the
    // copy, the change goes on without a step (as in End()).
    try {
        FStepBefore.emplace(TakeSnapshot(nullptr, kind));
    } catch (const std::bad_alloc&) {
        FStepBefore.reset();
        return;
    }
    FStepCaption = caption;
}

void TEditSteps::End()
{
    if (--FStepDepth > 0)
        return;
    // Whatever the controls showed before is taken up now (or belongs to no step).
    ForgetBefore();
    // An empty before-snapshot means a quiet scope, a merged keystroke or a failed copy, so there
    // is nothing to record.
    if (!FStepBefore)
        return;
    TDesignSnapshot before = std::move(*FStepBefore);
    FStepBefore.reset();
    try {
        // A scope that left both the design and the panel values as they were records no step.
        if (TakeSnapshot(&before) == before)
            return;
        FHistory.Record(std::move(before));
        FStepsChanged();
        if (FStepCaption) {
            // This step's visit and serial let the next keystroke in the same visit join it. A new
            // visit, or a history serial changed since then, starts a new step.
            FCaptionStepVisit = FCaptionVisit;
            FCaptionStepSerial = FHistory.Serial();
        }
    } catch (...) {
        // Out of memory for the copy: the change stays, without a step.
    }
}

TEditSteps::TStepScope::TStepScope(TEditSteps& steps, TKind kind) : FSteps(steps)
{
    FSteps.Begin(kind);
}

TEditSteps::TStepScope::~TStepScope()
{
    FSteps.End();
}
