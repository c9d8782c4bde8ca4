#include "stream/TMenuFile.h"

#include "model/TPopupMenu.h"
#include "stream/TMenuItemDescription.h"
#include "stream/TPopupMenuDescription.h"
#include "stream/TStream.h"

void TMenuFile::RegisterClasses()
{
    TPopupMenuDescription::Description();
    TMenuItemDescription::Description();
}

void TMenuFile::Write(TStream& stream, TPopupMenu* menu)
{
    RegisterClasses();
    stream.WriteComponent(menu);
}

void TMenuFile::Read(TStream& stream, TPopupMenu* menu)
{
    RegisterClasses();
    stream.ReadComponent(menu);
}
