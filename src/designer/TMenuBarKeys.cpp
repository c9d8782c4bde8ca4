#include "designer/TMenuBarKeys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleFactory>

#include <utility>

namespace {

// The application's style, but with the menu bar reached by Alt alone: the menu bar then
// watches its window for an Alt press and release with nothing between them.
class TAltKeyStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
        QStyleHintReturn* returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TMenuBarKeys::TMenuBarKeys(QMainWindow* window)
    : QObject(window)
    , FWindow(window)
    , FBar(window->menuBar())
{
    auto* style = new TAltKeyStyle(QStyleFactory::create(FBar->style()->name()));
    style->setParent(FBar);
    FBar->setStyle(style);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    f10->setObjectName("MenuBarF10");
    connect(f10, &QShortcut::activated, this, &TMenuBarKeys::Focus);
}

void TMenuBarKeys::Focus()
{
    // The menu bar's own way in: an Alt key pressed and released alone, as the keyboard sends
    // it (the shortcut check, the press, the release), to the focused control, from where the
    // keys travel up to the window where the menu bar listens.
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != FWindow)
        target = FWindow;
    for (const auto& [type, modifiers] : { std::pair { QEvent::ShortcutOverride, Qt::AltModifier },
             std::pair { QEvent::KeyPress, Qt::AltModifier }, std::pair { QEvent::KeyRelease, Qt::NoModifier } }) {
        QKeyEvent key(type, Qt::Key_Alt, modifiers);
        key.ignore();
        QCoreApplication::sendEvent(target, &key);
    }
}
