// The shown popup: keyboard, mouse, submenus, and how it ends (a choice, Esc, a click outside).
#include "designer/PopupMenuWidget.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

PopupEntry Entry(const QString& caption, int id, bool enabled = true)
{
    PopupEntry entry;
    entry.Caption = caption;
    entry.Id = id;
    entry.Enabled = enabled;
    return entry;
}

// Open (1), separator (2), Disabled (3, greyed), More (4: Inner 41, Inner2 42), Last (5).
std::vector<PopupEntry> Sample()
{
    std::vector<PopupEntry> entries { Entry("Open", 1), Entry("-", 2), Entry("Disabled", 3, false), Entry("More", 4),
        Entry("Last", 5) };
    entries[3].Children = { Entry("Inner", 41), Entry("Inner2", 42) };
    return entries;
}

PopupMenuWidget* Active() { return qobject_cast<PopupMenuWidget*>(QApplication::activePopupWidget()); }

// The centre of an entry's row on the screen.
QPoint RowCentre(PopupMenuWidget* level, int entry)
{
    const int item = level->Layout().ItemOfEntry(entry);
    return level->mapToGlobal(level->Layout().Items()[std::size_t(item)].Row.center());
}

// Mouse events go to the active popup, as the platform delivers them while a popup is open.
void Click(QPoint global, Qt::MouseButton button = Qt::LeftButton)
{
    PopupMenuWidget* active = Active();
    QVERIFY(active);
    QTest::mouseClick(active, button, {}, active->mapFromGlobal(global));
}

void Move(QPoint global)
{
    PopupMenuWidget* active = Active();
    QVERIFY(active);
    // Two steps: the platform drops a move to where the pointer already is.
    QTest::mouseMove(active, active->mapFromGlobal(global + QPoint(0, 1)));
    QTest::mouseMove(active, active->mapFromGlobal(global));
}

} // namespace

class PopupMenuWidgetTest : public QObject {
    Q_OBJECT

    std::vector<PopupEntry> FEntries;
    std::unique_ptr<PopupMenuWidget> FRoot;
    std::unique_ptr<QSignalSpy> FFinished;

    // The result: -2 while the popup is open, else the id given by Finished.
    int Result() const { return FFinished->isEmpty() ? -2 : FFinished->first().first().toInt(); }

private slots:
    void init()
    {
        FEntries = Sample();
        FRoot = std::make_unique<PopupMenuWidget>(FEntries);
        FFinished = std::make_unique<QSignalSpy>(FRoot.get(), &PopupMenuWidget::Finished);
        FRoot->PopupAt(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(FRoot.get()));
        QCOMPARE(Active(), FRoot.get());
        QCOMPARE(FRoot->Highlighted(), -1);
    }

    void cleanup()
    {
        FFinished.reset();
        FRoot.reset();
    }

