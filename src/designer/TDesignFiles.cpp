/*
 * Turns the dialogs' "description|pattern" filter strings into Qt name filters and readies a
 * reused file dialog for a command. It also converts file names between QString and the UTF-8
 * std::string that TDesignFileNames' rules take, and decides which drags the window takes.
 * DroppedFile is the one test behind AcceptDrop: a drag counts only when it carries exactly one
 * local file whose kind TDesignFileNames recognises.
 */
#include "designer/TDesignFiles.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

QStringList TDesignFiles::DialogFilters(const QString& filter)
{
    // Parts are read two at a time. A trailing description without a pattern is dropped, and an
    // empty filter gives no filters. Example: "Bitmaps *.bmp|*.bmp" gives "Bitmaps *.bmp (*.bmp)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Several patterns joined by ';' become the space-separated list the dialog expects, so
        // "*.a;*.b" turns into "(*.a *.b)".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

void TDesignFiles::PrepareDialog(QFileDialog* dialog, const char* title, const char* filter, const char* suffix,
                                 const QString& folder)
{
    dialog->setDirectory(folder);
    // selectFile() ignores an empty name: the name field itself is emptied.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
    // The dialog is kept between commands: a file selected in its list last time would be
    // chosen beside (and before) a name typed while the name field has no focus.
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            view->selectionModel()->clear();
    // Title, filter and suffix are read as Latin-1 text, as the class's filter constants are
    // written.
    dialog->setWindowTitle(QString::fromLatin1(title));
    dialog->setNameFilters(DialogFilters(QString::fromLatin1(filter)));
    dialog->setDefaultSuffix(QString::fromLatin1(suffix));
}

TDesignFileNames::TKind TDesignFiles::KindOf(const QString& fileName)
{
    return TDesignFileNames::KindOf(fileName.toStdString());
}

QString TDesignFiles::CompanionMenu(const QString& projectFile)
{
    return QString::fromStdString(TDesignFileNames::CompanionMenu(projectFile.toStdString()));
}

QString TDesignFiles::FindCompanionMenu(const QString& projectFile)
{
    return FromLocalName(TDesignFileNames::FindCompanionMenu(LocalName(projectFile)));
}

std::string TDesignFiles::LocalName(const QString& fileName)
{
    // QString::toStdString yields UTF-8, so the name reaches the file layer unchanged on every
    // system.
    return fileName.toStdString();
}

QString TDesignFiles::FromLocalName(const std::string& fileName)
{
    return QString::fromStdString(fileName);
}

QString TDesignFiles::DroppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    // Several files, or a URL that is not a local file, are refused outright rather than picking
    // one of them.
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return QString();
    const QString file = urls.front().toLocalFile();
    return KindOf(file) == TDesignFileNames::TKind::Unknown ? QString() : file;
}

bool TDesignFiles::AcceptDrop(QDropEvent* event)
{
    if (DroppedFile(event->mimeData()).isEmpty())
        return false;
    // Copy is preferred over link. A drag that offers only a move is left unaccepted, so a dropped
    // file is never moved away from its source.
    const Qt::DropActions offered = event->possibleActions();
    if (offered & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (offered & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    event->accept();
    return true;
}
