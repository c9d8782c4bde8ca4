#pragma once
// The keys that reach a window's menu bar without a letter: Alt pressed and released alone, and
// F10, put the menu bar into keyboard mode (its first menu highlighted, the arrow keys walking
// the menus, Return or Down opening one, Escape giving the focus back), as on the platform that
// the menus are made for. Alt with a letter still opens the menu of that access key.
#include <QObject>

class QMainWindow;
class QMenuBar;

class TMenuBarKeys : public QObject {
    Q_OBJECT
public:
    // Gives the window's menu bar both keys; owned by the window.
    explicit TMenuBarKeys(QMainWindow* window);

    // Puts the menu bar into keyboard mode, as Alt alone does.
    void Focus();

private:
    QMainWindow* FWindow;
    QMenuBar* FBar;
};
