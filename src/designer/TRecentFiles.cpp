#include "designer/TRecentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

TRecentFiles::TRecentFiles(const QStringList& files)
{
    // The stored order is kept: the first entry is the most recent.
    for (const QString& file : files) {
        if (FFiles.size() >= MaxFiles)
            break;
        if (!file.isEmpty() && IndexOf(Canonical(file)) < 0)
            FFiles.append(Canonical(file));
    }
}

QString TRecentFiles::Canonical(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath(); // empty when the file does not exist
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

qsizetype TRecentFiles::IndexOf(const QString& canonical) const
{
#ifdef Q_OS_WIN
    // Windows' file names ignore letter case, and a canonical path there keeps the case it was
    // written in: SHOP.MP and shop.mp name one file.
    constexpr Qt::CaseSensitivity nameCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity nameCase = Qt::CaseSensitive;
#endif
    // A listed file may have been replaced by a link since it was added: it is compared by what
    // it names now.
    for (qsizetype i = 0; i < FFiles.size(); ++i)
        if (FFiles[i].compare(canonical, nameCase) == 0 || Canonical(FFiles[i]).compare(canonical, nameCase) == 0)
            return i;
    return -1;
}

void TRecentFiles::Add(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    const QString canonical = Canonical(fileName);
    if (const qsizetype index = IndexOf(canonical); index >= 0)
        FFiles.removeAt(index);
    FFiles.prepend(canonical);
    while (FFiles.size() > MaxFiles)
        FFiles.removeLast();
}

bool TRecentFiles::Remove(const QString& fileName)
{
    const qsizetype index = fileName.isEmpty() ? -1 : IndexOf(Canonical(fileName));
    if (index < 0)
        return false;
    FFiles.removeAt(index);
    return true;
}

TRecentFiles TRecentFiles::Load(const QSettings& settings)
{
    return TRecentFiles(settings.value(QString::fromLatin1(SettingsKey)).toStringList());
}

void TRecentFiles::Store(QSettings& settings) const
{
    settings.setValue(QString::fromLatin1(SettingsKey), FFiles);
}
