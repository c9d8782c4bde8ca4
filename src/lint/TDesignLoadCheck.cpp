/*
 * Checks whether the designer's own readers accept a menu or project file by loading it into a
 * fresh popup menu or tree view, passed a local TComponent as owner. The file overloads open the
 * file read-only and hand the stream to the stream overloads. Nothing loaded is kept.
 */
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
    TFileStream stream(file, TFileMode::fmOpenRead);
    Menu(stream);
}

void TDesignLoadCheck::Outline(const std::string& file)
{
    TFileStream stream(file, TFileMode::fmOpenRead);
    Outline(stream);
}

void TDesignLoadCheck::Menu(TStream& stream)
{
    TComponent owner;
    auto* menu = new TPopupMenu(&owner);
    TMenuFile::Read(stream, menu);
}

void TDesignLoadCheck::Outline(TStream& stream)
{
    TComponent owner;
    auto* view = new TTreeView(&owner);
    // A project read that reports failure, or that leaves the outline without a first node, is
    // turned into the same list-index error the designer gives.
    if (!TProjectFile::Read(stream, view) || !view->Items().GetFirstNode())
        throw ETreeViewError("List index out of bounds (0): the outline has no nodes");
}
