#include "designer/TApplication.h"
#include "designer/TMainForm.h"

#include <QMetaObject>
#include <QStringList>

// vantrel [FILE]: the designer, with a project (*.mp) or a menu (*.pum) opened when one is named.
int main(int argc, char** argv)
{
    // The settings (recent files, the dialogs' folders) are kept under these names.
    TApplication::setOrganizationName(QStringLiteral("Vantrel"));
    TApplication application(argc, argv);
    TMainForm MainForm;
    MainForm.RestorePlace();
    MainForm.show();
    // The file opens once the window is on the screen, so that an error is reported over it.
    const QStringList arguments = application.arguments().mid(1);
    QMetaObject::invokeMethod(
        &MainForm, [&MainForm, arguments] { MainForm.OpenArguments(arguments); }, Qt::QueuedConnection);
    return application.exec();
}
