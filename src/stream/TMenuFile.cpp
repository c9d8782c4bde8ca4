/*
 * Entry points for the menu file: each rejects a null menu, makes sure the menu classes are
 * described, then hands the menu to the stream's WriteComponent or ReadComponent.
 */
#include "stream/TMenuFile.h"

#include "base/EReadError.h"
#include "base/EWriteError.h"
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
    if (!menu)
        throw EWriteError("No menu to write");
    // Registration comes before the stream call, so the class descriptions exist when the
    // component is streamed.
    RegisterClasses();
    stream.WriteComponent(menu);
}

void TMenuFile::Read(TStream& stream, TPopupMenu* menu)
{
    if (!menu)
        throw EReadError("No menu to read into");
    RegisterClasses();
    stream.ReadComponent(menu);
}
