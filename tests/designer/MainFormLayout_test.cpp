// The main window as it starts: layout, texts, states, stacking, tab order, menus, dialogs, the
// two modes, Exit, the About box and the default error report.
#include "DesignerTestSupport.h"

#include "designer/TDesignFiles.h"
#include "designer/TDesignerSettings.h"
#include "designer/TForm2.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>

using namespace DesignerTest;

// Qt Test case for the main window as it first opens. init gives each test function, and each data
// row, a new TMainForm, and cleanup destroys it, so no mode, node or dialog carries over from one
// test to the next. Each slot ending in _data supplies the rows for the slot of the same name.
class MainFormLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // A new window for every test function and every data row, so checks on the starting state
    // never see changes left by an earlier test.
    void init() { form = std::make_unique<TMainForm>(); }
    // Resetting the pointer destroys the window and its child dialogs before the next init builds
    // a new one.
    void cleanup() { form.reset(); }

    // Checks the model side while the window is still hidden, then shows it. Showing selects the
    // root, which changes what Selected returns, so the checks made before showing depend on their
    // order.
    void startState()
    {
        QCOMPARE(form->windowTitle(), QString("Vantrel - New project"));
        // The client area is 385 x 353, and the rows of controls_data fit inside it. For example,
        // GroupBox4 starts at x 192 and is 185 wide, so it ends at 377; GroupBox2 is 345 high, so
        // it ends at 345.
        QCOMPARE(form->centralWidget()->size(), QSize(385, 353));
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(flags & Qt::WindowMaximizeButtonHint); // it may grow; the smallest size is where it starts
        // The window starts at its minimum size hint, so it opens as small as its layout allows.
        QCOMPARE(form->size(), form->minimumSizeHint());

        // The outline starts with a single root node, "Menu...", which has no children.
        TTreeNodes& nodes = form->Outline().Items();
        QCOMPARE(nodes.Count(), 1);
        QCOMPARE(nodes.GetFirstNode()->Text(), std::string("Menu..."));
        QVERIFY(!nodes.GetFirstNode()->HasChildren());
        QVERIFY(form->Outline().Selected() == nullptr); // start-up selects nothing

        QCOMPARE(form->cb_Align->currentText(), QString("Right"));
        QCOMPARE(form->cb_Break->currentText(), QString("No"));
        // The state owns an empty design menu, has no current item and an empty path. Its template
        // item has an empty caption and no parent, so it belongs to no menu.
        QVERIFY(form->State().DesignMenu() != nullptr);
        QCOMPARE(form->State().DesignMenu()->Items()->Count(), 0);
        QCOMPARE(form->State().DesignMenu()->Alignment(), paLeft); // choosing "Right" from code wrote nothing
        QVERIFY(form->State().CurrentItem() == nullptr);
        QVERIFY(form->State().CurrentPath().empty());
        QVERIFY(form->State().TemplateItem() != nullptr);
        QCOMPARE(form->State().TemplateItem()->Caption(), std::string());
        QVERIFY(form->State().TemplateItem()->Parent() == nullptr);

        // The window's components on the model side.
        QCOMPARE(form->Form()->Name(), std::string("MainForm"));
        // Looking up the name "TreeView1" on the model form returns the same object as Outline(),
        // so the widget name and the model outline refer to one component.
        QVERIFY(form->Form()->FindComponent("TreeView1") == &form->Outline());
        QVERIFY(form->Outline().PopupMenu() == form->LV_MenuComponent());
        // These model properties match the widget settings checked in controlSettings: indentation
        // 19, drag enabled, no edit triggers, and a highlight that stays when the outline loses
        // focus.
        QCOMPARE(form->Outline().Indent(), 19);
        QCOMPARE(form->Outline().DragMode(), dmAutomatic);
        QVERIFY(form->Outline().ReadOnly());
        QVERIFY(!form->Outline().HideSelection());
        QCOMPARE(int(form->Outline().Font().Charset()), 204);
        QCOMPARE(form->N1()->Caption(), std::string("N1"));
        // New items take this handler name too; addFromTheOutlineWithTheRootSelected expects
        // N1Click on an added item.
        QCOMPARE(form->N1()->OnClick().MethodName(), std::string("N1Click"));

        // Shown: the outline takes the focus as the first control and selects its root; the
        // placeholder covers the panel.
        QVERIFY(ShowActive(*form));
        // QTRY_VERIFY polls, because the focus arrives through the event loop after the window is
        // activated.
        QTRY_VERIFY(form->TreeView1->hasFocus());
        // After showing, the root is selected but there is still no current item. The root has no
        // menu item, so the placeholder shows instead of the properties panel.
        QVERIFY(form->Outline().Selected() == Root(*form));
        QVERIFY(form->State().CurrentItem() == nullptr);
        QVERIFY(form->DummyGroupBox->isVisible());
        QVERIFY(!form->GroupBox3->isVisible());
        QVERIFY(form->l_dummy->isVisible());
        QCOMPARE(form->l_dummy->text(), QString("Item is a root menu or separator"));
    }

    // Checks the stacking twice. First it uses child order and childAt; then, after showing the
    // window, it compares grabbed pixels.
    void placeholderLiesAbovePanel()
    {
        // Both are visible before any selection; the placeholder, created later, is on top.
        QVERIFY(!form->GroupBox3->isHidden());
        QVERIFY(!form->DummyGroupBox->isHidden());
        // A later sibling paints over an earlier one. DummyGroupBox therefore needs a higher child
        // index than GroupBox3; both have the rectangle {192, 72, 185, 209}.
        const QObjectList siblings = form->centralWidget()->children();
        QVERIFY(siblings.indexOf(form->DummyGroupBox) > siblings.indexOf(form->GroupBox3));
        const QPoint inside = form->GroupBox3->geometry().center();
        // childAt returns the topmost widget at the point. That can be a child of the placeholder,
        // such as Bevel1 or l_dummy, which is why an ancestor of the hit widget is also accepted.
        QWidget* top = form->centralWidget()->childAt(inside);
        QVERIFY(top == form->DummyGroupBox || form->DummyGroupBox->isAncestorOf(top));
        // And it hides the panel: what shows is the same with the panel there or not.
        form->show();
        // The same area is grabbed with the panel present and again with it hidden. Equal images
        // mean no part of the panel shows through the placeholder.
        const QRect area = form->DummyGroupBox->geometry();
        const QImage covered = form->centralWidget()->grab(area).toImage();
        form->GroupBox3->hide();
        const QImage alone = form->centralWidget()->grab(area).toImage();
        QCOMPARE(covered, alone);
    }

    // Each row gives a widget's object name, its parent's object name ("ClientArea" being the
    // central widget), its geometry in the parent's coordinates, the text it shows, and whether it
    // is enabled.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        // The widget name is also the row's tag, so a failure report names the widget. enabled
        // defaults to true; b_bit_clear is the only row that passes false.
        auto row = [](const char* name, const char* parent, QRect r, const char* text, bool enabled = true) {
            QTest::newRow(name) << QString(name) << QString(parent) << r << QString(text) << enabled;
        };
        row("GroupBox3", "ClientArea", {192, 72, 185, 209}, "Item properties");
        row("l_GroupIndex", "GroupBox3", {96, 137, 29, 13}, "Index:");
        row("l_Break", "GroupBox3", {8, 160, 70, 13}, "Multiplecolumn");
        row("l_Image", "GroupBox3", {8, 64, 54, 13}, "Item bitmap");
        row("l_caption", "GroupBox3", {8, 24, 58, 13}, "Item caption");
        row("cb_Visible", "GroupBox3", {8, 104, 81, 17}, "Visible");
        row("cb_Enabled", "GroupBox3", {8, 120, 81, 17}, "Enabled");
        row("cb_Checked", "GroupBox3", {96, 120, 81, 17}, "Checked");
        row("cb_Default", "GroupBox3", {96, 104, 81, 17}, "Default");
        row("cb_Radio", "GroupBox3", {8, 136, 81, 17}, "Radioitem");
        row("e_GroupIndex", "GroupBox3", {144, 135, 33, 21}, "0");
        row("b_bit_open", "GroupBox3", {6, 80, 83, 17}, "Open bitmap");
        row("b_bit_clear", "GroupBox3", {96, 80, 81, 17}, "Delete bitmap", false);
        row("cb_Break", "GroupBox3", {8, 176, 169, 21}, "No");
        row("e_caption", "GroupBox3", {8, 40, 169, 21}, "");
        // The placeholder has the same rectangle and title as GroupBox3, so while it lies on top
        // the panel cannot be seen.
        row("DummyGroupBox", "ClientArea", {192, 72, 185, 209}, "Item properties");
        row("Bevel1", "DummyGroupBox", {8, 90, 169, 25}, "");
        row("GroupBox1", "ClientArea", {192, 280, 185, 65}, "Click here");
        row("GroupBox2", "ClientArea", {8, 0, 177, 345}, "Items");
        row("Label2", "GroupBox2", {8, 24, 66, 13}, "Items of menu");
        row("TreeView1", "GroupBox2", {8, 40, 161, 297}, "");
        row("GroupBox4", "ClientArea", {192, 0, 185, 73}, "Menu");
        row("l_Align", "GroupBox4", {8, 24, 75, 13}, "Menu alignment");
        row("cb_Align", "GroupBox4", {8, 40, 169, 21}, "Right");
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        // findChild searches every level below the window. The parent check that follows is what
        // ties each widget to its group box.
        auto* w = form->findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        QCOMPARE(w->pos(), rect.topLeft());
        // A label may be wider than laid out, because it sizes itself to its text in the current
        // font, but its height must match exactly. For example, l_Break is laid out 70 wide and
        // may render wider.
        if (qobject_cast<QLabel*>(w)) {
            // Labels size themselves to their text, at least as large as laid out.
            QVERIFY(w->width() >= rect.width());
            QCOMPARE(w->height(), rect.height());
        } else {
            QCOMPARE(w->size(), rect.size());
        }
        QCOMPARE(w->isEnabled(), enabled);
        // The shown text is read according to the widget's kind. A widget of none of these kinds,
        // such as TreeView1, leaves the text empty, which is why its row expects "".
        QString shown;
        if (auto* box = qobject_cast<QGroupBox*>(w))
            shown = box->title();
        else if (auto* label = qobject_cast<QLabel*>(w))
            shown = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            shown = button->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            shown = edit->text();
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            shown = combo->currentText();
        QCOMPARE(shown, text);
    }

    void controlSettings()
    {
        QCOMPARE(form->cb_Visible->isChecked(), true);
        QCOMPARE(form->cb_Enabled->isChecked(), true);
        QCOMPARE(form->cb_Checked->isChecked(), false);
        QCOMPARE(form->cb_Default->isChecked(), false);
        QCOMPARE(form->cb_Radio->isChecked(), false);
        QVERIFY(!form->cb_Break->isEditable());
        QVERIFY(!form->cb_Align->isEditable());
        // cb_Break holds three entries: "No" (its start text), "Break" and "BarBreak".
        // movedItemsKeepTheirOwnProperties chooses index 2.
        QCOMPARE(form->cb_Break->count(), 3);
        QCOMPARE(form->cb_Break->itemText(1), QString("Break"));
        QCOMPARE(form->cb_Break->itemText(2), QString("BarBreak"));
        // Index 1, "Center", is the one contextMenuEnabling sets and then expects to find applied
        // as paCenter.
        QCOMPARE(form->cb_Align->itemText(0), QString("Left"));
        QCOMPARE(form->cb_Align->itemText(1), QString("Center"));
        QCOMPARE(form->l_dummy->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(form->Bevel1->frameShape(), QFrame::Box);
        QCOMPARE(form->Bevel1->frameShadow(), QFrame::Sunken);
        QCOMPARE(form->TreeView1->indentation(), 19);
        QCOMPARE(form->TreeView1->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(form->TreeView1->dragEnabled());
        // The selection keeps its highlight while the outline has no focus.
        const QPalette pal = form->TreeView1->palette();
        QCOMPARE(pal.color(QPalette::Inactive, QPalette::Highlight), pal.color(QPalette::Active, QPalette::Highlight));
    }

    void tabOrder()
    {
        // Twelve names in Tab order, from the outline through the panel to the alignment box.
        const QStringList expected = {"TreeView1", "cb_Visible", "cb_Enabled", "cb_Checked", "cb_Default", "cb_Radio",
                                      "e_GroupIndex", "b_bit_open", "b_bit_clear", "cb_Break", "e_caption", "cb_Align"};
        QStringList order;
        QWidget* w = form->TreeView1;
        // Follows nextInFocusChain starting at TreeView1 and collects each widget of this window
        // that accepts Tab focus. The walk stops after twelve names, or after 200 steps if the
        // chain loops without reaching them.
        for (int guard = 0; guard < 200 && order.size() < expected.size(); ++guard) {
            // Only the focus policy is tested, not whether the widget is enabled, so the disabled
            // b_bit_clear still takes its place in the order.
            if (w->focusPolicy() & Qt::TabFocus && w->window() == form.get())
                order << w->objectName();
            w = w->nextInFocusChain();
        }
        QCOMPARE(order, expected);
    }

    void mainMenu_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        // Shortcuts are given as portable key text, such as "Shift+Ctrl+S", or as a single key,
        // such as Insert or F5.
        QTest::newRow("Newproject1") << "File" << "Newproject1" << "New project..." << QKeySequence("Ctrl+N");
        QTest::newRow("N2") << "File" << "N2" << "Save project..." << QKeySequence("Ctrl+S");
        QTest::newRow("N3") << "File" << "N3" << "Load project..." << QKeySequence("Ctrl+O");
        // A row with an empty caption and no shortcut stands for a separator; N5 and N4 are the
        // two in the File menu.
        QTest::newRow("N5") << "File" << "N5" << "" << QKeySequence();
        QTest::newRow("Savemenu1") << "File" << "Savemenu1" << "Save menu..." << QKeySequence("Shift+Ctrl+S");
        QTest::newRow("Loadmenu1") << "File" << "Loadmenu1" << "Load menu..." << QKeySequence("Shift+Ctrl+O");
        QTest::newRow("N4") << "File" << "N4" << "" << QKeySequence();
        QTest::newRow("Exit1") << "File" << "Exit1" << "Exit" << QKeySequence("Ctrl+Q");
        QTest::newRow("NAdditem") << "Tree" << "NAdditem" << "Add item" << QKeySequence(Qt::Key_Insert);
        QTest::newRow("NDeleteitem") << "Tree" << "NDeleteitem" << "Delete item" << QKeySequence(Qt::Key_Delete);
        QTest::newRow("NTrymenu") << "Tree" << "NTrymenu" << "Try menu" << QKeySequence(Qt::Key_F5);
        QTest::newRow("NLiveView") << "Tree" << "NLiveView" << "Live view" << QKeySequence("Ctrl+L");
        QTest::newRow("About1") << "Help" << "About1" << "About" << QKeySequence();
    }

    void mainMenu()
    {
        QFETCH(QString, menu);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QMenu* owner = nullptr;
        // Menu titles are compared with their '&' access markers removed, so "&File" matches
        // "File". The loop has no break, so the last match is kept.
        for (QAction* top : form->menuBar()->actions())
            if (QString(top->text()).remove('&') == menu)
                owner = top->menu();
        QVERIFY(owner);
        QAction* action = nullptr;
        for (QAction* a : owner->actions())
            if (a->objectName() == name)
                action = a;
        QVERIFY(action);
        QCOMPARE(QString(action->text()).remove('&'), caption); // the access keys aside
        // This is checked both ways: a row with an empty caption must be a separator, and a row
        // with a caption must not be one.
        QCOMPARE(action->isSeparator(), caption.isEmpty());
        QCOMPARE(action->shortcut(), shortcut);
        QVERIFY(action->isEnabled() && action->isVisible());
    }

    void menuOrderAndContextMenu()
    {
        QStringList tops;
        for (QAction* top : form->menuBar()->actions())
            tops << QString(top->text()).remove('&');
        QCOMPARE(tops, QStringList({"File", "Edit", "Tree", "Help"}));
        // The outline's context menu has exactly three entries: Add, a hidden Edit, and Delete.
        // Add and Delete carry Insert and Delete, the same keys as NAdditem and NDeleteitem in the
        // Tree menu.
        const QList<QAction*> entries = form->LV_Menu->actions();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0]->text(), QString("Add"));
        QCOMPARE(entries[0]->shortcut(), QKeySequence(Qt::Key_Insert));
        QCOMPARE(entries[1]->text(), QString("Edit"));
        QVERIFY(!entries[1]->isVisible());
        QCOMPARE(entries[2]->text(), QString("Delete"));
        QCOMPARE(entries[2]->shortcut(), QKeySequence(Qt::Key_Delete));
        QVERIFY(entries[0]->isEnabled() && entries[2]->isEnabled());
    }

    void fileDialogs()
    {
        // The folder last used, the first time the documents folder (FilesFromOutside_test);
        // never the program's folder.
        const QString folder = TDesignerSettings::StartFolder(TDesignerSettings::TFolderKind::Designs);
        // The start folder is only required to differ from the program's folder. Both dialogs must
        // then open in that folder.
        QVERIFY(folder != QCoreApplication::applicationDirPath());
        QCOMPARE(form->SaveDialog->windowTitle(), QString("Save project"));
        // The "mp" suffix is added to a name typed without one.
        QCOMPARE(form->SaveDialog->defaultSuffix(), QString("mp"));
        // The commands ask before replacing, once for all the files they write (FileCommands_test).
        QVERIFY(form->SaveDialog->testOption(QFileDialog::DontConfirmOverwrite));
        // Each filter's description names its pattern: the pattern is not shown a second time.
        QVERIFY(form->SaveDialog->testOption(QFileDialog::HideNameFilterDetails));
        QVERIFY(form->OpenDialog->testOption(QFileDialog::HideNameFilterDetails));
        QCOMPARE(form->SaveDialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(form->SaveDialog->directory().absolutePath(), folder);
        QCOMPARE(form->OpenDialog->windowTitle(), QString("Load project"));
        QCOMPARE(form->OpenDialog->defaultSuffix(), QString("mp"));
        QCOMPARE(form->OpenDialog->fileMode(), QFileDialog::AnyFile); // no check that the file exists
        QCOMPARE(form->OpenDialog->directory().absolutePath(), folder);
        // DialogFilters turns "description|pattern" pairs into Qt filter strings of the form
        // "description (pattern)". The pattern is appended even when the description already
        // contains it; for example, "Bitmaps *.bmp|*.bmp" becomes "Bitmaps *.bmp (*.bmp)".
        QCOMPARE(TDesignFiles::DialogFilters("Bitmaps *.bmp|*.bmp"), QStringList({"Bitmaps *.bmp (*.bmp)"}));
        QCOMPARE(TDesignFiles::DialogFilters("Projects (*.mp)|*.mp|Menus (*.pum)|*.pum"),
                 QStringList({"Projects (*.mp) (*.mp)", "Menus (*.pum) (*.pum)"}));
    }

    void modeSwitch()
    {
        QVERIFY(ShowActive(*form));
        // Menu mode disables the outline and alignment groups and replaces the panel with the
        // placeholder, which shows the Menu-mode text.
        form->ModeSwitch("Menu");
        QVERIFY(form->MenuMode());
        QVERIFY(!form->GroupBox2->isEnabled());
        QVERIFY(!form->TreeView1->isEnabled());
        QVERIFY(!form->GroupBox4->isEnabled());
        QVERIFY(!form->cb_Align->isEnabled());
        QVERIFY(!form->GroupBox3->isVisible());
        QVERIFY(form->DummyGroupBox->isVisible());
        QCOMPARE(form->l_dummy->text(), QString("Menu mode (edit is not allowed)"));
        // Neither mode touches the main menu, the preview box or the context menu.
        QVERIFY(form->NAdditem->isEnabled() && form->NDeleteitem->isEnabled() && form->N2->isEnabled());
        QVERIFY(form->GroupBox1->isEnabled());

        // Switching back to Project mode enables both groups again and restores the placeholder's
        // other text.
        form->ModeSwitch("Project");
        QVERIFY(!form->MenuMode());
        QVERIFY(form->GroupBox2->isEnabled());
        QVERIFY(form->GroupBox4->isEnabled());
        // The selection decides which panel shows: with no node selected, the placeholder.
        QVERIFY(!form->GroupBox3->isVisible());
        QVERIFY(form->DummyGroupBox->isVisible());
        QCOMPARE(form->l_dummy->text(), QString("Item is a root menu or separator"));
    }

    // Texts that differ from "Menu" or "Project" only in case or blanks, plus the empty text. Each
    // must be ignored, not treated as either mode.
    void modeSwitchIgnoresOtherTexts_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("lower case menu") << "menu";
        QTest::newRow("upper case") << "PROJECT";
        QTest::newRow("trailing blank") << "Menu ";
        QTest::newRow("leading blank") << " Project";
        QTest::newRow("empty") << "";
    }

    // For each text, the window is first put into Menu mode and then given the text, and the mode
    // must stay Menu; then it is put into Project mode and given the text again, and the mode must
    // stay Project. So an unknown text changes neither the enabling nor the placeholder text.
    void modeSwitchIgnoresOtherTexts()
    {
        QFETCH(QString, mode);
        QVERIFY(ShowActive(*form));
        form->ModeSwitch("Menu");
        form->ModeSwitch(mode);
        QVERIFY(form->MenuMode());
        QVERIFY(!form->GroupBox2->isEnabled());
        QVERIFY(form->DummyGroupBox->isVisible());
        QCOMPARE(form->l_dummy->text(), QString("Menu mode (edit is not allowed)"));
        form->ModeSwitch("Project");
        form->ModeSwitch(mode);
        QVERIFY(!form->MenuMode());
        QVERIFY(form->GroupBox2->isEnabled());
        QVERIFY(form->DummyGroupBox->isVisible()); // no node selected
        QCOMPARE(form->l_dummy->text(), QString("Item is a root menu or separator"));
    }

    void exitClosesWithoutQuestionWhenNothingChanged()
    {
        QVERIFY(ShowActive(*form));
        // Ctrl+Q is sent to the window, not to the Exit1 action, so the check also covers the
        // action's shortcut reaching it.
        QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!form->isVisible());
        // No modal box may be left open, which shows that no question was asked.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void aboutBox()
    {
        QVERIFY(ShowActive(*form));
        const QStringList expected = AboutLines();
        QStringList seen;
        QString edited;
        // The callback runs on the modal box. It checks the box, records the memo's lines, types
        // into the memo and closes it, so its results are read once trigger has returned.
        ModalAnswer first([&](QWidget* w) {
            auto* box = qobject_cast<TForm2*>(w);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QString("About"));
            // The box is 329 x 193, and the memo at (8, 8) is 313 x 177. That leaves an 8-pixel
            // margin on each side: 8 + 313 + 8 = 329 and 8 + 177 + 8 = 193.
            QCOMPARE(box->size(), QSize(329, 193));
            QVERIFY(!(box->windowFlags() & Qt::WindowMinimizeButtonHint));
            QVERIFY(!(box->windowFlags() & Qt::WindowMaximizeButtonHint));
            QPlainTextEdit* memo = box->Memo1;
            QCOMPARE(memo->geometry(), QRect(8, 8, 313, 177));
            // The memo accepts typing; the check on edited proves the keystrokes landed in it.
            QVERIFY(!memo->isReadOnly());
            QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            // The main window takes no input meanwhile (the box's activation may come late on a
            // loaded machine).
            QTRY_VERIFY_WITH_TIMEOUT(!form->isActiveWindow(), 10000);
            // Splitting on '\n' gives 35 parts. The last part is empty because the text ends with
            // a newline, and AboutLines ends with an empty string to match.
            seen = memo->toPlainText().split('\n');
            QTest::keyClicks(memo, "edited");
            edited = memo->toPlainText();
            box->close();
        });
        form->About1->trigger();
        QVERIFY(first.Answered());
        QCOMPARE(seen.size(), 35);
        QCOMPARE(seen, expected);
        QVERIFY(edited.contains("edited"));
        // Closing destroys the box, so the second opening builds a new one and shows the original
        // text again, without "edited".
        QVERIFY(form->findChildren<TForm2*>().isEmpty()); // destroyed once closed

        QStringList again;
        ModalAnswer second([&](QWidget* w) {
            again = qobject_cast<TForm2*>(w)->Memo1->toPlainText().split('\n');
            w->close();
        });
        form->About1->trigger();
        QVERIFY(second.Answered());
        QCOMPARE(again, expected);
    }

    void uncaughtErrorIsReported()
    {
        // A group index text that is no integer, taken over by a click on "Radioitem".
        QVERIFY(ShowActive(*form));
        // Builds Menu... > File > Open and clicks Open, so the properties panel shows an item
        // whose fields can be edited.
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        TTreeNode* open = AddNode(*form, file, "Open");
        ClickNode(*form, open);
        QVERIFY(form->GroupBox3->isVisible());
        // "1x" is not an integer. setText from code writes it into the field without converting
        // it.
        form->e_GroupIndex->setText("1x");
        // The answer is set up before the click, so it is waiting when the error box opens and can
        // press OK.
        ModalAnswer answer(PressOk);
        QTest::mouseClick(form->cb_Radio, Qt::LeftButton);
        QVERIFY(answer.Answered());
        // The report includes the text that failed to convert.
        QVERIFY(answer.Text().contains("1x"));
        TMenuItem* item = ItemOf(*form, open);
        QVERIFY(item->RadioItem()); // set before the conversion failed
        // GroupIndex keeps its start value of 0.
        QCOMPARE(int(item->GroupIndex()), 0);
        QVERIFY(form->isVisible()); // and the program goes on
    }

    void errorOfANestedHandlerIsReportedOnce()
    {
        // A text set from code bypasses the field's check; the caption handler it runs fails
        // to convert it. The error reaches the report once, when the outer handler ends.
#ifndef NDEBUG
        QSKIP("a debug build stops at an error of a nested handler that no statement took up");
#endif
        QVERIFY(ShowActive(*form));
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        TTreeNode* open = AddNode(*form, file, "Open");
        ClickNode(*form, open);
        int reports = 0;
        bool reached = false;
        // Counts every box that opens, so a second report of the same error would be noticed.
        ModalAnswer answer([&](QWidget* w) {
            ++reports;
            PressOk(w);
        });
        // Handle runs the lambda as the outer handler. The setText inside it triggers the caption
        // handler, whose conversion of the character fails.
        form->Handle([&] {
            form->e_caption->setText(QString::fromUtf8("\U0001F600"));
            reached = true;
        });
        QVERIFY(answer.Answered());
        // The lambda still runs to its end, so the failure does not stop the outer handler's code.
        QVERIFY(reached);
        QCOMPARE(reports, 1);
        // The node keeps its caption, because the failed conversion wrote nothing to the outline.
        QCOMPARE(open->Text(), std::string("Open"));
        ModalAnswer none(PressOk);
        // A second, empty handler followed by a 50 ms wait must open no box, so the earlier error
        // was not kept back to be reported later.
        form->Handle([] {});
        QTest::qWait(50);
        QVERIFY(!none.Answered()); // nothing left over
    }

