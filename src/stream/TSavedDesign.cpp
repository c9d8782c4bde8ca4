/*
 * Keeps two independent records. FSaved holds the serialized design, menu file bytes followed by
 * project file bytes, which Write rebuilds in FBytes for every MarkSaved or Differs call. FFiles
 * holds a stamp per file on disk. CheckFiles compares the stamps with the system and sets a sticky
 * Changed flag, which only KeepFiles or KeepWritten clear.
 */
#include "stream/TSavedDesign.h"

#include "base/Exception.h"
#include "stream/TMenuFile.h"
#include "stream/TProjectFile.h"

#include <algorithm>

bool TSavedDesign::Write(TPopupMenu* menu, TTreeView* outline)
{
    // Clearing first means FBytes never holds bytes left over from a longer earlier design.
    FBytes.Clear();
    try {
        TMenuFile::Write(FBytes, menu);
        TProjectFile::Write(FBytes, outline);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void TSavedDesign::MarkSaved(TPopupMenu* menu, TTreeView* outline)
{
    // The bytes are copied out because FBytes is overwritten by the next Write.
    if (Write(menu, outline))
        FSaved.emplace(FBytes.Bytes().begin(), FBytes.Bytes().end());
    else
        FSaved.reset();
}

bool TSavedDesign::Differs(TPopupMenu* menu, TTreeView* outline)
{
    // Short-circuit order matters: a failed Write makes it differ before FSaved or the comparison
    // is looked at.
    return !Write(menu, outline) || !FSaved || !std::ranges::equal(FBytes.Bytes(), *FSaved);
}

void TSavedDesign::KeepFiles(const std::vector<std::string>& files)
{
    FFiles.clear();
    for (const std::string& file : files)
        FFiles.push_back({file, TFileStamp::Take(file), false});
}

void TSavedDesign::KeepWritten(const std::string& file)
{
    for (TKeptFile& kept : FFiles)
        if (kept.File == file)
            kept = {file, TFileStamp::Take(file), false};
}

std::vector<TSavedDesign::TFileChange> TSavedDesign::CheckFiles()
{
    std::vector<TFileChange> changes;
    for (TKeptFile& kept : FFiles) {
        const std::optional<TPlatformFile::TStatus> status = TPlatformFile::Status(kept.File);
        if (!status) {
            // A removal is reported once: the reset stamp makes the next check of a still-missing
            // file report nothing.
            if (kept.Stamp)
                changes.push_back({kept.File, true});
            kept.Stamp.reset();
            continue;
        }
        // Equal size and time skip the hash entirely; a file that reappears after removal has no
        // stamp and is always reported as changed, not removed.
        if (kept.Stamp && kept.Stamp->Status == *status)
            continue;
        const std::optional<std::uint64_t> hash = TFileStamp::HashOf(kept.File);
        // Same size and same hash with only a new time is a touch, not a change; the stamp is
        // still refreshed so it is not hashed again.
        const bool same = kept.Stamp && kept.Stamp->Status.Size == status->Size && hash && kept.Stamp->BytesHash == hash;
        kept.Stamp = TFileStamp{*status, hash};
        if (!same)
            changes.push_back({kept.File, false});
    }
    // Flags are set in a second pass; Changed stays true until the file is kept again.
    for (const TFileChange& change : changes)
        for (TKeptFile& kept : FFiles)
            if (kept.File == change.File)
                kept.Changed = true;
    return changes;
}

bool TSavedDesign::ChangedOnDisk(const std::string& file) const
{
    return std::ranges::any_of(FFiles, [&file](const TKeptFile& kept) { return kept.Changed && kept.File == file; });
}

bool TSavedDesign::AnyChangedOnDisk() const
{
    return std::ranges::any_of(FFiles, [](const TKeptFile& kept) { return kept.Changed; });
}
