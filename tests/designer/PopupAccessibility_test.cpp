// What assistive technology learns from the popup preview and the designer's windows: each shown
// row of a level as a menu item with its spoken name, shortcut and states (hidden entries are no
// rows), the focus following the highlight, the events of opening, highlighting and closing, the
// rows' action, and a name for every control of the main window and the check window.
#include "DesignerTestSupport.h"

#include "designer/TDesignCheckWindow.h"
#include "preview/PopupItemAccessible.h"
#include "preview/PopupMenuAccessible.h"
#include "preview/PopupMenuWidget.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <tuple>

using namespace DesignerTest;

namespace {

PopupEntry Entry(const QString& caption, int id)
{
    PopupEntry entry;
    entry.Caption = caption;
    entry.Id = id;
    return entry;
}

// &Open<tab>Ctrl+O (default), a separator, Hidden (left out), Dis&abled (greyed), Chec&ked,
// Fish && Chips<BEL>F9 with the shortcut Ctrl+F, &More (Inner, Inner2), R&adio (checked radio).
std::vector<PopupEntry> Sample()
{
    std::vector<PopupEntry> entries { Entry("&Open\tCtrl+O", 1), Entry("-", 2), Entry("Hidden", 3),
        Entry("Dis&abled", 4), Entry("Chec&ked", 5), Entry("Fish && Chips\aF9", 6), Entry("&More", 7),
        Entry("R&adio", 8) };
    entries[0].Default = true;
    entries[2].Visible = false;
    entries[3].Enabled = false;
    entries[4].Checked = true;
    entries[5].ShortCut = "Ctrl+F";
    entries[6].Children = { Entry("Inner", 71), Entry("Inner2", 72) };
    entries[7].Checked = true;
    entries[7].RadioItem = true;
    return entries;
}

QAccessibleInterface* Interface(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

PopupMenuWidget* Active() { return qobject_cast<PopupMenuWidget*>(QApplication::activePopupWidget()); }

using TEvents = QList<QPair<QAccessible::Event, int>>;

// The popups' events, as (widget, type, child).
QList<std::tuple<QObject*, QAccessible::Event, int>> Recorded;

void Record(const QAccessibleEvent& event) { Recorded.append({event.object(), event.type(), event.child()}); }

// The events recorded for a widget, as (type, child) pairs.
TEvents EventsOf(QObject* object)
{
    TEvents events;
    for (const auto& [sender, type, child] : Recorded)
        if (sender == object)
            events.append({type, child});
    return events;
}

// Every shown descendant interface that a user reaches by Tab or reads as content.
void Controls(QAccessibleInterface* iface, QList<QAccessibleInterface*>& out)
{
    static const QList<QAccessible::Role> roles { QAccessible::EditableText, QAccessible::ComboBox,
        QAccessible::PushButton, QAccessible::CheckBox, QAccessible::Tree, QAccessible::List,
        QAccessible::StaticText };
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child || child->state().invisible)
            continue;
        if (roles.contains(child->role()))
            out.append(child);
        Controls(child, out);
    }
}

// What a reader says a control is: the label tied to it (not the group box around it), else its name (a combo box on Linux
// has its current text as its name).
QString SpokenName(QAccessibleInterface* control)
{
    for (const auto& [other, relation] : control->relations())
        if ((relation & QAccessible::Label) && other->role() == QAccessible::StaticText)
            return other->text(QAccessible::Name).trimmed();
    return control->text(QAccessible::Name).trimmed();
}

// The controls of a window that a reader cannot tell apart: without a name, named only by the
// title of the group box around them (what Qt falls back to), combo boxes named by their
// current value, or controls sharing a name.
QString Unnamed(QWidget& window)
{
    QList<QAccessibleInterface*> controls;
    Controls(Interface(&window), controls);
    QStringList faults;
    QStringList names;
    for (QAccessibleInterface* control : controls) {
        const QString name = SpokenName(control);
        const QString value = control->text(QAccessible::Value).trimmed();
        auto* widget = qobject_cast<QWidget*>(control->object());
        const QString id = widget ? widget->objectName() : QString("?");
        auto* group = widget ? qobject_cast<QGroupBox*>(widget->parentWidget()) : nullptr;
        if (name.isEmpty())
            faults << id + ": no name";
        else if (group && name == group->title())
            faults << id + ": only its group's title";
        else if (control->role() == QAccessible::ComboBox && name == value)
            faults << id + ": only its value";
        else if (control->role() != QAccessible::StaticText && names.contains(name))
            faults << id + ": name \"" + name + "\" repeated";
        if (control->role() != QAccessible::StaticText)
            names << name;
    }
    return faults.join(", ");
}

} // namespace

class PopupAccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PopupMenuAccessible::SetEventWatcher(&Record); }
    void cleanupTestCase() { PopupMenuAccessible::SetEventWatcher(nullptr); }
    void init() { Recorded.clear(); }
    void cleanup()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    void spokenLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("access key") << "&Open" << "Open";
        QTest::newRow("doubled") << "Fish && Chips" << "Fish & Chips";
        QTest::newRow("doubled then key") << "&&&x" << "&x";
        QTest::newRow("trailing") << "End&" << "End";
        QTest::newRow("none") << "Plain" << "Plain";
    }
    void spokenLabels()
    {
        QFETCH(QString, label);
        QFETCH(QString, spoken);
        QCOMPARE(PopupItemAccessible::SpokenLabel(label), spoken);
    }

    void rowsAreMenuItems_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("submenu");
        QTest::addColumn<bool>("isDefault");
        const int item = QAccessible::MenuItem;
        QTest::newRow("tab shortcut, default") << 0 << item << "Open" << "Ctrl+O" << false << false << false << true;
        QTest::newRow("separator") << 1 << int(QAccessible::Separator) << "" << "" << false << false << false << false;
        QTest::newRow("disabled, hidden left out") << 2 << item << "Disabled" << "" << false << true << false << false;
        QTest::newRow("checked") << 3 << item << "Checked" << "" << true << false << false << false;
        QTest::newRow("bel and shortcut") << 4 << item << "Fish & Chips" << "F9 Ctrl+F" << false << false << false << false;
        QTest::newRow("submenu") << 5 << item << "More" << "" << false << false << true << false;
        QTest::newRow("checked radio") << 6 << item << "Radio" << "" << true << false << false << false;
    }
    void rowsAreMenuItems()
    {
        QFETCH(int, row);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, shortcut);
        QFETCH(bool, checked);
        QFETCH(bool, disabled);
        QFETCH(bool, submenu);
        QFETCH(bool, isDefault);
        const std::vector<PopupEntry> entries = Sample();
        PopupMenuWidget popup(entries);
        popup.PopupAt(QPoint(100, 100));
        QAccessibleInterface* menu = Interface(&popup);
        QVERIFY(menu);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QCOMPARE(menu->childCount(), 7);
        QAccessibleInterface* child = menu->child(row);
        QVERIFY(child && child->isValid());
        QCOMPARE(int(child->role()), role);
        QCOMPARE(child->text(QAccessible::Name), name);
        QCOMPARE(child->text(QAccessible::Accelerator), shortcut);
        QCOMPARE(child->parent(), menu);
        QCOMPARE(menu->indexOfChild(child), row);
        QCOMPARE(menu->child(row), child); // asked again: the same interface
        const QAccessible::State state = child->state();
        QCOMPARE(bool(state.checked), checked);
        QCOMPARE(bool(state.disabled), disabled);
        QCOMPARE(bool(state.hasPopup), submenu);
        QCOMPARE(bool(state.defaultButton), isDefault);
        QVERIFY(!state.invisible);
        QVERIFY(!state.focused);
        const QRect row_rect = child->rect();
        QVERIFY(popup.geometry().contains(row_rect));
        QCOMPARE(menu->childAt(row_rect.center().x(), row_rect.center().y()), child);
        const QAccessibleActionInterface* action = child->actionInterface();
        QVERIFY(action);
        QCOMPARE(action->actionNames().isEmpty(), disabled || role == int(QAccessible::Separator));
        if (!shortcut.isEmpty())
            QCOMPARE(action->keyBindingsForAction(action->actionNames().value(0)), QStringList { shortcut });
    }

    // Down highlights Open: a focus event for that row, and the menu's focus child is it. Right
    // on More opens its level, which announces itself, More is expanded, the inner level's first
    // row has the focus; Esc closes the inner level, which announces its end.
    void focusAndEventsFollowTheKeyboard()
    {
        const std::vector<PopupEntry> entries = Sample();
        PopupMenuWidget popup(entries);
        popup.PopupAt(QPoint(100, 100));
        QAccessibleInterface* menu = Interface(&popup);
        QCOMPARE(EventsOf(&popup), (TEvents { { QAccessible::PopupMenuStart, -1 } }));
        QVERIFY(!menu->focusChild());

        Recorded.clear();
        QTest::keyClick(&popup, Qt::Key_Down);
        QCOMPARE(EventsOf(&popup), (TEvents { { QAccessible::Focus, 0 } }));
        QCOMPARE(menu->focusChild(), menu->child(0));
        QVERIFY(menu->child(0)->state().focused);

        for (int i = 0; i < 4; ++i) // over Disabled, Checked and Fish & Chips to More
            QTest::keyClick(&popup, Qt::Key_Down);
        QCOMPARE(menu->focusChild()->text(QAccessible::Name), QString("More"));
        QVERIFY(menu->focusChild()->state().collapsed);
        Recorded.clear();
        QTest::keyClick(&popup, Qt::Key_Right);
        PopupMenuWidget* inner = popup.Submenu();
        QVERIFY(inner && inner->isVisible());
        QVERIFY(menu->focusChild()->state().expanded);
        QCOMPARE(EventsOf(inner), (TEvents { { QAccessible::PopupMenuStart, -1 }, { QAccessible::Focus, 0 } }));
        QAccessibleInterface* innerMenu = Interface(inner);
        QCOMPARE(innerMenu->focusChild()->text(QAccessible::Name), QString("Inner"));

        Recorded.clear();
        QTest::keyClick(Active(), Qt::Key_Escape);
        QVERIFY(!popup.Submenu());
        QCOMPARE(EventsOf(inner), (TEvents { { QAccessible::PopupMenuEnd, -1 } }));
        QVERIFY(menu->focusChild()->state().collapsed);

        Recorded.clear();
        QTest::keyClick(&popup, Qt::Key_Escape);
        QVERIFY(popup.IsFinished());
        QCOMPARE(EventsOf(&popup), (TEvents { { QAccessible::PopupMenuEnd, -1 } }));
    }

    void pressingARowChoosesIt()
    {
        const std::vector<PopupEntry> entries = Sample();
        PopupMenuWidget popup(entries);
        QSignalSpy finished(&popup, &PopupMenuWidget::Finished);
        popup.PopupAt(QPoint(100, 100));
        QAccessibleInterface* menu = Interface(&popup);
        menu->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); // greyed
        QCOMPARE(finished.size(), 0);
        menu->child(5)->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QVERIFY(popup.Submenu());
        menu->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.front().front().toInt(), 5);
    }

    // A level cut to the screen: rows scrolled out of view are offscreen and have no place.
    void scrolledOutRowsAreOffscreen()
    {
        std::vector<PopupEntry> entries;
        for (int i = 0; i < 200; ++i)
            entries.push_back(Entry(QString("Item %1").arg(i), i));
        PopupMenuWidget popup(entries);
        popup.PopupAtCursor(QPoint(10, 10), PopupLayout::TAlignment::Left);
        QVERIFY(popup.Layout().Scrolls());
        QAccessibleInterface* menu = Interface(&popup);
        QCOMPARE(menu->childCount(), 200);
        QVERIFY(!menu->child(0)->state().offscreen);
        QVERIFY(menu->child(199)->state().offscreen);
        QVERIFY(menu->child(199)->rect().isEmpty());
        QTest::keyClick(&popup, Qt::Key_Up); // wraps to the last row, scrolled into view
        QCOMPARE(menu->focusChild(), menu->child(199));
        QVERIFY(!menu->child(199)->state().offscreen);
        QVERIFY(menu->child(0)->state().offscreen);
    }

    void everyControlHasAName()
    {
        IsolatedSettings settings;
        TMainForm form;
        QVERIFY(ShowActive(form));
        QCOMPARE(Unnamed(form), QString()); // nothing selected: the placeholder
        TTreeNode* node = AddNode(form, Root(form), "File");
        form.Outline().SetSelected(node);
        QVERIFY(form.GroupBox3->isVisible());
        QCOMPARE(Unnamed(form), QString());
        QCOMPARE(Interface(form.TreeView1)->text(QAccessible::Name), QString("Items of menu"));
        QCOMPARE(Interface(form.e_caption)->text(QAccessible::Name), QString("Item caption"));
        QCOMPARE(Interface(form.GroupBox1)->text(QAccessible::Name), QString("Click here"));

        form.NCheckdesign->trigger();
        auto* check = form.findChild<TDesignCheckWindow*>();
        QVERIFY(check && check->isVisible());
        QCOMPARE(Unnamed(*check), QString());
        QCOMPARE(Interface(check->FindingList)->text(QAccessible::Name), QString("Findings"));
        QCOMPARE(Interface(check->l_Summary)->text(QAccessible::Name), check->l_Summary->text());
    }
};

QTEST_MAIN(PopupAccessibilityTest)
#include "PopupAccessibility_test.moc"