private:
    // The 35 lines the About memo is expected to show, compared exactly. Trailing blanks count:
    // for example, the second line ends with a space.
    static QStringList AboutLines()
    {
        QStringList lines = {
            "What is Vantrel?",
            "It is the utility for visual creation of the menu. The created ",
            "menu can be used with ",
            "Corvane v1.1. For this purpose use LoadMenuFromFile ",
            "procedure of a plug-in.",
            "How to use?",
            "Start Vantrel.",
            "You see four fields.",
            "The first field - Menu - contains the dropping out list \" Menu ",
            "alignment \".",
            "Here you can adjust the menu so that it appeared at the ",
            "left, on the right or on ",
            "centre concerning the cursor.",
            "The following field - Click here - allows you to check up the ",
            "created menu.",
            "Field - Items - it is intended for creation of structure of the ",
            "menu. Right-click on the ",
            "item \" Menu... \" to create the new item. Click on already ",
            "existing item will create a ",
            "submenu.",
            "Field - Item properties - it is intended for adjustment of items. ",
            "Change parameters of ",
            "properties and look result, clicking in a field \" Click here \".",
            "To save the project, select from the main menu the item \" ",
            "Save project \". The ",
            "program will create two files: the file with *.mp extension (the ",
            "file of the project) and ",
            "the file with *.pum extension (the file of the menu). If you ",
            "want to save only the ",
            "menu, select the item \" Save menu \". To load already ",
            "created menu, select the ",
            "choice \" Load menu \". The header of the program will be \" ",
            "Custom menu \" and ",
            "editing will not be accessible.",
            "",
        };
        return lines;
    }

    // Created in init and destroyed in cleanup; every test uses it through this pointer.
    std::unique_ptr<TMainForm> form;
};

// QTEST_MAIN creates the application object and runs each private slot. The moc include is needed
// because this Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MainFormLayoutTest)
#include "MainFormLayout_test.moc"
