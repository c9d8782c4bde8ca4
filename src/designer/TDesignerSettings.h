#pragma once
// What the designer keeps in the user's settings between runs: the folders the file dialogs
// start in, the recent files (TRecentFiles) and the windows' places. Every call reads or
// writes the settings afresh, so that designers running side by side see each other's changes.
#include <QByteArray>
#include <QString>
#include <QStringList>

class TDesignerSettings {
public:
    // Where the file dialogs start: for projects and menus, and for bitmaps, the folder that
    // such a file was last chosen from (opened, saved or dropped); the first time, and when that
    // folder is gone, the user's documents folder, or the home folder when there is none.
    enum class TFolderKind { Designs, Bitmaps };
    static QString StartFolder(TFolderKind kind);
    static void RememberFolder(TFolderKind kind, const QString& fileName);

    // The recent files, most recent first.
    static QStringList RecentFiles();
    // A design that was opened or saved goes first in the list and its folder is where the
    // dialogs start next. The list opens a file by its extension: a design saved under another
    // one (Save project allows notes.txt) is not listed.
    static void RememberDesign(const QString& fileName);
    static void ForgetRecentFile(const QString& fileName);

    // The main window's size and place when it last closed (empty the first time).
    static QByteArray MainWindowPlace();
    static void RememberMainWindowPlace(const QByteArray& place);
    // Whether the live view was open when the main window last closed, and its size and place.
    static bool LiveViewOpen();
    static QByteArray LiveViewPlace();
    static void RememberLiveView(bool open, const QByteArray& place);
};
