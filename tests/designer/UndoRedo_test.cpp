// Undo and Redo: every kind of change is taken back to the very bytes of both files (and the
// whole model state) and done again; the keystrokes of one visit to the caption field are one
// step; a seeded random run of edits, undos and redos always shows the state that the edits gave
// when they were done; New project and the loads clear the steps; the history is bounded.
#include "DesignerTestSupport.h"
#include "model/OutlineFixture.h"

#include "model/TDesignSnapshot.h"
#include "model/TUndoHistory.h"
#include "stream/TMemoryStream.h"
#include "stream/TMenuFile.h"
#include "stream/TProjectFile.h"

#include <QAction>
#include <QLineEdit>
#include <QFileDialog>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

using namespace DesignerTest;

namespace {

// What Save project would write, both files, plus the model state a later edit depends on
// (click handlers, TemplateItem, CurrentItem, the selection) as a snapshot.
struct TState {
    std::vector<std::uint8_t> Menu;
    std::vector<std::uint8_t> Project;
    TDesignSnapshot Model;
};

TState StateOf(TMainForm& form)
{
    TState state;
    TMemoryStream menu;
    TMenuFile::Write(menu, form.State().DesignMenu());
    TMemoryStream project;
    TProjectFile::Write(project, &form.Outline());
    state.Menu = menu.TakeBytes();
    state.Project = project.TakeBytes();
    state.Model = TDesignSnapshot::Take(form.State(), {});
    return state;
}

bool Same(const TState& a, const TState& b)
{
    if (a.Menu != b.Menu)
        qWarning("the menu files differ");
    if (a.Project != b.Project)
        qWarning("the project files differ");
    if (!(a.Model == b.Model))
        qWarning("the model states differ");
    return a.Menu == b.Menu && a.Project == b.Project && a.Model == b.Model;
}

// Every control of the panel and the alignment box, one text each, as the window shows them:
// the panel's controls only while the panel shows (the placeholder hides them).
std::vector<std::string> Shown(TMainForm& form)
{
    std::vector<std::string> shown{"align " + std::to_string(form.cb_Align->currentIndex())};
    const bool panel = !form.GroupBox3->isHidden();
    if (panel == !form.DummyGroupBox->isHidden())
        shown.push_back("panel and placeholder both shown or both hidden");
    if (!panel)
        return shown;
    for (const QCheckBox* box : {form.cb_Visible, form.cb_Enabled, form.cb_Checked, form.cb_Default, form.cb_Radio})
        shown.push_back(box->objectName().toStdString() + (box->isChecked() ? " on" : " off"));
    shown.push_back("caption " + form.e_caption->text().toStdString());
    shown.push_back("group index " + form.e_GroupIndex->text().toStdString());
    shown.push_back("break " + std::to_string(form.cb_Break->currentIndex()));
    shown.push_back(std::string("bitmap ") + (form.b_bit_open->isEnabled() ? "open" : "-")
                    + (form.b_bit_clear->isEnabled() ? " clear" : " -"));
    return shown;
}

// The same texts as the design has them: the menu's alignment (the entries stand for right,
// center, left), and for a selected node below the top level that is no separator and whose path
// names an item, its caption and that item's properties.
std::vector<std::string> Designed(TMainForm& form)
{
    std::vector<std::string> shown;
    switch (form.State().DesignMenu()->Alignment()) {
    case paRight:
        shown.push_back("align 0");
        break;
    case paCenter:
        shown.push_back("align 1");
        break;
    case paLeft:
        shown.push_back("align 2");
        break;
    }
    const TTreeNode* node = form.Outline().Selected();
    const TMenuItem* item = node ? ItemOf(form, node) : nullptr;
    if (!item || !node->Parent() || node->Text() == "-")
        return shown;
    const std::pair<const char*, bool> boxes[] = {{"cb_Visible", item->Visible()}, {"cb_Enabled", item->Enabled()},
                                                  {"cb_Checked", item->Checked()}, {"cb_Default", item->Default()},
                                                  {"cb_Radio", item->RadioItem()}};
    for (const auto& [name, on] : boxes)
        shown.push_back(std::string(name) + (on ? " on" : " off"));
    shown.push_back("caption " + node->Text());
    shown.push_back("group index " + std::to_string(item->GroupIndex()));
    shown.push_back("break " + std::to_string(static_cast<int>(item->Break())));
    shown.push_back(std::string("bitmap ") + (item->Bitmap().Empty() ? "open -" : "- clear"));
    return shown;
}

// The outline as text with the selected node marked: "Menu...(File(Open*),Edit)".
std::string Marked(const TTreeNode* first, const TTreeNode* selected)
{
    std::string text;
    for (const TTreeNode* node = first; node; node = node->GetNextSibling()) {
        if (node != first)
            text += ',';
        text += node->Text() + (node == selected ? "*" : "");
        if (node->HasChildren())
            text += '(' + Marked(node->GetFirstChild(), selected) + ')';
    }
    return text;
}

// Every control shows the design; each one that does not is named.
bool ShowsDesign(TMainForm& form)
{
    const std::vector<std::string> shown = Shown(form);
    const std::vector<std::string> designed = Designed(form);
    for (std::size_t i = 0; i < std::max(shown.size(), designed.size()); ++i)
        if (i >= shown.size() || i >= designed.size() || shown[i] != designed[i])
            qWarning("the window shows '%s', the design has '%s'", i < shown.size() ? shown[i].c_str() : "",
                     i < designed.size() ? designed[i].c_str() : "");
    return shown == designed;
}

using Change = std::function<void(TMainForm&)>;

void Press(TMainForm& form, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (!form.isActiveWindow()) { // a dialog was shown: the window takes the keyboard back
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    form.TreeView1->setFocus();
    QTest::keyClick(form.TreeView1, key, mods);
}

} // namespace

class UndoRedoTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form = std::make_unique<TMainForm>();
        QVERIFY(ShowActive(*form));
        QTRY_VERIFY(form->TreeView1->hasFocus());
        // Menu...(File(Open,Close),Edit), the items as Add makes them (with click handlers).
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        AddNode(*form, file, "Open");
        AddNode(*form, file, "Close");
        AddNode(*form, Root(*form), "Edit");
        file->Expand();
        ClickNode(*form, FindText(Root(*form), "Open"));
        form->History().Clear();
    }
    void cleanup() { form.reset(); }

    void everyChangeIsUndoneAndRedoneExactly_data()
    {
        QTest::addColumn<Change>("prepare");
        QTest::addColumn<Change>("change");
        const Change none = [](TMainForm&) {};
        const auto select = [](const char* text) {
            return Change([text](TMainForm& f) { f.Outline().SetSelected(FindText(Root(f), text)); });
        };
        QTest::newRow("add") << none << Change([](TMainForm& f) {
            ModalAnswer answer(TypeAndPress("Recent"));
            Press(f, Qt::Key_Insert);
            QVERIFY(answer.Answered());
        });
        QTest::newRow("add after") << none << Change([](TMainForm& f) {
            ModalAnswer answer(TypeAndPress("Save"));
            Press(f, Qt::Key_Insert, Qt::ShiftModifier);
            QVERIFY(answer.Answered());
        });
        QTest::newRow("delete") << none << Change([](TMainForm& f) { Press(f, Qt::Key_Delete); });
        QTest::newRow("drop") << none << Change([](TMainForm& f) {
            const QPoint at = NodePoint(f, FindText(Root(f), "Edit"));
            f.TreeView1DragDrop(at.x(), at.y());
        });
        QTest::newRow("caption typing") << none << Change([](TMainForm& f) {
            f.e_caption->setFocus();
            QTest::keyClicks(f.e_caption, "ed");
            QTest::keyClick(f.e_caption, Qt::Key_Backspace);
            f.TreeView1->setFocus();
        });
        QTest::newRow("long caption") << none << Change([](TMainForm& f) {
            f.e_caption->setFocus();
            f.e_caption->selectAll();
            QTest::keyClicks(f.e_caption, QString(255, QChar('w')));
            f.TreeView1->setFocus();
        });
        QTest::newRow("visible") << none << Change([](TMainForm& f) { f.cb_Visible->click(); });
        QTest::newRow("enabled") << none << Change([](TMainForm& f) { f.cb_Enabled->click(); });
        QTest::newRow("checked") << none << Change([](TMainForm& f) { f.cb_Checked->click(); });
        QTest::newRow("default") << none << Change([](TMainForm& f) { f.cb_Default->click(); });
        QTest::newRow("radio item") << none << Change([](TMainForm& f) { f.cb_Radio->click(); });
        // The index typed is no change by itself; the click takes it over.
        QTest::newRow("group index") << Change([](TMainForm& f) { f.e_GroupIndex->setText("7"); })
                                     << Change([](TMainForm& f) { f.cb_Radio->click(); });
        QTest::newRow("break") << none << Change([](TMainForm& f) {
            f.cb_Break->setCurrentIndex(2);
            emit f.cb_Break->activated(2);
        });
        QTest::newRow("alignment") << none << Change([](TMainForm& f) {
            f.cb_Align->setCurrentIndex(1);
            emit f.cb_Align->activated(1);
        });
        QTest::newRow("bitmap open") << none << Change([](TMainForm& f) {
            static QTemporaryDir dir;
            const QString path = dir.filePath("one.bmp");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char*>(kOnePixelBmp), sizeof(kOnePixelBmp));
            file.close();
            ModalAnswer answer([path](QWidget* w) { AnswerFileDialog(w, path); });
            QTest::mouseClick(f.b_bit_open, Qt::LeftButton);
            QVERIFY(answer.Answered());
            QVERIFY(f.b_bit_clear->isEnabled());
        });
        QTest::newRow("bitmap clear") << Change([](TMainForm& f) {
            TMenuItem* item = f.State().CurrentItem();
            item->Bitmap().LoadFromBmp(kOnePixelBmp);
            f.TreeView1Click(); // the panel shows the bitmap
        }) << Change([](TMainForm& f) { QTest::mouseClick(f.b_bit_clear, Qt::LeftButton); });
        QTest::newRow("preview radio toggle")
            << Change([](TMainForm& f) { f.State().CurrentItem()->SetRadioItem(true); })
            << Change([](TMainForm& f) { f.N1Click(f.State().CurrentItem()); });
        QTest::newRow("cut") << none << Change([](TMainForm& f) { Press(f, Qt::Key_X, Qt::ControlModifier); });
        QTest::newRow("paste") << Change([](TMainForm& f) { Press(f, Qt::Key_C, Qt::ControlModifier); })
                               << Change([](TMainForm& f) { Press(f, Qt::Key_V, Qt::ControlModifier); });
        QTest::newRow("duplicate") << none << Change([](TMainForm& f) { Press(f, Qt::Key_D, Qt::ControlModifier); });
        QTest::newRow("move up") << select("Close")
                                 << Change([](TMainForm& f) { Press(f, Qt::Key_Up, Qt::AltModifier); });
        QTest::newRow("move down") << none << Change([](TMainForm& f) { Press(f, Qt::Key_Down, Qt::AltModifier); });
        QTest::newRow("move out") << none << Change([](TMainForm& f) { Press(f, Qt::Key_Left, Qt::AltModifier); });
        QTest::newRow("move in") << select("Edit")
                                 << Change([](TMainForm& f) { Press(f, Qt::Key_Right, Qt::AltModifier); });
    }

    void everyChangeIsUndoneAndRedoneExactly()
    {
        QFETCH(Change, prepare);
        QFETCH(Change, change);
        prepare(*form);
        form->History().Clear();
        const TState before = StateOf(*form);
        change(*form);
        const TState after = StateOf(*form);
        QVERIFY(!Same(before, after));
        QCOMPARE(form->History().UndoCount(), std::size_t(1)); // one step, whatever it took

        // After each undo and redo every control shows the design (the index typed before the
        // click comes back as the item's own).
        form->NUndo->trigger();
        QVERIFY(Same(StateOf(*form), before));
        QVERIFY(ShowsDesign(*form));
        QCOMPARE(form->History().UndoCount(), std::size_t(0));
        form->NRedo->trigger();
        QVERIFY(Same(StateOf(*form), after));
        QVERIFY(ShowsDesign(*form));
        // The keys: Ctrl+Z, Shift+Ctrl+Z and Ctrl+Y.
        Press(*form, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(Same(StateOf(*form), before));
        QVERIFY(ShowsDesign(*form));
        Press(*form, Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
        QVERIFY(Same(StateOf(*form), after));
        QVERIFY(ShowsDesign(*form));
        Press(*form, Qt::Key_Z, Qt::ControlModifier);
        Press(*form, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(Same(StateOf(*form), after));
        QVERIFY(ShowsDesign(*form));
        // Nothing further to redo: the keys change nothing.
        Press(*form, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(Same(StateOf(*form), after));
        QVERIFY(ShowsDesign(*form));
    }

    // A click on a box, Undo, and a click again: the item has what the box shows after each (the
    // box showed the undone value, and the second click set the value the box had before it).
    void aClickAfterUndoSetsWhatTheBoxShows_data()
    {
        QTest::addColumn<QString>("box");
        for (const char* box : {"cb_Visible", "cb_Enabled", "cb_Checked", "cb_Default", "cb_Radio"})
            QTest::newRow(box) << QString(box);
    }

    void aClickAfterUndoSetsWhatTheBoxShows()
    {
        QFETCH(QString, box);
        auto* check = form->findChild<QCheckBox*>(box);
        QVERIFY(check);
        const auto value = [this, &box] {
            const TMenuItem* item = ItemOf(*form, form->Outline().Selected());
            const std::map<QString, bool> values{{"cb_Visible", item->Visible()}, {"cb_Enabled", item->Enabled()},
                                                 {"cb_Checked", item->Checked()}, {"cb_Default", item->Default()},
                                                 {"cb_Radio", item->RadioItem()}};
            return values.at(box);
        };
        const bool start = value();
        QCOMPARE(check->isChecked(), start);
        for (int round = 0; round < 2; ++round) {
            check->click();
            QCOMPARE(value(), !start);
            QCOMPARE(check->isChecked(), !start);
            form->NUndo->trigger();
            QCOMPARE(value(), start);
            QCOMPARE(check->isChecked(), start);
            QVERIFY(ShowsDesign(*form));
        }
        form->NRedo->trigger();
        QCOMPARE(value(), !start);
        QCOMPARE(check->isChecked(), !start);
        check->click();
        QCOMPARE(value(), start);
        QCOMPARE(form->History().UndoCount(), std::size_t(2));
    }

    // Paste and Duplicate select the new node within their step: Undo selects the node selected
    // before, Redo the new one again, and the panel shows each.
    void pasteAndDuplicateSelectTheNewNode_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("selected");
        QTest::newRow("duplicate") << Change([](TMainForm& f) { Press(f, Qt::Key_D, Qt::ControlModifier); })
                                   << "Menu...(File(Open,Open 2*,Close),Edit)";
        QTest::newRow("paste") << Change([](TMainForm& f) {
            QApplication::clipboard()->setText("A\nB\n  B1\nC\n");
            Press(f, Qt::Key_V, Qt::ControlModifier);
        }) << "Menu...(File(Open,A,B(B1),C*,Close),Edit)";
    }

    void pasteAndDuplicateSelectTheNewNode()
    {
        QFETCH(Change, change);
        QFETCH(QString, selected);
        const auto outline = [this] {
            return QString::fromStdString(Marked(form->Outline().Items().GetFirstNode(), form->Outline().Selected()));
        };
        change(*form);
        QCOMPARE(outline(), selected);
        QVERIFY(ShowsDesign(*form));
        QCOMPARE(form->History().UndoCount(), std::size_t(1));
        form->NUndo->trigger();
        QCOMPARE(outline(), QString("Menu...(File(Open*,Close),Edit)"));
        QVERIFY(ShowsDesign(*form));
        form->NRedo->trigger();
        QCOMPARE(outline(), selected);
        QVERIFY(ShowsDesign(*form));
    }

    // The keystrokes of one visit to the caption field are one step; the next visit is another.
    // While the field has the focus, Ctrl+Z is the field's own.
    void oneStepPerVisitToTheCaptionField()
    {
        const TState start = StateOf(*form);
        form->e_caption->setFocus();
        QTest::keyClicks(form->e_caption, "er");
        const TState first = StateOf(*form);
        form->TreeView1->setFocus();
        form->e_caption->setFocus();
        form->e_caption->end(false);
        QTest::keyClicks(form->e_caption, "s");
        QCOMPARE(ItemOf(*form, form->Outline().Selected())->Caption(), std::string("Openers"));
        QCOMPARE(form->History().UndoCount(), std::size_t(2));
        // In the field, Ctrl+Z takes back the field's last edit, which renames again; the
        // design's history is not what it acts on.
        QTest::keyClick(form->e_caption, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(form->e_caption->text() != QString("Openers"));
        QCOMPARE(form->Outline().Selected()->Text(), form->e_caption->text().toStdString());
        QCOMPARE(form->History().UndoCount(), std::size_t(2));
        form->TreeView1->setFocus();
        Press(*form, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(Same(StateOf(*form), first));
        Press(*form, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(Same(StateOf(*form), start));
        QCOMPARE(form->e_caption->text(), QString("Open"));
    }

    // The unsaved mark follows what Save project would write: a change marks the title, and
    // undoing it back to what was saved takes the mark away again; redoing it brings it back.
    void undoBackToTheSavedStateClearsTheUnsavedMark()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString project = folder.filePath("undo.mp");
        ModalAnswer save(
            [project](QWidget* w) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                QVERIFY(dialog);
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(project);
                QMetaObject::invokeMethod(dialog, "accept");
            },
            false, "QFileDialog");
        form->N2->trigger();
        QVERIFY(save.Answered());
        QCOMPARE(form->windowTitle(), QString("Vantrel - undo.mp"));
        form->cb_Checked->click();
        QCOMPARE(form->windowTitle(), QString("Vantrel - undo.mp*"));
        emit form->NEdit->aboutToShow(); // enables the entries, as opening the menu does
        form->NUndo->trigger();
        QCOMPARE(form->windowTitle(), QString("Vantrel - undo.mp"));
        emit form->NEdit->aboutToShow();
        form->NRedo->trigger();
        QCOMPARE(form->windowTitle(), QString("Vantrel - undo.mp*"));
    }

    void newProjectClearsTheSteps()
    {
        form->cb_Checked->click();
        QVERIFY(form->History().CanUndo());
        const auto discard = AnswerSaveQuestion(QMessageBox::Discard); // the change is unsaved
        form->Newproject1->trigger();
        QVERIFY(discard->Answered());
        QVERIFY(!form->History().CanUndo() && !form->History().CanRedo());
        emit form->NEdit->aboutToShow();
        QVERIFY(!form->NUndo->isEnabled() && !form->NRedo->isEnabled());
    }

    // A seeded run of edits, undos and redos: after each undo the design is exactly what it was
    // before the edit undone, after each redo exactly what the edit made when it was done; an
    // edit that records no step changes nothing that the files or later edits see.
    void randomEditsUndosAndRedos()
    {
        std::mt19937 random(20261213u);
        const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const auto nodes = [this] {
            std::vector<TTreeNode*> all;
            for (TTreeNode* node = Root(*form)->GetFirstChild(); node; node = node->GetNext())
                all.push_back(node);
            return all;
        };
        struct Step { TState before, after; };
        std::vector<Step> done;
        std::vector<Step> undone;
        int undos = 0;
        int redos = 0;
        for (int i = 0; i < 160; ++i) {
            const int op = pick(12);
            if (op >= 9) { // undo
                const bool any = !done.empty();
                const TState now = StateOf(*form);
                Press(*form, Qt::Key_Z, Qt::ControlModifier);
                if (!any) {
                    QVERIFY2(Same(StateOf(*form), now), qPrintable(QString("op %1").arg(i)));
                    continue;
                }
                QVERIFY2(Same(StateOf(*form), done.back().before), qPrintable(QString("undo, op %1").arg(i)));
                QVERIFY2(ShowsDesign(*form), qPrintable(QString("undo, op %1").arg(i)));
                // Redo comes back to what was there right before the undo.
                undone.push_back({std::move(done.back().before), now});
                done.pop_back();
                ++undos;
                continue;
            }
            if (op >= 7) { // redo
                const bool any = !undone.empty();
                const TState now = StateOf(*form);
                Press(*form, Qt::Key_Y, Qt::ControlModifier);
                if (!any) {
                    QVERIFY2(Same(StateOf(*form), now), qPrintable(QString("op %1").arg(i)));
                    continue;
                }
                QVERIFY2(Same(StateOf(*form), undone.back().after), qPrintable(QString("redo, op %1").arg(i)));
                QVERIFY2(ShowsDesign(*form), qPrintable(QString("redo, op %1").arg(i)));
                // Undo comes back to what was there right before the redo (a selection made
                // since included).
                done.push_back({now, std::move(undone.back().after)});
                undone.pop_back();
                ++redos;
                continue;
            }
            // An edit of a node chosen at random (choosing it is no step).
            const std::vector<TTreeNode*> all = nodes();
            if (all.empty())
                break;
            form->Outline().SetSelected(all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))]);
            const std::size_t steps = form->History().UndoCount();
            const TState before = StateOf(*form);
            QCheckBox* const boxes[] = {form->cb_Visible, form->cb_Enabled, form->cb_Checked, form->cb_Default,
                                        form->cb_Radio};
            const Qt::Key arrows[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
            switch (op) {
            case 0:
            case 1:
                if (form->GroupBox3->isVisible())
                    boxes[pick(5)]->click();
                break;
            case 2:
            case 3:
                Press(*form, arrows[pick(4)], Qt::AltModifier);
                break;
            case 4:
                if (form->GroupBox3->isVisible()) {
                    form->e_caption->setFocus();
                    QTest::keyClick(form->e_caption, static_cast<char>('a' + pick(3)));
                    form->TreeView1->setFocus();
                }
                break;
            case 5:
                if (all.size() > 4)
                    Press(*form, Qt::Key_Delete);
                break;
            case 6: {
                ModalAnswer answer(TypeAndPress(QString("N%1").arg(pick(4))));
                Press(*form, Qt::Key_Insert, Qt::ShiftModifier);
                break;
            }
            }
            TState after = StateOf(*form);
            if (form->History().UndoCount() == steps) {
                // No step: nothing the files or later edits see has changed.
                QVERIFY2(Same(after, before), qPrintable(QString("op %1 (%2)").arg(i).arg(op)));
                continue;
            }
            QCOMPARE(form->History().UndoCount(), steps + 1);
            done.push_back({before, std::move(after)});
            undone.clear();
        }
        QVERIFY2(undos > 10 && redos > 5, qPrintable(QString("%1 undos, %2 redos, %3 steps").arg(undos).arg(redos).arg(done.size())));
    }

private:
    std::unique_ptr<TMainForm> form;
};

QTEST_MAIN(UndoRedoTest)
#include "UndoRedo_test.moc"
