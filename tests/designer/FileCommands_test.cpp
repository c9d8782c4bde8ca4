// The File menu's commands: New project, Save project, Load project, Save menu and Load menu,
// through the real file dialogs; the companion menu file's name; the window's title and mode
// afterwards; every failure (what the error report shows and the state left behind); and the
// safe save, which keeps the previous file whole when a write fails and saves a project's two
// files as one. The tests run as root, whom folder permissions do not stop, so writes are made
// to fail by a file-size limit or by a named pipe in a file's place.
#include "DesignerTestSupport.h"
#include "FileDialogAnswer.h"
#include "model/OutlineFixture.h"
#include "support/FileSizeLimit.h"

#include "model/TComponent.h"
#include "stream/TMemoryStream.h"
#include "stream/TMenuFile.h"
#include "stream/TProjectFile.h"

#include <QAction>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace DesignerTest;

namespace {

// The items of a menu with every property that differs from a new item's:
// "File[checked,bitmap 2x1](Open[radio,group 3])".
std::string DumpMenu(const TMenuItem* parent) { return MenuPropsText(parent); }

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray MenuBytes(TPopupMenu* menu)
{
    TMemoryStream stream;
    TMenuFile::Write(stream, menu);
    return QByteArray(reinterpret_cast<const char*>(stream.Memory()), static_cast<qsizetype>(stream.Size()));
}

QByteArray ProjectBytes(TTreeView* view)
{
    TMemoryStream stream;
    TProjectFile::Write(stream, view);
    return QByteArray(reinterpret_cast<const char*>(stream.Memory()), static_cast<qsizetype>(stream.Size()));
}

QStringList Entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        form = std::make_unique<TMainForm>();
        QVERIFY(ShowActive(*form));
    }
    void cleanup()
    {
        form.reset();
        folder.reset();
    }

    // -----------------------------------------------------------------------------------------
    // Dialogs

    void cancelledDialogsChangeNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("save");
        QTest::newRow("Save project") << "N2" << "SaveDialog" << "Save project" << "Projects (*.mp)|*.mp"
                                      << "Projects (*.mp)" << "mp" << true;
        QTest::newRow("Load project") << "N3" << "OpenDialog" << "Load project" << "Projects (*.mp)|*.mp"
                                      << "Projects (*.mp)" << "mp" << false;
        QTest::newRow("Save menu") << "Savemenu1" << "SaveDialog" << "Save menu" << "Menus (*.pum)|*.pum"
                                   << "Menus (*.pum)" << "pum" << true;
        QTest::newRow("Load menu") << "Loadmenu1" << "OpenDialog" << "Load menu" << "Menus (*.pum)|*.pum"
                                   << "Menus (*.pum)" << "pum" << false;
    }
    void cancelledDialogsChangeNothing()
    {
        QFETCH(QString, command);
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        QFETCH(QString, filter);
        QFETCH(QString, shown);
        QFETCH(QString, suffix);
        QFETCH(bool, save);
        BuildDesign();
        // Leftovers of an earlier use of the dialogs, which each command resets.
        for (QFileDialog* d : {form->SaveDialog, form->OpenDialog}) {
            d->setWindowTitle("Load bitmap");
            d->setNameFilters({"Bitmaps *.bmp (*.bmp)"});
            d->selectFile("earlier.mp");
            d->setDirectory(folder->path());
        }
        const QString before = "Vantrel - New project*"; // the design is not saved
        TPopupMenu* menu = form->State().DesignMenu();
        const std::string items = DumpMenu(menu->Items());
        const std::string outline = Dump(Root(*form));
        TMenuItem* current = form->State().CurrentItem();

        const auto discard = AnswerSaveQuestion(QMessageBox::Discard); // the loads ask first
        FileDialogAnswer answer(QString{});
        form->findChild<QAction*>(command)->trigger();
        QVERIFY(answer.Answered());
        QCOMPARE(discard->Answered(), !save);
        QCOMPARE(answer.Seen.Object, dialog);
        QCOMPARE(answer.Seen.Title, title);
        QCOMPARE(answer.Seen.Filters, TMainForm::DialogFilters(filter));
        QCOMPARE(answer.Seen.Filters.size(), 1);
        QCOMPARE(answer.Seen.FilterShown, shown); // the description once, not "... (*.mp) (*.mp)"
        QCOMPARE(answer.Seen.FileName, QString());
        QCOMPARE(answer.Seen.Suffix, suffix);
        // The folder last used (here: gone with an earlier test's, so the first-time folder),
        // not the leftover one and never the program's.
        QCOMPARE(answer.Seen.Folder, QDir(TMainForm::StartFolder(TMainForm::TFolderKind::Designs)).absolutePath());
        QVERIFY(answer.Seen.Folder != QDir(folder->path()).absolutePath());
        QVERIFY(answer.Seen.Folder != QDir(QCoreApplication::applicationDirPath()).absolutePath());
        QCOMPARE(answer.Seen.Accept, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (save)
            QVERIFY(answer.Seen.ConfirmOverwrite);
        else
            QCOMPARE(answer.Seen.Mode, QFileDialog::AnyFile); // a name that does not exist is taken

        QCOMPARE(form->windowTitle(), before);
        QVERIFY(form->State().DesignMenu() == menu);
        QCOMPARE(DumpMenu(menu->Items()), items);
        QCOMPARE(Dump(Root(*form)), outline);
        QVERIFY(form->State().CurrentItem() == current);
        QVERIFY(!form->MenuMode());
        QVERIFY(form->GroupBox2->isEnabled());
        QCOMPARE(Entries(folder->path()), QStringList{});
    }

    void saveMenuAddsItsOwnExtension()
    {
        BuildDesign();
        SaveMenu(Path("sm2"));
        SaveProject(Path("plain"));
        QCOMPARE(Entries(folder->path()), (QStringList{"plain.mp", "plain.pum", "sm2.pum"}));
    }

    void bitmapDialogOpensEmptyEveryTime()
    {
        BuildDesign();
        ClickNode(*form, Root(*form)->GetFirstChild()->GetNextSibling()); // "Edit", no bitmap
        for (int run = 0; run < 2; ++run) {
            FileDialogAnswer answer(Path("missing.bmp"));
            ModalAnswer error(PressOk, false, "QMessageBox", IsReport); // not a bitmap: "Error!"
            QTest::mouseClick(form->b_bit_open, Qt::LeftButton);
            QVERIFY(answer.Answered());
            QVERIFY(error.Answered());
            QCOMPARE(answer.Seen.Title, QString("Load bitmap"));
            QCOMPARE(answer.Seen.FileName, QString());
            QCOMPARE(answer.Seen.FilterShown, QString("Bitmaps *.bmp"));
            QCOMPARE(answer.Seen.Suffix, QString("bmp"));
        }
    }

    void completionListClosesWithItsDialog()
    {
        BuildDesign();
        SaveMenu(Path("menu.pum"));
        // The full path typed into the name field, as the user does, then Return.
        bool popupShown = false;
        const auto discard = AnswerSaveQuestion(QMessageBox::Discard);
        ModalAnswer type(
            [&](QWidget* w) {
                auto* edit = w->findChild<QLineEdit*>("fileNameEdit");
                QVERIFY(edit);
                edit->setFocus();
                QTest::keyClicks(edit, Path("menu.pu"));
                QTRY_VERIFY(edit->completer() && edit->completer()->popup()->isVisible());
                popupShown = true;
                QTest::keyClicks(edit, "m");
                QTest::keyClick(edit, Qt::Key_Return);
                if (w->isVisible()) // Return taken by the completion list: once more
                    QTest::keyClick(edit, Qt::Key_Return);
            },
            false, "QFileDialog");
        form->Loadmenu1->trigger();
        QVERIFY(type.Answered());
        QVERIFY(popupShown);
        QCOMPARE(form->windowTitle(), QString("Vantrel - Custom menu"));
        QTest::qWait(300); // the file system model's late updates
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        for (QCompleter* completer : form->OpenDialog->findChildren<QCompleter*>())
            QVERIFY(!completer->popup()->isVisible());
        // The window's shortcuts work at once.
        QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(form->windowTitle(), QString("Vantrel - New project"));
    }

    // -----------------------------------------------------------------------------------------
    // New project

    void newProjectFromMenuModeAfterLeft()
    {
        BuildDesign();
        form->cb_Align->setCurrentIndex(0); // "Left"
        form->cb_AlignChange();
        QCOMPARE(form->State().DesignMenu()->Alignment(), paRight);
        form->cb_Break->setCurrentIndex(2);
        SaveMenu(Path("shop.pum"));
        LoadMenu(Path("shop.pum"));
        QVERIFY(form->MenuMode());
        TMenuItem* templateItem = form->State().TemplateItem();
        TPopupMenu* loaded = form->State().DesignMenu();

        form->Newproject1->trigger();

        QCOMPARE(form->windowTitle(), QString("Vantrel - New project"));
        QVERIFY(!form->MenuMode());
        QVERIFY(form->GroupBox2->isEnabled());
        QVERIFY(form->GroupBox4->isEnabled());
        QCOMPARE(form->cb_Align->currentText(), QString("Right"));
        QCOMPARE(form->cb_Break->currentText(), QString("No"));
        QVERIFY(form->State().DesignMenu() != loaded);
        QCOMPARE(form->State().DesignMenu()->Items()->Count(), 0);
        QCOMPARE(form->State().DesignMenu()->Alignment(), paLeft); // opens to the right of the cursor
        QCOMPARE(Dump(Root(*form)), std::string("Menu..."));
        QVERIFY(form->Outline().Selected() == Root(*form));
        QVERIFY(form->State().CurrentItem() == nullptr);
        QCOMPARE(form->State().CurrentPath(), std::string());
        QVERIFY(form->DummyGroupBox->isVisible());
        QVERIFY(!form->GroupBox3->isVisible());
        QCOMPARE(form->l_dummy->text(), QString("Item is a root menu or separator"));
        QVERIFY(form->State().TemplateItem() == templateItem);
        QCOMPARE(Entries(folder->path()), QStringList{"shop.pum"});
    }

    // -----------------------------------------------------------------------------------------
    // Save project and Load project

    void saveProjectWritesBothFilesOverOldOnes_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace") << true;
        QTest::newRow("keep") << false;
    }
    void saveProjectWritesBothFilesOverOldOnes()
    {
        QFETCH(bool, replace);
        BuildDesign();
        form->cb_Align->setCurrentIndex(1); // "Center"
        form->cb_AlignChange();
        WriteBytes(Path("shop.mp"), "old project");
        WriteBytes(Path("shop.pum"), "old menu");
        const QByteArray menu = MenuBytes(form->State().DesignMenu());
        const QByteArray project = ProjectBytes(&form->Outline());

        const QString title = "Vantrel - New project*";
        FileDialogAnswer answer(Path("shop.mp"), replace);
        form->N2->trigger();
        QVERIFY(answer.Answered());
        QVERIFY(answer.ReplaceAsked);
        QCOMPARE(answer.Refused, !replace);
        if (!replace) {
            QCOMPARE(form->windowTitle(), title);
            QCOMPARE(ReadBytes(Path("shop.pum")), QByteArray("old menu"));
            QCOMPARE(ReadBytes(Path("shop.mp")), QByteArray("old project"));
            return;
        }

        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
        QCOMPARE(ReadBytes(Path("shop.pum")), menu);
        QCOMPARE(ReadBytes(Path("shop.mp")), project);
        QCOMPARE(Entries(folder->path()), (QStringList{"shop.mp", "shop.pum"}));
        // Nothing else changes.
        QCOMPARE(form->State().DesignMenu()->Alignment(), paCenter);
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(Open(Recent),-,Exit),Edit)"));
    }

    void companionFileName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("menu");
        QTest::newRow("shop.mp") << "shop.mp" << "shop.mp" << "shop.pum";
        QTest::newRow("notes.txt") << "notes.txt" << "notes.txt" << "notes.tpum";
        QTest::newRow("two dots") << "archive.tar.mp" << "archive.tar.mp" << "archive.tar.pum";
        QTest::newRow("no extension typed") << "plain" << "plain.mp" << "plain.pum";
        QTest::newRow("short extension") << "menu.x" << "menu.x" << "menupum";
        QTest::newRow("non-ASCII end") << "caf\u00e9.\u00e9\u00e9" << "caf\u00e9.\u00e9\u00e9" << "caf\u00e9.pum";
    }
    void companionFileName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, project);
        QFETCH(QString, menu);
        BuildDesign();
        const std::string items = DumpMenu(form->State().DesignMenu()->Items());
        SaveProject(Path(typed));
        QCOMPARE(form->windowTitle(), "Vantrel - " + project);
        QStringList expected{project, menu};
        expected.sort();
        QCOMPARE(Entries(folder->path()), expected);

        // Load project finds the companion by the same rule.
        form->Newproject1->trigger();
        LoadProject(Path(project));
        QCOMPARE(form->windowTitle(), "Vantrel - " + project);
        QCOMPARE(DumpMenu(form->State().DesignMenu()->Items()), items);
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(Open(Recent),-,Exit),Edit)"));
    }

    void loadProjectRestoresTheDesign()
    {
        BuildDesign();
        form->cb_Align->setCurrentIndex(1); // "Center"
        form->cb_AlignChange();
        const std::string items = DumpMenu(form->State().DesignMenu()->Items());
        SaveProject(Path("shop.mp"));
        form->Newproject1->trigger();
        form->cb_Align->setCurrentIndex(0); // the box shows "Left"; nothing applied
        ClickNode(*form, Root(*form));
        TMenuItem* templateItem = form->State().TemplateItem();

        LoadProject(Path("shop.mp"));

        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
        QVERIFY(!form->MenuMode());
        QCOMPARE(DumpMenu(form->State().DesignMenu()->Items()), items);
        QCOMPARE(form->State().DesignMenu()->Alignment(), paCenter); // the stored alignment
        QCOMPARE(form->cb_Align->currentText(), QString("Center"));  // and the box shows it
        TTreeNode* root = Root(*form);
        QCOMPARE(Dump(root), std::string("Menu...(File(Open(Recent),-,Exit),Edit)"));
        QVERIFY(form->Outline().Selected() == root);
        // Expanded one level: the root's children show, the deeper levels stay collapsed.
        QVERIFY(root->Expanded());
        QVERIFY(form->TreeView1->isExpanded(form->TreeView1->Outline()->IndexOf(root)));
        TTreeNode* file = root->GetFirstChild();
        QVERIFY(!file->Expanded());
        QVERIFY(!form->TreeView1->isExpanded(form->TreeView1->Outline()->IndexOf(file)));
        QVERIFY(form->State().CurrentItem() == nullptr);
        QVERIFY(form->DummyGroupBox->isVisible());
        QVERIFY(!form->GroupBox3->isVisible());
        QCOMPARE(form->l_dummy->text(), QString("Item is a root menu or separator"));
        QVERIFY(form->State().TemplateItem() == templateItem);
        // The stored context-menu reference names this window's outline menu.
        QVERIFY(form->Outline().PopupMenu() == form->LV_MenuComponent());
        // The nodes are the designer's again: selecting one shows its item.
        ClickNode(*form, file);
        QVERIFY(form->GroupBox3->isVisible());
        QVERIFY(form->cb_Checked->isChecked());
        QCOMPARE(form->e_caption->text(), QString("File"));
    }

    // -----------------------------------------------------------------------------------------
    // Save menu and Load menu

    void loadMenuThenSaveMenuKeepsTheBytes()
    {
        BuildDesign();
        form->cb_Align->setCurrentIndex(1);
        form->cb_AlignChange();
        const std::string items = DumpMenu(form->State().DesignMenu()->Items());
        const QString title = "Vantrel - New project*"; // the project is not saved by Save menu
        SaveMenu(Path("first.pum"));
        QCOMPARE(form->windowTitle(), title); // Save menu changes neither title nor mode
        QVERIFY(!form->MenuMode());

        LoadMenu(Path("first.pum"));
        QCOMPARE(form->windowTitle(), QString("Vantrel - Custom menu"));
        QVERIFY(form->MenuMode());
        QVERIFY(!form->GroupBox2->isEnabled());
        QVERIFY(!form->GroupBox4->isEnabled());
        QVERIFY(form->DummyGroupBox->isVisible());
        QVERIFY(!form->GroupBox3->isVisible());
        QCOMPARE(form->l_dummy->text(), QString("Menu mode (edit is not allowed)"));
        QCOMPARE(Dump(Root(*form)), std::string("Unable to edit..."));
        QVERIFY(form->Outline().Selected() == Root(*form));
        QVERIFY(form->State().CurrentItem() == nullptr);
        QCOMPARE(DumpMenu(form->State().DesignMenu()->Items()), items);
        QCOMPARE(form->State().DesignMenu()->Alignment(), paCenter);
        QCOMPARE(form->cb_Align->currentText(), QString("Center"));

        SaveMenu(Path("second.pum"));
        QCOMPARE(ReadBytes(Path("second.pum")), ReadBytes(Path("first.pum")));
        QCOMPARE(form->windowTitle(), QString("Vantrel - Custom menu"));
        QVERIFY(form->MenuMode());
    }

    void loadMenuThenSaveProjectMakesItEditable()
    {
        BuildDesign();
        SaveMenu(Path("menu.pum"));
        LoadMenu(Path("menu.pum"));
        const QByteArray menu = ReadBytes(Path("menu.pum"));

        SaveProject(Path("shop.mp"));
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
        QVERIFY(!form->MenuMode());
        QVERIFY(form->GroupBox2->isEnabled());
        QVERIFY(form->GroupBox4->isEnabled());
        QCOMPARE(ReadBytes(Path("shop.pum")), menu);
        QCOMPARE(ReadBytes(Path("shop.mp")), ProjectBytes(&form->Outline()));
        QCOMPARE(Dump(Root(*form)), std::string("Unable to edit..."));
        // The outline takes edits again: Add puts an item below the node.
        ModalAnswer input(TypeAndPress("Extra"), false, "QInputDialog");
        form->NAdditem->trigger();
        QVERIFY(input.Answered());
        QCOMPARE(Dump(Root(*form)), std::string("Unable to edit...(Extra)"));
    }

    // -----------------------------------------------------------------------------------------
    // Failures: the error report, the state left, the previous files

    // A failed Save project changes neither file, nor the title, nor the mode, and the report
    // names the file that failed.
    void saveProjectFailingAtTheMenuFile()
    {
        BuildDesign();
        SaveMenu(Path("menu.pum"));
        LoadMenu(Path("menu.pum")); // Menu mode, to see that the mode stays
        WriteBytes(Path("shop.pum"), "previous menu");
        WriteBytes(Path("shop.mp"), "previous project");
        QString error;
        {
            FileSizeLimit limit(8);
            error = RunFailing(form->N2, Path("shop.mp"));
        }
        QCOMPARE(error, "Cannot write " + Path("shop.pum") + ": " + std::strerror(EFBIG) +
                            ". The file was left as it was.");
        QCOMPARE(form->windowTitle(), QString("Vantrel - Custom menu"));
        QVERIFY(form->MenuMode());
        QCOMPARE(ReadBytes(Path("shop.pum")), QByteArray("previous menu"));
        QCOMPARE(ReadBytes(Path("shop.mp")), QByteArray("previous project"));
        QCOMPARE(Entries(folder->path()), (QStringList{"menu.pum", "shop.mp", "shop.pum"}));
    }

    void saveProjectFailingAtTheProjectFile_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("file-size limit") << false;
        QTest::newRow("named pipe in its place") << true;
    }
    void saveProjectFailingAtTheProjectFile()
    {
        QFETCH(bool, pipe);
        BuildDesign();
        SaveProject(Path("old.mp"));
        ClickNode(*form, Root(*form)->GetFirstChild());
        form->cb_Default->click(); // the design differs from the files now
        const QString title = form->windowTitle();
        QCOMPARE(title, QString("Vantrel - old.mp*"));
        WriteBytes(Path("shop.pum"), "previous menu");
        if (pipe)
            QCOMPARE(mkfifo(QFile::encodeName(Path("shop.mp")).constData(), 0644), 0);
        else
            WriteBytes(Path("shop.mp"), "previous project");
        const QByteArray menu = MenuBytes(form->State().DesignMenu());
        // Room for the menu file, not for the project file.
        const qsizetype room = menu.size() + 10;
        QVERIFY(ProjectBytes(&form->Outline()).size() > room);
        QString error;
        {
            FileSizeLimit limit(static_cast<rlim_t>(pipe ? RLIM_INFINITY : room));
            error = RunFailing(form->N2, Path("shop.mp"));
        }
        if (pipe)
            QCOMPARE(error, "Cannot create file \"" + Path("shop.mp") + "\". It is a named pipe");
        else
            QCOMPARE(error, "Cannot write " + Path("shop.mp") + ": " + std::strerror(EFBIG) +
                                ". The file was left as it was.");
        QCOMPARE(form->windowTitle(), title);
        QVERIFY(!form->MenuMode());
        QCOMPARE(ReadBytes(Path("shop.pum")), QByteArray("previous menu"));
        if (!pipe)
            QCOMPARE(ReadBytes(Path("shop.mp")), QByteArray("previous project"));
        QCOMPARE(Entries(folder->path()), (QStringList{"old.mp", "old.pum", "shop.mp", "shop.pum"}));
    }

    void saveMenuFailing()
    {
        BuildDesign();
        const QByteArray previous = MenuBytes(form->State().DesignMenu());
        WriteBytes(Path("menu.pum"), previous);
        ClickNode(*form, Root(*form)->GetFirstChild());
        form->cb_Default->click(); // the design differs from the file now
        const QString title = form->windowTitle();
        {
            FileSizeLimit limit(10);
            RunFailing(form->Savemenu1, Path("menu.pum"));
        }
        QCOMPARE(ReadBytes(Path("menu.pum")), previous);
        QCOMPARE(Entries(folder->path()), QStringList{"menu.pum"});
        QCOMPARE(form->windowTitle(), title);
        QVERIFY(!form->MenuMode());
    }

    void loadProjectWithoutItsMenuFile()
    {
        BuildDesign();
        SaveProject(Path("shop.mp"));
        QVERIFY(QFile::remove(Path("shop.pum")));
        form->Newproject1->trigger();
        TTreeNode* other = AddNode(*form, Root(*form), "Other");
        ClickNode(*form, other);
        QVERIFY(form->State().CurrentItem() != nullptr);
        TPopupMenu* before = form->State().DesignMenu();

        const QString error = RunFailing(form->N3, Path("shop.mp"));
        QVERIFY2(error.contains("shop.pum"), qPrintable(error));

        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp*")); // nothing saved or loaded whole
        QVERIFY(!form->MenuMode());
        QVERIFY(form->State().DesignMenu() != before);
        QCOMPARE(form->State().DesignMenu()->Items()->Count(), 0);
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(Other)"));
        QVERIFY(form->State().CurrentItem() == nullptr);
    }

    void loadProjectFailingInTheProjectFile_data()
    {
        QTest::addColumn<bool>("insideNodeData");
        QTest::newRow("inside the node data") << true;
        QTest::newRow("before the node data") << false;
    }
    void loadProjectFailingInTheProjectFile()
    {
        QFETCH(bool, insideNodeData);
        BuildDesign();
        const std::string items = DumpMenu(form->State().DesignMenu()->Items());
        SaveProject(Path("shop.mp"));
        QByteArray project = ReadBytes(Path("shop.mp"));
        if (insideNodeData) {
            // The node data end 7 bytes early, inside the last node ("Edit"); the binary
            // value's length says so, so the value itself reads whole.
            const qsizetype tag = project.indexOf("Items.Data") + 10;
            QCOMPARE(project[tag], char(10));
            qint32 length = 0;
            std::memcpy(&length, project.constData() + tag + 1, 4);
            const qint32 shorter = length - 7;
            std::memcpy(project.data() + tag + 1, &shorter, 4);
            project.remove(tag + 5 + shorter, 7);
        } else {
            project = project.left(4); // the signature alone
        }
        WriteBytes(Path("shop.mp"), project);
        form->Newproject1->trigger();
        AddNode(*form, Root(*form), "Other");

        RunFailing(form->N3, Path("shop.mp"));

        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp*")); // nothing saved or loaded whole
        QCOMPARE(DumpMenu(form->State().DesignMenu()->Items()), items); // fully read
        const std::string outline = Dump(Root(*form));
        if (insideNodeData)
            QVERIFY2(outline.rfind("Menu...(File(Open(Recent),-,Exit)", 0) == 0, outline.c_str());
        else
            QCOMPARE(outline, std::string("Menu...(Other)")); // a fault before the node data keeps the nodes
        QVERIFY(form->State().CurrentItem() == nullptr);
    }

    void loadProjectWithoutNodes()
    {
        BuildDesign();
        const std::string items = DumpMenu(form->State().DesignMenu()->Items());
        // Delete the root through the Tree menu, then save: the project file has no node data.
        form->Outline().SetSelected(Root(*form));
        form->NDeleteitem->trigger();
        QCOMPARE(form->Outline().Items().Count(), 0);
        SaveProject(Path("empty.mp"));
        QVERIFY(!ReadBytes(Path("empty.mp")).contains("Items.Data"));
        form->Newproject1->trigger();
        AddNode(*form, Root(*form), "Other");

        const QString error = RunFailing(form->N3, Path("empty.mp"));
        QVERIFY2(error.contains("index"), qPrintable(error));

        QCOMPARE(form->windowTitle(), QString("Vantrel - empty.mp*")); // nothing saved or loaded whole
        QCOMPARE(form->Outline().Items().Count(), 0); // not the outline that was there
        QVERIFY(form->Outline().Selected() == nullptr);
        QCOMPARE(DumpMenu(form->State().DesignMenu()->Items()), items);
    }

    void loadMenuFailing_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("itemsLeft");
        QTest::newRow("missing file") << true << "";
        // Cut inside the second top-level item: the first stays, with its subtree.
        QTest::newRow("truncated file") << false << "File(Open(Recent),-,Exit)";
    }
    void loadMenuFailing()
    {
        QFETCH(bool, missing);
        QFETCH(QString, itemsLeft);
        BuildDesign();
        SaveMenu(Path("menu.pum"));
        const QByteArray bytes = ReadBytes(Path("menu.pum"));
        if (missing)
            QVERIFY(QFile::remove(Path("menu.pum")));
        else
            WriteBytes(Path("menu.pum"), bytes.left(bytes.size() - 4));
        const std::string outline = Dump(Root(*form));
        const QString title = form->windowTitle();
        ClickNode(*form, Root(*form)->GetFirstChild());
        QVERIFY(form->State().CurrentItem() != nullptr);

        const QString error = RunFailing(form->Loadmenu1, Path("menu.pum"));
        if (missing)
            QVERIFY2(error.contains("menu.pum"), qPrintable(error));

        QCOMPARE(form->windowTitle(), title);
        QVERIFY(!form->MenuMode());
        QVERIFY(form->GroupBox2->isEnabled());
        QCOMPARE(Dump(Root(*form)), outline);
        std::string left;
        for (const TMenuItem* item : form->State().DesignMenu()->Items()->Children()) {
            if (!left.empty())
                left += ',';
            left += item->Caption();
            if (item->Count() > 0) {
                left += '(';
                left += Captions(item);
                left += ')';
            }
        }
        QCOMPARE(QString::fromStdString(left), itemsLeft);
        QVERIFY(form->State().CurrentItem() == nullptr);
    }

    // Refused at once: opening a named pipe for reading must not wait for a writer.
    void loadMenuOfANamedPipe()
    {
        QCOMPARE(mkfifo(QFile::encodeName(Path("pipe.pum")).constData(), 0644), 0);
        const QString title = form->windowTitle();
        const QString error = RunFailing(form->Loadmenu1, Path("pipe.pum"));
        QCOMPARE(error, "Cannot open file \"" + Path("pipe.pum") + "\". It is a named pipe");
        QCOMPARE(form->windowTitle(), title);
        QVERIFY(!form->MenuMode());
    }

