#pragma once
// File > "Recent files": one entry per recent file (TDesignerSettings), numbered, with the home
// folder shown as "~" and long names cut in the middle; disabled while the list is empty. A
// chosen entry reports its file.
#include <QMenu>

class TRecentFilesMenu : public QMenu {
    Q_OBJECT
public:
    TRecentFilesMenu(const QString& title, QWidget* parent);

    // Shows the list as the settings hold it now.
    void Refresh();

signals:
    void FileChosen(const QString& fileName);
};
