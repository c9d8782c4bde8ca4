#include "designer/TRecentFilesMenu.h"

#include "designer/TDesignerSettings.h"

#include <QAction>
#include <QDir>

namespace {

// The entries are cut in the middle beyond this width (pixels of the menu's font).
constexpr int kEntryWidth = 420;

} // namespace

TRecentFilesMenu::TRecentFilesMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

void TRecentFilesMenu::Refresh()
{
    // The entries go later: this may run while one of them reports its own choice.
    for (QAction* old : actions()) {
        removeAction(old);
        old->deleteLater();
    }
    const QStringList files = TDesignerSettings::RecentFiles();
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    int number = 0;
    for (const QString& file : files) {
        QString shown = QDir::toNativeSeparators(file);
        if (shown.startsWith(home + QDir::separator()))
            shown = QLatin1Char('~') + shown.mid(home.size());
        shown = fontMetrics().elidedText(shown, Qt::ElideMiddle, kEntryWidth);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        ++number;
        const QString accelerator = number < 10 ? QStringLiteral("&%1").arg(number) : QString::number(number);
        auto* entry = new QAction(accelerator + QLatin1Char(' ') + shown, this);
        entry->setObjectName(QStringLiteral("NRecent%1").arg(number));
        entry->setData(file);
        entry->setStatusTip(QDir::toNativeSeparators(file));
        connect(entry, &QAction::triggered, this, [this, file] { emit FileChosen(file); });
        addAction(entry);
    }
    menuAction()->setEnabled(!files.isEmpty());
}
