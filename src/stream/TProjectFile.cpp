#include "stream/TProjectFile.h"

#include "model/TTreeView.h"
#include "stream/TStream.h"
#include "stream/TTreeViewDescription.h"

void TProjectFile::RegisterClasses() { TTreeViewDescription::Description(); }

void TProjectFile::Write(TStream& stream, TTreeView* view)
{
    RegisterClasses();
    stream.WriteComponent(view);
}

void TProjectFile::Read(TStream& stream, TTreeView* view)
{
    RegisterClasses();
    stream.ReadComponent(view);
}
