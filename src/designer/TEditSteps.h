#pragma once
// The undo recorder of the main window. A handler that changes the design opens a step scope;
// when the outermost scope ends, the design as it was before (with the values the panel showed)
// goes into the history as one step, unless nothing changed. Undo and Redo put a step's design
// back and let the window show it.
//
// The trackers follow what the caption field and the two boxes show, so that a step taken while
// such a control has just changed sees the value it had before. They must be connected before
// the controls' handlers, or a handler would run before its tracker and a step would keep the
// new value in place of the old one.
#include "model/TDesignSnapshot.h"
#include "model/TUndoHistory.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TDesignerState;
struct TMainFormUi;

class TEditSteps : public QObject {
public:
    // Record: a step of what the handler changes. Quiet: changes that belong to no step (the
    // selection's own updates). Caption: keystrokes while the caption field keeps the focus
    // join the step of the first one. AlignPick, BreakPick: a step of the user's pick in that
    // box (it shows the pick already).
    enum class TKind { Record, Quiet, Caption, AlignPick, BreakPick };

    // The values of the panel and the alignment box that a later edit reads or shows.
    struct TPanelValues {
        QString Caption;
        QString GroupIndex;
        int Align = -1;
        int Break = -1;
        bool Visible = false;
        bool Enabled = false;
        bool Checked = false;
        bool Default = false;
        bool Radio = false;
        bool CanOpenBitmap = false;
        bool CanClearBitmap = false;
        bool PanelShown = false;
        bool PlaceholderShown = false;

        // The opaque texts that a snapshot keeps for the window.
        std::vector<std::string> ToControls() const;
    };

    // While it lives, the handler that made it records one step for what it changes; scopes
    // inside it join it.
    class TStepScope {
    public:
        explicit TStepScope(TEditSteps& steps, TKind kind = TKind::Record);
        ~TStepScope();
        TStepScope(const TStepScope&) = delete;
        TStepScope& operator=(const TStepScope&) = delete;

    private:
        TEditSteps& FSteps;
    };

    // ui's controls must exist. state gives the designer state (the window makes it later, at
    // its start-up). showDesign lets the panel show the design after a restore (and calls
    // Shown); stepsChanged runs when Undo or Redo may have become possible or not.
    TEditSteps(const TMainFormUi& ui, std::function<TDesignerState&()> state, std::function<void()> showDesign,
               std::function<void()> stepsChanged);

    // Connects the trackers; call before the controls' handlers are connected.
    void ConnectTrackers();

    TUndoHistory& History() { return FHistory; }
    const TUndoHistory& History() const { return FHistory; }
    void Undo();
    void Redo();
    void Clear();
    // True while a step is put back: the restored values run no handler.
    bool Restoring() const { return FRestoring; }
    // The controls show the design now: what they show counts as no change of theirs.
    void Shown();

private:
    TPanelValues PanelValues(TKind kind) const;
    // The design with the panel's values, so that a handler that changed only what a control
    // shows still counts as a change (a step). For the step of kind, the caption field or box
    // that has just changed counts with the value it had before.
    TDesignSnapshot TakeSnapshot(const TDesignSnapshot* previous = nullptr, TKind kind = TKind::Record) const;
    // Puts the design back; the controls then show it, not the values the snapshot holds (a
    // box's value was taken after its click had already changed it).
    void RestoreSnapshot(const TDesignSnapshot& snapshot);
    void Begin(TKind kind);
    void End();
    void ForgetBefore();

    const TMainFormUi& FUi;
    std::function<TDesignerState&()> FState;
    std::function<void()> FShowDesign;
    std::function<void()> FStepsChanged;
    TUndoHistory FHistory;
    std::optional<TDesignSnapshot> FStepBefore; // the design before the running step
    int FStepDepth = 0;
    bool FStepCaption = false;
    bool FRestoring = false;
    // Visits to the caption field, and the visit and history state of the last caption step.
    int FCaptionVisit = 0;
    int FCaptionStepVisit = -1;
    std::uint64_t FCaptionStepSerial = 0;
    // The caption field's text and the two boxes' entries as shown, and what they showed before
    // a change that no step has taken up yet.
    QString FCaptionShown;
    int FAlignShown = -1;
    int FBreakShown = -1;
    std::optional<QString> FCaptionBefore;
    std::optional<int> FAlignBefore;
    std::optional<int> FBreakBefore;
};
