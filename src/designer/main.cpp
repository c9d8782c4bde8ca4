#include "designer/TApplication.h"
#include "designer/TDesignerCommandLine.h"
#include "designer/TMainForm.h"
#include "platform/TCommandLine.h"
#include "platform/TStandardStreams.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QSettings>
#include <QStringList>

#include <iostream>

// vantrel [FILE]: the designer, with a project (*.mp) or a menu (*.pum) opened when one is named.
int main(int argc, char** argv)
{
    // --help and --version need no window system: they are answered before Qt starts.
    QStringList arguments;
    for (const std::string& argument : TCommandLine::Arguments(argc, argv))
        arguments << QString::fromStdString(argument);
    const TDesignerCommandLine options(arguments);
    if (options.Action() != TDesignerCommandLine::TAction::Open) {
        // Printed to the console the designer was started from; started from a shortcut, where
        // there is none, the text is shown in a box.
        if (TStandardStreams::AttachParentConsole()) {
            TStandardStreams::UseConsoleText();
            std::cout << options.Text().toStdString() << std::flush;
            return std::cout ? 0 : 2;
        }
        TApplication application(argc, argv);
        QMessageBox::information(nullptr, QStringLiteral("Vantrel"), options.Text().trimmed());
        return 0;
    }

    // The settings (recent files, the dialogs' folders) are kept under these names.
    TApplication::setOrganizationName(QStringLiteral("Vantrel"));
#ifdef _WIN32
    // On Windows in an INI file under the user's application data (%APPDATA%\Vantrel), which goes
    // with the user's profile and is removed with it, instead of the registry.
    QSettings::setDefaultFormat(QSettings::IniFormat);
#endif
    TApplication application(argc, argv);
    TMainForm MainForm;
    MainForm.RestorePlace();
    MainForm.show();
    // The file opens once the window is on the screen, so that an error is reported over it. The
    // files are taken from Qt's arguments, from which Qt's own options (-style, ...) are gone.
    const QStringList files = TDesignerCommandLine(application.arguments().mid(1)).Files();
    QMetaObject::invokeMethod(
        &MainForm, [&MainForm, files] { MainForm.OpenArguments(files); }, Qt::QueuedConnection);
    return application.exec();
}
