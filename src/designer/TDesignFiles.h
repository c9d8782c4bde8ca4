#pragma once
// The designer's side of the design's file names: the file dialogs' filters, the Qt texts of
// the Qt-free name rules (TDesignFileNames), and the files that a drag from a file manager
// carries.
#include "stream/TDesignFileNames.h"

#include <QString>
#include <QStringList>

#include <string>

class QDropEvent;
class QFileDialog;
class QMimeData;

class TDesignFiles {
public:
    // The dialogs' filters as "description|pattern" pairs.
    static constexpr const char* ProjectsFilter = "Projects (*.mp)|*.mp";
    static constexpr const char* MenusFilter = "Menus (*.pum)|*.pum";
    static constexpr const char* BitmapsFilter = "Bitmaps *.bmp|*.bmp";

    // "Bitmaps *.bmp|*.bmp" style filters (description|pattern pairs) as file dialog filters.
    static QStringList DialogFilters(const QString& filter);
    // Empties the dialog's file name and sets its title, its filter and the extension added to
    // a name typed without one; the dialog starts in folder.
    static void PrepareDialog(QFileDialog* dialog, const char* title, const char* filter, const char* suffix,
                              const QString& folder);

    // TDesignFileNames' rules for a name as the dialogs give it.
    static TDesignFileNames::TKind KindOf(const QString& fileName);
    static QString CompanionMenu(const QString& projectFile);
    // The project's menu file as its folder holds it now (TDesignFileNames::FindCompanionMenu).
    static QString FindCompanionMenu(const QString& projectFile);
    // The name as the file layer takes it (UTF-8 on every system; Qt's own 8-bit file names are
    // the ANSI code page on Windows, which cannot hold every name), and back.
    static std::string LocalName(const QString& fileName);
    static QString FromLocalName(const std::string& fileName);

    // The file a drag carries when the window takes it: a single local *.mp or *.pum file.
    // Empty for anything else.
    static QString DroppedFile(const QMimeData* data);
    // Accepts a drag or drop of such a file, as a copy or a link (a dropped file is opened, never
    // moved); false, and nothing accepted, for any other.
    static bool AcceptDrop(QDropEvent* event);
};
