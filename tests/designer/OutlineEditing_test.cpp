// Editing the outline: Add and Delete from the context menu's keys, the Tree menu and the edit
// fields, the enabling of the context menu, the input box's limits, the cases without a selection
// or in Menu mode, and drops on the nodes of a real outline.
#include "DesignerTestSupport.h"
#include "model/OutlineFixture.h"

#include "preview/TAnsiCodec.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QTest>

using namespace DesignerTest;

// Tests that edit the outline and check both the outline (through Dump) and the design menu
// (through MenuText) after each step, since the two can diverge. init leaves the window shown and
// active, with the outline focused and its root selected, so keys sent to TreeView1 reach it.
class OutlineEditingTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form = std::make_unique<TMainForm>();
        QVERIFY(ShowActive(*form));
        // QTRY_VERIFY polls, because the focus arrives through the event loop after activation.
        QTRY_VERIFY(form->TreeView1->hasFocus());
        QVERIFY(form->Outline().Selected() == Root(*form));
    }
    void cleanup() { form.reset(); }

    void addFromTheOutlineWithTheRootSelected()
    {
        form->cb_Align->setCurrentIndex(0); // "Left", chosen from code: nothing written yet
        QCOMPARE(form->State().DesignMenu()->Alignment(), paLeft);
        // Checks the input box's title, label, buttons and empty start value, then types "File"
        // and presses OK.
        ModalAnswer answer([](QWidget* w) {
            auto* box = qobject_cast<QInputDialog*>(w);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QString("Enter item caption"));
            QCOMPARE(box->labelText(), QString("Text"));
            QCOMPARE(box->textValue(), QString());
            QCOMPARE(box->okButtonText(), QString("OK"));
            QCOMPARE(box->cancelButtonText(), QString("Cancel"));
            TypeAndPress("File")(w);
        });
        // Insert in the outline acts through the context menu's Add, which carries Insert as its
        // shortcut.
        QTest::keyClick(form->TreeView1, Qt::Key_Insert);
        QVERIFY(answer.Answered());
        // Dump writes a node's text followed by its children in parentheses, separated by commas;
        // "Menu...(File)" is the root with one child.
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File)"));
        QVERIFY(Root(*form)->Expanded());
        QVERIFY(form->TreeView1->isExpanded(form->TreeView1->Outline()->IndexOf(Root(*form))));
        QVERIFY(form->Outline().Selected() == Root(*form)); // the selection stays on the parent
        // FindNode takes a path of captions joined by "=>", as "File=>Open" shows later.
        TMenuItem* item = form->State().FindNode("File", false);
        QVERIFY(item);
        QCOMPARE(item->OnClick().MethodName(), std::string("N1Click"));
        QVERIFY(form->State().CurrentItem() == nullptr); // the click handling ran for the root
        QVERIFY(!form->GroupBox3->isVisible());
        QCOMPARE(form->State().DesignMenu()->Alignment(), paRight); // the key applied the alignment box
        // A second one goes after it.
        ModalAnswer second(TypeAndPress("Edit"));
        QTest::keyClick(form->TreeView1, Qt::Key_Insert);
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File,Edit)"));
        // MenuText uses the same notation without the root: "File,Edit" means two top-level items
        // in that order.
        QCOMPARE(MenuText(form->State().DesignMenu()->Items()), std::string("File,Edit"));
    }

    // Adds an "Open" under File, which already has a child "Open". The outline then shows two Open
    // nodes while the menu keeps a single item, and the current item becomes the existing
    // File=>Open.
    void addOfACaptionASiblingHasMakesNoItem()
    {
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        AddNode(*form, file, "Open");
        ClickNode(*form, file);
        QVERIFY(form->GroupBox3->isVisible());
        form->TreeView1->setFocus();
        ModalAnswer answer(TypeAndPress("Open"));
        QTest::keyClick(form->TreeView1, Qt::Key_Insert);
        QVERIFY(answer.Answered());
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(Open,Open))"));
        QCOMPARE(MenuText(form->State().DesignMenu()->Items()), std::string("File(Open)"));
        QVERIFY(form->State().CurrentItem() == form->State().FindNode("File=>Open", false));
        QVERIFY(form->GroupBox3->isVisible()); // not refreshed
        QCOMPARE(form->e_caption->text(), QString("File"));
    }

    // Two ways of giving no caption: Cancel with text typed, or OK with the field empty. Both must
    // add nothing.
    void addAnsweredWithNothingAddsNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("cancel") << "File" << false;
        QTest::newRow("ok on empty") << "" << true;
    }

    void addAnsweredWithNothingAddsNothing()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        ModalAnswer answer(TypeAndPress(text, ok));
        form->NAdditem->trigger();
        QVERIFY(answer.Answered());
        QCOMPARE(Dump(Root(*form)), std::string("Menu..."));
        QCOMPARE(form->State().DesignMenu()->Items()->Count(), 0);
    }

    void inputBoxRefusesWhatACaptionCannotHold()
    {
        QString typed;
        ModalAnswer answer([&](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>();
            // A character outside the code page is refused where it is typed.
            TypeText(edit, QString::fromUtf8("\u00c4\u65e5b"));
            typed = edit->text();
            edit->clear();
            // 300 characters are typed and 255 arrive in the caption, so the box limits its text
            // to 255 characters.
            QTest::keyClicks(edit, QString(300, QChar('x')));
            qobject_cast<QDialog*>(w)->accept();
        });
        form->NAdditem->trigger();
        QVERIFY(answer.Answered());
        // The typed text is checked only under the CP1252 code page, where the first character is
        // kept and the middle one is refused; the "b" typed after it still arrives.
        if (form->Codec().Charset() == "CP1252")
            QCOMPARE(typed, QString::fromUtf8("\u00c4b"));
        QCOMPARE(Root(*form)->GetFirstChild()->Text(), std::string(255, 'x'));
    }

    // With a separator selected, the Tree menu's Add still opens the input box, even though the
    // context menu's Add is disabled for separators.
    void addBelowASeparatorFromTheTreeMenu()
    {
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        TTreeNode* separator = AddNode(*form, file, "-");
        ClickNode(*form, separator);
        QVERIFY(form->DummyGroupBox->isVisible());
        ModalAnswer answer(TypeAndPress("Below"));
        form->NAdditem->trigger();
        QVERIFY(answer.Answered());
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(-(Below)))"));
        // The separator does not resolve: a further separator item is made, the new item below it.
        QCOMPARE(MenuText(form->State().DesignMenu()->Items()), std::string("File(-,-(Below))"));
        QVERIFY(form->DummyGroupBox->isVisible());
    }

    void keysInTheOutlineActThroughTheContextMenu()
    {
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        TTreeNode* open = AddNode(*form, file, "Open");
        TTreeNode* separator = AddNode(*form, file, "-");
        form->TreeView1->setFocus();

        // The root: Delete is disabled and takes the key; nothing goes.
        QTest::keyClick(form->TreeView1, Qt::Key_Delete);
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(Open,-))"));
        QVERIFY(!form->N_LV_Del->isEnabled());

        // A separator: Insert is disabled; no input box shows.
        ClickNode(*form, separator);
        // The answer would cancel a box if one opened; after the 50 ms wait, an unanswered box
        // shows that none did.
        ModalAnswer none(TypeAndPress("X", false));
        QTest::keyClick(form->TreeView1, Qt::Key_Insert);
        QTest::qWait(50);
        QVERIFY(!none.Answered());
        QVERIFY(!form->N_LV_Add->isEnabled());

        // An ordinary node: Delete removes node and item; the selection moves on.
        ClickNode(*form, open);
        QTest::keyClick(form->TreeView1, Qt::Key_Delete);
        QVERIFY(form->N_LV_Add->isEnabled()); // enabled again for a node that is no separator
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(-))"));
        QCOMPARE(MenuText(form->State().DesignMenu()->Items()), std::string("File(-)"));
        // After Open is deleted, its next sibling, the separator, becomes the selection.
        QVERIFY(form->Outline().Selected() == separator);
        QVERIFY(form->DummyGroupBox->isVisible());

        // With a modifier the keys are no commands.
        ClickNode(*form, file);
        // Shift+Delete matches neither shortcut, so File stays.
        QTest::keyClick(form->TreeView1, Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(-))"));
    }

    void contextMenuEnabling_data()
    {
        // For each node: whether the popup enables Add, whether it enables Delete, and whether it
        // applies the alignment box. A separator allows Delete but not Add, and the root and the
        // extra top-level node allow Add but not Delete.
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("del");
        QTest::addColumn<bool>("aligns");
        QTest::newRow("root") << "Menu..." << true << false << true;
        QTest::newRow("top level below the root") << "Other" << true << false << true;
        QTest::newRow("separator") << "-" << false << true << false;
        QTest::newRow("item") << "File" << true << true << true;
    }

    void contextMenuEnabling()
    {
        QFETCH(QString, node);
        QFETCH(bool, add);
        QFETCH(bool, del);
        QFETCH(bool, aligns);
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        AddNode(*form, file, "-");
        // A null parent adds "Other" as a second top-level node after the root.
        form->Outline().Items().AddChild(nullptr, "Other");
        form->Outline().SetSelected(FindText(Root(*form), node.toStdString()));
        // Choosing Center from code writes nothing; only the popup handler can copy it into the
        // menu. So paCenter afterwards means the handler applied it, and paLeft means it did not.
        form->cb_Align->setCurrentIndex(1);
        // Start from the opposite states, so that every entry is really set.
        form->N_LV_Add->setEnabled(!add);
        form->N_LV_Del->setEnabled(!del);
        // Called directly instead of opening the menu, so its enabling and alignment effects are
        // checked without a visible popup.
        form->LV_MenuPopup();
        QCOMPARE(form->N_LV_Add->isEnabled(), add);
        QCOMPARE(form->N_LV_Del->isEnabled(), del);
        QCOMPARE(form->State().DesignMenu()->Alignment(), aligns ? paCenter : paLeft);
    }

    void keysInTheEditFieldsRunTheTreeMenu()
    {
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        TTreeNode* open = AddNode(*form, file, "Open");
        AddNode(*form, file, "-");
        ClickNode(*form, open);
        form->e_caption->setFocus();
        // The cursor is put at the start, so a Delete that reached the field would remove its
        // first character; the unchanged text checked later shows it did not.
        form->e_caption->home(false);

        // Shift+Del is no shortcut: the node stays.
        QTest::keyClick(form->e_caption, Qt::Key_Delete, Qt::ShiftModifier);
        QVERIFY(FindText(Root(*form), "Open"));

        // Ins opens the Add dialog.
        ModalAnswer answer(TypeAndPress("", false));
        QTest::keyClick(form->e_caption, Qt::Key_Insert);
        QVERIFY(answer.Answered());

        // Del deletes the selected node instead of a character.
        QVERIFY(ShowActive(*form)); // the offscreen platform does not give the focus back by itself
        form->e_caption->setFocus();
        // setText from code puts "Open" back after the Insert step, so the later text check has a
        // known value.
        form->e_caption->setText("Open");
        form->e_caption->home(false);
        QTest::keyClick(form->e_caption, Qt::Key_Delete);
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(-))"));
        QCOMPARE(form->e_caption->text(), QString("Open"));
        QCOMPARE(MenuText(form->State().DesignMenu()->Items()), std::string("File(-)"));

        // The same from the group index field.
        ClickNode(*form, file);
        form->e_GroupIndex->setFocus();
        // Delete in the group index field removes File together with its remaining separator,
        // leaving the root alone.
        QTest::keyClick(form->e_GroupIndex, Qt::Key_Delete);
        QCOMPARE(Dump(Root(*form)), std::string("Menu..."));
    }

    void deletingTheRootLeavesNoSelection()
    {
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        AddNode(*form, file, "Open");
        TPopupMenu* menu = form->State().DesignMenu();
        form->NDeleteitem->trigger(); // the root is selected
        // Deleting the root empties the outline. The design menu remains the same object and keeps
        // "File(Open)", so clearing the outline does not clear the menu.
        QCOMPARE(form->Outline().Items().Count(), 0);
        QVERIFY(form->Outline().Selected() == nullptr);
        QVERIFY(form->State().DesignMenu() == menu);
        QCOMPARE(MenuText(menu->Items()), std::string("File(Open)"));
        QVERIFY(form->DummyGroupBox->isVisible());

        // Without a selection Add and Delete do nothing: no dialog, no node.
        ModalAnswer none(TypeAndPress("X"));
        form->NAdditem->trigger();
        form->NDeleteitem->trigger();
        // The context menu's popup handler is also run with no selection; it must open nothing
        // either.
        form->LV_MenuPopup();
        QTest::qWait(50);
        QVERIFY(!none.Answered());
        QCOMPARE(form->Outline().Items().Count(), 0);
    }

    void treeCommandsChangeNothingInMenuMode()
    {
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        form->Outline().SetSelected(file);
        // In Menu mode the outline is disabled, so the keys below are sent to the window itself,
        // where the shortcuts would otherwise act.
        form->ModeSwitch("Menu");
        ModalAnswer none(TypeAndPress("X"));
        QTest::keyClick(form.get(), Qt::Key_Insert);
        form->NAdditem->trigger();
        QTest::keyClick(form.get(), Qt::Key_Delete);
        QTest::qWait(50);
        QVERIFY(!none.Answered());
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File)"));
        QCOMPARE(MenuText(form->State().DesignMenu()->Items()), std::string("File"));
    }

    // Each row names the dragged node, the target (empty for free space), the outline expected
    // afterwards, and whether the drop rebuilt the design menu, as detected through
    // MarkDesignMenu.
    void drops_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target"); // empty: the free area below the nodes
        QTest::addColumn<QString>("outline");
        QTest::addColumn<bool>("rebuilt");
        const char* start = "Menu...(File(Open(Recent),-,Exit),Edit(Copy),Help)";
        // A drop on the root makes the dragged node the root's first child: Exit moves to the
        // front.
        QTest::newRow("on the root") << "Exit" << "Menu..."
                                     << "Menu...(Exit,File(Open(Recent),-),Edit(Copy),Help)" << true;
        QTest::newRow("on its parent") << "Open" << "File" << start << false;
        // A drop on a childless node places the dragged node before it at its level: Open lands
        // just before Help. A drop on a node with children makes the dragged node its first child:
        // File goes into Edit, before Copy.
        QTest::newRow("on a childless node") << "Open" << "Help"
                                             << "Menu...(File(-,Exit),Edit(Copy),Open(Recent),Help)" << true;
        QTest::newRow("on a node with children") << "File" << "Edit"
                                                 << "Menu...(Edit(File(Open(Recent),-,Exit),Copy),Help)" << true;
        // Drops onto the node's own subtree, onto itself, or of the root keep the outline
        // unchanged but still rebuild the menu. Only the drop on its own parent and the drop
        // beside the nodes leave the menu alone.
        QTest::newRow("on its own subtree") << "Open" << "Recent" << start << true;
        QTest::newRow("childless on itself") << "Exit" << "Exit" << start << true;
        QTest::newRow("with children on itself") << "Open" << "Open" << start << true;
        QTest::newRow("the root on a node below it") << "Menu..." << "Help" << start << true;
        QTest::newRow("beside the nodes") << "Open" << "" << start << false;
    }

    void drops()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QString, outline);
        QFETCH(bool, rebuilt);
        BuildDropOutline();
        TTreeNode* source = FindText(Root(*form), dragged.toStdString());
        ClickNode(*form, source); // the press selects the dragged node
        TTreeNode* onto = target.isEmpty() ? nullptr : FindText(Root(*form), target.toStdString());
        QWidget* viewport = form->TreeView1->viewport();
        // With no target, the point is 4 pixels above the bottom of the viewport at x 30; the next
        // line confirms that no node lies there.
        const QPoint point = onto ? NodePoint(*form, onto) : QPoint(30, viewport->height() - 4);
        QVERIFY(form->TreeView1->GetNodeAt(point.x(), point.y()) == onto);
        MarkDesignMenu(*form);
        // The drop handler is called directly with the point; no drag events are sent.
        form->TreeView1DragDrop(point.x(), point.y());
        QCOMPARE(QString::fromStdString(Dump(Root(*form))), outline);
        QCOMPARE(DesignMenuRebuilt(*form), rebuilt);
        QVERIFY(form->Outline().Selected() == source); // the dragged node stays selected
        QVERIFY(QApplication::activeModalWidget() == nullptr); // nothing reported
        // After a rebuild, the current item is the moved node's item at its new place.
        if (rebuilt)
            QVERIFY(form->State().CurrentItem() == ItemOf(*form, source));
    }

    // Each item of the moved subtree gets its own properties through the panel; after the drop
    // each keeps them at its new place, in the menu that the preview shows and Save menu writes.
    void movedItemsKeepTheirOwnProperties_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("path"); // Open's new item path
        QTest::newRow("to another parent") << "Edit" << "Menu...(File(-,Exit),Edit(Open(Recent),Copy),Help)"
                                           << "Edit=>Open";
        QTest::newRow("to the root") << "Menu..." << "Menu...(Open(Recent),File(-,Exit),Edit(Copy),Help)"
                                     << "Open";
        QTest::newRow("before a sibling of another parent")
            << "Help" << "Menu...(File(-,Exit),Edit(Copy),Open(Recent),Help)" << "Open";
    }

    void movedItemsKeepTheirOwnProperties()
    {
        QFETCH(QString, target);
        QFETCH(QString, outline);
        QFETCH(QString, path);
        BuildDropOutline();
        TTreeNode* open = FindText(Root(*form), "Open");
        ClickNode(*form, open);
        QTest::mouseClick(form->cb_Checked, Qt::LeftButton);
        QTest::mouseClick(form->cb_Enabled, Qt::LeftButton);
        ClickNode(*form, FindText(Root(*form), "Recent"));
        QTest::mouseClick(form->cb_Visible, Qt::LeftButton);
        // setCurrentIndex from code writes nothing, so activated(2) is emitted to run the handler
        // as a user's choice of "BarBreak" would.
        form->cb_Break->setCurrentIndex(2);
        emit form->cb_Break->activated(2); // "BarBreak" chosen
        TTreeNode* exit = FindText(Root(*form), "Exit");
        ClickNode(*form, exit);
        QTest::mouseClick(form->cb_Default, Qt::LeftButton);

        // Open is selected again because the dragged node is the selected one, as in drops.
        ClickNode(*form, open);
        const QPoint point = NodePoint(*form, FindText(Root(*form), target.toStdString()));
        form->TreeView1DragDrop(point.x(), point.y());
        QCOMPARE(QString::fromStdString(Dump(Root(*form))), outline);
        const std::string moved = path.toStdString();
        TMenuItem* item = form->State().FindNode(moved, false);
        TMenuItem* below = form->State().FindNode(moved + "=>Recent", false);
        QVERIFY(item && below);
        // Open keeps the state set earlier: Checked clicked on and Enabled clicked off.
        QVERIFY(item->Checked() && !item->Enabled() && item->Visible() && item->Break() == mbNone);
        QVERIFY(!below->Visible() && below->Break() == mbBarBreak); // its own, not the moved item's
        QVERIFY(!below->Checked() && below->Enabled());
        QVERIFY(form->State().FindNode("File=>Exit", false)->Default()); // untouched by the move
        // The old path no longer resolves, so the move left no copy behind.
        QVERIFY(form->State().FindNode("File=>Open", false) == nullptr);
        QVERIFY(form->State().CurrentItem() == item);
        QVERIFY(form->GroupBox3->isVisible());
        QVERIFY(form->cb_Checked->isChecked() && !form->cb_Enabled->isChecked());
    }

    // A drop that moves nothing adds nothing to the menu.
    void dropsThatMoveNothingAddNothing_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::newRow("a separator onto its parent") << "-" << "File";
        QTest::newRow("the root onto itself") << "Menu..." << "Menu...";
        QTest::newRow("the root onto a node below it") << "Menu..." << "Recent";
    }

    void dropsThatMoveNothingAddNothing()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        BuildDropOutline();
        // The menu text is taken before the drop; the same text afterwards means no item was added
        // or removed.
        const std::string menu = MenuText(form->State().DesignMenu()->Items());
        ClickNode(*form, FindText(Root(*form), dragged.toStdString()));
        const QPoint point = NodePoint(*form, FindText(Root(*form), target.toStdString()));
        form->TreeView1DragDrop(point.x(), point.y());
        QCOMPARE(MenuText(form->State().DesignMenu()->Items()), menu);
        QCOMPARE(QString::fromStdString(Dump(Root(*form))),
                 QString("Menu...(File(Open(Recent),-,Exit),Edit(Copy),Help)"));
        // The template item still has no parent, so the drop did not put it into the menu.
        QVERIFY(form->State().TemplateItem()->Parent() == nullptr); // a blank item of no menu
        QVERIFY(form->State().CurrentItem() == nullptr);
    }

    void dropsFromOtherProgramsAreRefused()
    {
        BuildDropOutline();
        TTreeNode* open = FindText(Root(*form), "Open");
        ClickNode(*form, open);
        MarkDesignMenu(*form);
        QWidget* viewport = form->TreeView1->viewport();
        const QPoint point = NodePoint(*form, FindText(Root(*form), "Help"));
        // Data of the kind another program would send, text plus a file URL. Both the enter event
        // and the drop event must be refused.
        QMimeData data;
        data.setText("Open");
        data.setUrls({QUrl::fromLocalFile("/tmp/file.txt")});
        // QDragEnterEvent takes a QPoint while QDropEvent takes a QPointF, hence the conversion on
        // the drop.
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(Open(Recent),-,Exit),Edit(Copy),Help)"));
        QVERIFY(!DesignMenuRebuilt(*form));
    }

private:
    // Builds the nine-node outline, root included, used by the drop tests. The order of the
    // AddNode calls sets the order of the siblings, which the closing Dump confirms.
    void BuildDropOutline()
    {
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        TTreeNode* open = AddNode(*form, file, "Open");
        AddNode(*form, open, "Recent");
        AddNode(*form, file, "-");
        AddNode(*form, file, "Exit");
        TTreeNode* edit = AddNode(*form, Root(*form), "Edit");
        AddNode(*form, edit, "Copy");
        AddNode(*form, Root(*form), "Help");
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(Open(Recent),-,Exit),Edit(Copy),Help)"));
    }

    // Created and shown in init and destroyed in cleanup.
    std::unique_ptr<TMainForm> form;
};

// QTEST_MAIN creates the application object and runs each private slot. The moc include is needed
// because this Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(OutlineEditingTest)
#include "OutlineEditing_test.moc"
