#pragma once
// What the design's files held when they were last saved or loaded, and whether the design
// differs from that now: the designer's "unsaved changes". The design is compared as Save
// project would write it (the menu file's bytes, then the project file's), so that a change
// that was undone by hand counts as no change, and a setting the files do not keep counts as
// none either.
//
// It also keeps what the design's files on disk (the project file and its menu file, or a
// loaded menu file) held when the designer last read or wrote them, and tells when another
// program has changed or removed one of them since.
#include "stream/TFileStamp.h"
#include "stream/TMemoryStream.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TPopupMenu;
class TTreeView;

class TSavedDesign {
public:
    // The design as it is now is what was saved or loaded. A design that cannot be written
    // (Save project would fail as well) leaves nothing saved: it differs from then on.
    void MarkSaved(TPopupMenu* menu, TTreeView* outline);
    // True when what Save project would write now differs from what was marked saved, when
    // nothing was marked, and when the design cannot be written.
    bool Differs(TPopupMenu* menu, TTreeView* outline);

    // --- The design's files on disk ---------------------------------------------------------
    // Keeps files (names as the platform layer takes them) as they are now on disk, in place of
    // the files kept before; none counts as changed by another program.
    void KeepFiles(const std::vector<std::string>& files);
    // The designer has just written file: when it is a kept file, it is kept as it is now (its
    // own save is no change by another program, and no longer leaves it counted as changed).
    void KeepWritten(const std::string& file);

    struct TFileChange {
        std::string File;
        bool Removed = false;  // gone; else its bytes differ
        bool operator==(const TFileChange&) const = default;
    };
    // Compares each kept file with what the system tells of it now: its size and modification
    // time first, its bytes (by their hash) only when the size is the same and the time is not.
    // Returns each change that was not returned before; the file counts as changed from then on,
    // and the same change is not returned again (a later new one is).
    std::vector<TFileChange> CheckFiles();
    // Whether another program changed or removed file (or any kept file) since the designer last
    // read or wrote it, as the checks so far found.
    bool ChangedOnDisk(const std::string& file) const;
    bool AnyChangedOnDisk() const;

private:
    struct TKeptFile {
        std::string File;
        std::optional<TFileStamp> Stamp;  // nullopt while the file is gone
        bool Changed = false;
    };
    std::vector<TKeptFile> FFiles;

    // Puts the design's bytes into FBytes; false when it cannot be written.
    bool Write(TPopupMenu* menu, TTreeView* outline);

    std::optional<std::vector<std::uint8_t>> FSaved;
    // What the design would write now, kept between uses so that its memory is reused.
    TMemoryStream FBytes;
};
