/*
 * Reads and writes the designer's lasting choices through a fresh QSettings in each call. These
 * are the file dialogs' start folders, the recent design list kept by TRecentFiles, and the saved
 * geometry of the main window and the live view. Nothing is cached between calls.
 */
#include "designer/TDesignerSettings.h"

#include "designer/TDesignFiles.h"
#include "designer/TRecentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString FolderKey(TDesignerSettings::TFolderKind kind)
{
    // Designs and bitmaps keep their folders under separate keys, so choosing a bitmap does not
    // change where the project dialogs open.
    return QString::fromLatin1(kind == TDesignerSettings::TFolderKind::Designs ? "Folders/Designs"
                                                                                : "Folders/Bitmaps");
}

} // namespace

QString TDesignerSettings::StartFolder(TFolderKind kind)
{
    // Never the program's folder, which an installed program cannot write to.
    const QSettings settings;
    const QString last = settings.value(FolderKey(kind)).toString();
    // A remembered folder that no longer exists falls through to the documents folder, and then to
    // the home folder.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void TDesignerSettings::RememberFolder(TFolderKind kind, const QString& fileName)
{
    QSettings settings;
    // Only the folder is stored. For a relative name, the absolute path is resolved against the
    // current folder.
    settings.setValue(FolderKey(kind), QFileInfo(fileName).absolutePath());
}

QStringList TDesignerSettings::RecentFiles()
{
    return TRecentFiles::Load(QSettings()).Files();
}

void TDesignerSettings::RememberDesign(const QString& fileName)
{
    RememberFolder(TFolderKind::Designs, fileName);
    // The folder is remembered even for a file of unknown kind. Only the recent list skips such a
    // file, because the list opens files by their extension.
    if (TDesignFiles::KindOf(fileName) == TDesignFileNames::TKind::Unknown)
        return;
    QSettings settings;
    // Load, change and store run in a row on one settings object, so entries another designer
    // stored before this load are kept.
    TRecentFiles recent = TRecentFiles::Load(settings);
    recent.Add(fileName);
    recent.Store(settings);
}

void TDesignerSettings::ForgetRecentFile(const QString& fileName)
{
    QSettings settings;
    TRecentFiles recent = TRecentFiles::Load(settings);
    recent.Remove(fileName);
    recent.Store(settings);
}

QByteArray TDesignerSettings::MainWindowPlace()
{
    return QSettings().value(QStringLiteral("Windows/Main")).toByteArray();
}

void TDesignerSettings::RememberMainWindowPlace(const QByteArray& place)
{
    QSettings settings;
    settings.setValue(QStringLiteral("Windows/Main"), place);
}

bool TDesignerSettings::LiveViewOpen()
{
    return QSettings().value(QStringLiteral("Windows/LiveViewOpen"), false).toBool();
}

QByteArray TDesignerSettings::LiveViewPlace()
{
    return QSettings().value(QStringLiteral("Windows/LiveView")).toByteArray();
}

void TDesignerSettings::RememberLiveView(bool open, const QByteArray& place)
{
    QSettings settings;
    settings.setValue(QStringLiteral("Windows/LiveViewOpen"), open);
    // An empty place leaves the last stored place untouched, so the live view keeps its geometry
    // when none is given.
    if (!place.isEmpty())
        settings.setValue(QStringLiteral("Windows/LiveView"), place);
}
