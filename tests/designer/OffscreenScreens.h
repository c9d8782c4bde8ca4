#pragma once
// Screens of known sizes for tests on the offscreen platform: its configuration file describes
// them. Call Use() in main before the application object is made; it does nothing when the tests
// run on another platform (QT_QPA_PLATFORM set to anything but "offscreen").
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

namespace OffscreenScreens {

// The screens used by the popup tests: an 800 x 600 one at the origin, and right of it a
// 1024 x 768 one at a device pixel ratio of 2.
inline const char* const TwoScreens = R"({ "screens": [
  { "name": "Small", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 },
  { "name": "Large", "x": 800, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2 }
] })";

// Writes the configuration into a file in the temporary folder and points the offscreen platform
// at it. The platform reads the file when the application object is made; remove it then (its
// name is returned; empty when nothing was written).
inline QString Use(const char* json)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return {};
    const QString name = QString("vantrel-screens-%1.json").arg(QCoreApplication::applicationPid());
#ifdef Q_OS_WIN
    // The platform's arguments are separated by colons, which would split a drive letter from its
    // path: the file goes into the current folder, named without one.
    const QString path = name;
#else
    const QString path = QDir::temp().filePath(name);
#endif
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) < 0)
        return {};
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return path;
}

} // namespace OffscreenScreens
