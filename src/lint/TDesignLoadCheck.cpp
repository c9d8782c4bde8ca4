#include "lint/TDesignLoadCheck.h"

#include "base/ETreeViewError.h"
#include "model/TComponent.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"
#include "stream/TFileStream.h"
#include "stream/TMenuFile.h"
#include "stream/TProjectFile.h"

void TDesignLoadCheck::Menu(const std::string& file)
{
    TComponent owner;
    auto* menu = new TPopupMenu(&owner);
    TFileStream stream(file, TFileMode::fmOpenRead);
    TMenuFile::Read(stream, menu);
}

void TDesignLoadCheck::Outline(const std::string& file)
{
    TComponent owner;
    auto* view = new TTreeView(&owner);
    TFileStream stream(file, TFileMode::fmOpenRead);
    if (!TProjectFile::Read(stream, view) || !view->Items().GetFirstNode())
        throw ETreeViewError("List index out of bounds (0): the outline has no nodes");
}