    void keyboard_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("result"); // -2: still open
        const int D = Qt::Key_Down, U = Qt::Key_Up, R = Qt::Key_Right, L = Qt::Key_Left, E = Qt::Key_Return,
                  X = Qt::Key_Escape;
        QTest::newRow("first item") << QList<int> { D, E } << 1;
        QTest::newRow("up wraps to the last") << QList<int> { U, E } << 5;
        QTest::newRow("separator skipped, greyed item not chosen") << QList<int> { D, D, E } << -2;
        QTest::newRow("right opens the submenu") << QList<int> { D, D, D, R, E } << 41;
        QTest::newRow("enter opens the submenu") << QList<int> { D, D, D, E, D, Qt::Key_Enter } << 42;
        QTest::newRow("esc closes only the submenu") << QList<int> { D, D, D, R, X, D, E } << 5;
        QTest::newRow("left closes the submenu") << QList<int> { D, D, D, R, L, D, E } << 5;
        QTest::newRow("esc on the root ends without a choice") << QList<int> { D, X } << -1;
        QTest::newRow("end, home") << QList<int> { Qt::Key_End, Qt::Key_Home, E } << 1;
    }

    void keyboard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, result);
        for (int key : keys) {
            PopupMenuWidget* active = Active();
            QVERIFY(active);
            QTest::keyClick(active, Qt::Key(key));
        }
        QCOMPARE(Result(), result);
        QCOMPARE(FRoot->isVisible(), result == -2);
    }

    void clickChoosesWithEitherButton_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("button");
        QTest::newRow("left button") << 0 << int(Qt::LeftButton);
        QTest::newRow("right button") << 4 << int(Qt::RightButton);
    }

    void clickChoosesWithEitherButton()
    {
        QFETCH(int, entry);
        QFETCH(int, button);
        Click(RowCentre(FRoot.get(), entry), Qt::MouseButton(button));
        QCOMPARE(Result(), FEntries[std::size_t(entry)].Id);
        QVERIFY(!FRoot->isVisible());
    }

    void greyedItemAndSeparatorAreNotChosen()
    {
        Click(RowCentre(FRoot.get(), 2));
        Click(RowCentre(FRoot.get(), 1));
        QCOMPARE(Result(), -2);
        QVERIFY(FRoot->isVisible());
        Click(RowCentre(FRoot.get(), 0));
        QCOMPARE(Result(), 1);
    }

    void clickOutsideCloses()
    {
        Click(FRoot->geometry().bottomRight() + QPoint(20, 20));
        QCOMPARE(Result(), -1);
        QVERIFY(!FRoot->isVisible());
    }

    void releaseOfTheOpeningClickChoosesNothing()
    {
        QTest::mouseRelease(FRoot.get(), Qt::LeftButton, {}, FRoot->mapFromGlobal(RowCentre(FRoot.get(), 0)));
        QCOMPARE(Result(), -2);
        Click(RowCentre(FRoot.get(), 0));
        QCOMPARE(Result(), 1);
    }

    void hoverOpensSubmenuAndClicksReachEveryLevel()
    {
        Move(RowCentre(FRoot.get(), 3));
        PopupMenuWidget* submenu = FRoot->Submenu();
        QVERIFY(submenu);
        QVERIFY(submenu->isVisible());
        QCOMPARE(Active(), submenu);
        QCOMPARE(FRoot->Highlighted(), FRoot->Layout().ItemOfEntry(3));
        // Beside its row, after it, the first row level with it.
        const int row = FRoot->Layout().ItemOfEntry(3);
        QVERIFY(submenu->geometry().left()
            > FRoot->mapToGlobal(FRoot->Layout().Items()[std::size_t(row)].Row.topRight()).x());
        QCOMPARE(submenu->mapToGlobal(submenu->Layout().Items()[0].Row.topLeft()).y(),
            FRoot->mapToGlobal(FRoot->Layout().Items()[std::size_t(row)].Row.topLeft()).y());

        // Moving onto another row of the parent closes the submenu.
        Move(RowCentre(FRoot.get(), 4));
        QVERIFY(!FRoot->Submenu());
        Move(RowCentre(FRoot.get(), 3));
        QVERIFY(FRoot->Submenu());
        Click(RowCentre(FRoot->Submenu(), 1));
        QCOMPARE(Result(), 42);
        QVERIFY(!FRoot->isVisible());
    }

    void clickOnTheParentLevelWhileSubmenuIsOpen()
    {
        Move(RowCentre(FRoot.get(), 3));
        QVERIFY(FRoot->Submenu());
        Click(RowCentre(FRoot.get(), 0));
        QCOMPARE(Result(), 1);
    }

    void greyedSubmenuDoesNotOpen()
    {
        FRoot.reset();
        FEntries[3].Enabled = false;
        FRoot = std::make_unique<PopupMenuWidget>(FEntries);
        FFinished = std::make_unique<QSignalSpy>(FRoot.get(), &PopupMenuWidget::Finished);
        FRoot->PopupAt(QPoint(100, 100));
        Move(RowCentre(FRoot.get(), 3));
        QVERIFY(!FRoot->Submenu());
        Click(RowCentre(FRoot.get(), 3));
        QCOMPARE(Result(), -2);
    }

    void columnsAreWalkedWithLeftAndRight()
    {
        FRoot.reset();
        FEntries = { Entry("a", 1), Entry("b", 2), Entry("c", 3), Entry("d", 4) };
        FEntries[2].Break = PopupEntry::TColumnBreak::BarBreak;
        FRoot = std::make_unique<PopupMenuWidget>(FEntries);
        FFinished = std::make_unique<QSignalSpy>(FRoot.get(), &PopupMenuWidget::Finished);
        FRoot->PopupAt(QPoint(100, 100));
        QTest::keyClick(FRoot.get(), Qt::Key_Down);
        QTest::keyClick(FRoot.get(), Qt::Key_Down); // b
        QTest::keyClick(FRoot.get(), Qt::Key_Right); // d, level with b
        QCOMPARE(FRoot->Highlighted(), 3);
        QTest::keyClick(FRoot.get(), Qt::Key_Left); // back to b
        QCOMPARE(FRoot->Highlighted(), 1);
        QTest::keyClick(FRoot.get(), Qt::Key_Return);
        QCOMPARE(Result(), 2);
    }
};

QTEST_MAIN(PopupMenuWidgetTest)
#include "PopupMenuWidget_test.moc"
