#include "stream/TProjectFile.h"

#include "model/EReadError.h"
#include "model/EWriteError.h"
#include "model/TTreeView.h"
#include "stream/TStream.h"
#include "stream/TTreeViewDescription.h"

void TProjectFile::RegisterClasses() { TTreeViewDescription::Description(); }

void TProjectFile::Write(TStream& stream, TTreeView* view)
{
    if (!view)
        throw EWriteError("No tree view to write");
    RegisterClasses();
    stream.WriteComponent(view);
}

void TProjectFile::Read(TStream& stream, TTreeView* view)
{
    if (!view)
        throw EReadError("No tree view to read into");
    RegisterClasses();
    stream.ReadComponent(view);
}
