#pragma once
// The File menu's list of recent files: the projects and menus last opened or saved, most
// recent first, each file once, at most MaxFiles of them. A file is listed under its canonical
// name (its absolute path with symbolic links resolved), and two names that lead to the same
// file count as one (on Windows also two that differ in letter case only; the entry then takes
// the name used last). The list is kept in the user's settings between runs.
#include <QString>
#include <QStringList>

class QSettings;

class TRecentFiles {
public:
    // Enough to come back to the last few designs, short enough for a menu.
    static constexpr qsizetype MaxFiles = 8;
    // The settings key of the list.
    static constexpr const char* SettingsKey = "RecentFiles";

    TRecentFiles() = default;
    // A list as stored: empty names, repeats and the entries past MaxFiles are dropped.
    explicit TRecentFiles(const QStringList& files);

    // Puts fileName first. An entry naming the same file leaves its place; the oldest entry
    // drops out when the list would grow past MaxFiles.
    void Add(const QString& fileName);
    // Drops the entry naming the same file as fileName; true when there was one.
    bool Remove(const QString& fileName);
    const QStringList& Files() const { return FFiles; }
    bool IsEmpty() const { return FFiles.isEmpty(); }

    // The name under which a file is listed and compared: its canonical path when it exists,
    // else its absolute path with "." and ".." resolved.
    static QString Canonical(const QString& fileName);

    static TRecentFiles Load(const QSettings& settings);
    void Store(QSettings& settings) const;

private:
    qsizetype IndexOf(const QString& canonical) const;

    QStringList FFiles;
};
