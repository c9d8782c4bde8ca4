/*
 * Moves design snapshots between the undo deque and redo vector, keeping FBytes equal to their
 * OwnBytes sum and bumping FSerial each change; Trim drops oldest undo steps.
 */
#include "model/TUndoHistory.h"

#include <utility>

void TUndoHistory::Record(TDesignSnapshot before)
{
    // Recording makes the undone steps unreachable, so their bytes leave the count before the redo
    // side is emptied.
    for (const TDesignSnapshot& undone : FRedo)
        FBytes -= undone.OwnBytes();
    FRedo.clear();
    FBytes += before.OwnBytes();
    FUndo.push_back(std::move(before));
    ++FSerial;
    Trim();
}

TDesignSnapshot TUndoHistory::Undo(TDesignSnapshot current)
{
    TDesignSnapshot before = std::move(FUndo.back());
    FUndo.pop_back();
    FBytes -= before.OwnBytes();
    FBytes += current.OwnBytes();
    FRedo.push_back(std::move(current));
    ++FSerial;
    Trim();
    return before;
}

TDesignSnapshot TUndoHistory::Redo(TDesignSnapshot current)
{
    TDesignSnapshot after = std::move(FRedo.back());
    FRedo.pop_back();
    FBytes -= after.OwnBytes();
    FBytes += current.OwnBytes();
    FUndo.push_back(std::move(current));
    ++FSerial;
    Trim();
    return after;
}

void TUndoHistory::Clear()
{
    FUndo.clear();
    FRedo.clear();
    FBytes = 0;
    ++FSerial;
}

const TDesignSnapshot* TUndoHistory::Newest() const
{
    if (!FUndo.empty())
        return &FUndo.back();
    return FRedo.empty() ? nullptr : &FRedo.back();
}

void TUndoHistory::Trim()
{
    // The size() > 1 test keeps the newest undo step even when it alone exceeds MaxBytes; the redo
    // side is never trimmed.
    while (FUndo.size() > 1 && (FUndo.size() + FRedo.size() > MaxSteps || FBytes > MaxBytes)) {
        FBytes -= FUndo.front().OwnBytes();
        FUndo.pop_front();
    }
}
