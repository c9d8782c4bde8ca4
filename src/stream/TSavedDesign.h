#pragma once
// What the design's files held when they were last saved or loaded, and whether the design
// differs from that now: the designer's "unsaved changes". The design is compared as Save
// project would write it (the menu file's bytes, then the project file's), so that a change
// that was undone by hand counts as no change, and a setting the files do not keep counts as
// none either.
#include "stream/TMemoryStream.h"

#include <cstdint>
#include <optional>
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

private:
    // Puts the design's bytes into FBytes; false when it cannot be written.
    bool Write(TPopupMenu* menu, TTreeView* outline);

    std::optional<std::vector<std::uint8_t>> FSaved;
    // What the design would write now, kept between uses so that its memory is reused.
    TMemoryStream FBytes;
};