private:
    QString Path(const QString& name) const { return folder->filePath(name); }

    // Menu...(File(Open(Recent),-,Exit),Edit) with properties on several items.
    void BuildDesign()
    {
        TTreeNode* root = Root(*form);
        TTreeNode* file = AddNode(*form, root, "File");
        TTreeNode* open = AddNode(*form, file, "Open");
        AddNode(*form, open, "Recent");
        AddNode(*form, file, "-");
        AddNode(*form, file, "Exit");
        AddNode(*form, root, "Edit");
        TMenuItem* fileItem = ItemOf(*form, file);
        fileItem->SetChecked(true);
        TBitmap bitmap;
        bitmap.Width = 2;
        bitmap.Height = 1;
        bitmap.BitsPerPixel = 24;
        bitmap.Pixels = {0x00FF0000u, 0x000000FFu};
        fileItem->SetBitmap(bitmap);
        TMenuItem* openItem = ItemOf(*form, open);
        openItem->SetRadioItem(true);
        openItem->SetGroupIndex(3);
        openItem->SetBreak(mbBarBreak);
        form->State().FindNode("File=>Exit", false)->SetEnabled(false);
        form->State().FindNode("Edit", false)->SetVisible(false);
        QCOMPARE(DumpMenu(form->State().DesignMenu()->Items()),
                 std::string("File[checked,bitmap 2x1](Open[radio,group 3,barbreak](Recent),-[group 3],"
                             "Exit[disabled,group 3]),Edit[hidden]"));
    }

    static std::string Captions(const TMenuItem* parent)
    {
        std::string out;
        for (const TMenuItem* item : parent->Children()) {
            if (!out.empty())
                out += ',';
            out += item->Caption();
            if (item->Count() > 0) {
                out += '(';
                out += Captions(item);
                out += ')';
            }
        }
        return out;
    }

    // The loads here discard the unsaved design when asked.
    void RunWithFile(QAction* action, const QString& fileName)
    {
        const auto discard = AnswerSaveQuestion(QMessageBox::Discard);
        FileDialogAnswer answer(fileName);
        action->trigger();
        QVERIFY(answer.Answered());
        QVERIFY(!answer.Refused);
    }
    void SaveProject(const QString& fileName) { RunWithFile(form->N2, fileName); }
    void LoadProject(const QString& fileName) { RunWithFile(form->N3, fileName); }
    void SaveMenu(const QString& fileName) { RunWithFile(form->Savemenu1, fileName); }
    void LoadMenu(const QString& fileName) { RunWithFile(form->Loadmenu1, fileName); }

    // Runs a command that fails after its dialog: the default error report shows a message box,
    // whose text is returned.
    QString RunFailing(QAction* action, const QString& fileName)
    {
        const auto discard = AnswerSaveQuestion(QMessageBox::Discard);
        FileDialogAnswer answer(fileName);
        ModalAnswer report(PressOk, false, "QMessageBox", IsReport);
        action->trigger();
        [&] {
            QVERIFY(answer.Answered());
            QVERIFY(!answer.Refused);
            QVERIFY2(report.Answered(), "no error was reported");
            QVERIFY(!report.Text().isEmpty());
        }();
        return report.Text();
    }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TMainForm> form;
};

QTEST_MAIN(FileCommandsTest)
#include "FileCommands_test.moc"
