#pragma once
// The steps that Undo and Redo go through: for each step the design as it was before it (undo
// side) or after it (redo side), as snapshots.
//
// Bounds: at most MaxSteps steps and about MaxBytes bytes of snapshots on both sides together;
// the oldest undo steps go first, and the newest step always stays. A snapshot shares its
// unchanged records with the one before it, so what a step costs is what it changed plus its
// lists (24 bytes per node and per item, some 300 KB for a 5,000-item design, which therefore
// keeps about 200 steps, and a 500-item design the full 1,000). The
// memory held is at most MaxBytes plus one whole design (the records of the oldest step kept
// that were counted in a step already dropped).
#include "model/TDesignSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class TUndoHistory {
public:
    static constexpr std::size_t MaxSteps = 1000;
    static constexpr std::size_t MaxBytes = std::size_t(64) << 20;

    // A new step: before is the design before it. The redo side is emptied.
    void Record(TDesignSnapshot before);
    bool CanUndo() const { return !FUndo.empty(); }
    bool CanRedo() const { return !FRedo.empty(); }
    // Takes the newest undo step: current (the design now) goes to the redo side, and the design
    // before the step is returned. Only when CanUndo.
    TDesignSnapshot Undo(TDesignSnapshot current);
    // The reverse of Undo. Only when CanRedo.
    TDesignSnapshot Redo(TDesignSnapshot current);
    void Clear();

    // The newest snapshot held (the one to share records with), or nullptr.
    const TDesignSnapshot* Newest() const;
    std::size_t UndoCount() const { return FUndo.size(); }
    std::size_t RedoCount() const { return FRedo.size(); }
    std::size_t Bytes() const { return FBytes; }
    // Changes whenever the steps change (a record, an undo, a redo, a clear).
    std::uint64_t Serial() const { return FSerial; }

private:
    void Trim();

    std::deque<TDesignSnapshot> FUndo; // oldest first
    std::vector<TDesignSnapshot> FRedo; // newest undone last
    std::size_t FBytes = 0;
    std::uint64_t FSerial = 0;
};
