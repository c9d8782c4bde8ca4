#include "stream/TSavedDesign.h"

#include "base/Exception.h"
#include "stream/TMenuFile.h"
#include "stream/TProjectFile.h"

#include <algorithm>

bool TSavedDesign::Write(TPopupMenu* menu, TTreeView* outline)
{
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
    if (Write(menu, outline))
        FSaved.emplace(FBytes.Bytes().begin(), FBytes.Bytes().end());
    else
        FSaved.reset();
}

bool TSavedDesign::Differs(TPopupMenu* menu, TTreeView* outline)
{
    return !Write(menu, outline) || !FSaved || !std::ranges::equal(FBytes.Bytes(), *FSaved);
}
