// The File menu's commands: New project, Save project, Load project, Save menu and Load menu,
// through the real file dialogs; the companion menu file's name; the window's title and mode
// afterwards; every failure (what the error report shows and the state left behind); and the
// safe save, which keeps the previous file whole when a write fails and saves a project's two
// files as one. The tests run as root, whom folder permissions do not stop, so writes are made
// to fail by a file-size limit or by a named pipe in a file's place. Windows has neither: there
// a read-only file, which the save refuses, and a device's name stand in for them.
#include "DesignerTestSupport.h"
#include "FileDialogAnswer.h"
#include "SystemReason.h"
#include "WindowState.h"
#include "model/OutlineFixture.h"
#ifndef Q_OS_WIN
#include "support/FileSizeLimit.h"
#endif

#include "designer/TDesignFiles.h"
#include "designer/TDesignerSettings.h"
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
#include <QFileSystemModel>
#include <QListView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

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

// Takes away every write permission: on Windows the save refuses such a file; on POSIX root
// would write it all the same.
void MakeReadOnly(const QString& path)
{
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther));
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
        QCOMPARE(answer.Seen.Filters, TDesignFiles::DialogFilters(filter));
        QCOMPARE(answer.Seen.Filters.size(), 1);
        QCOMPARE(answer.Seen.FilterShown, shown); // the description once, not "... (*.mp) (*.mp)"
        QCOMPARE(answer.Seen.FileName, QString());
        QCOMPARE(answer.Seen.Suffix, suffix);
        // The folder last used (here: gone with an earlier test's, so the first-time folder),
        // not the leftover one and never the program's.
        QCOMPARE(answer.Seen.Folder, QDir(TDesignerSettings::StartFolder(TDesignerSettings::TFolderKind::Designs)).absolutePath());
        QVERIFY(answer.Seen.Folder != QDir(folder->path()).absolutePath());
        QVERIFY(answer.Seen.Folder != QDir(QCoreApplication::applicationDirPath()).absolutePath());
        QCOMPARE(answer.Seen.Accept, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (save)
            QVERIFY(!answer.Seen.ConfirmOverwrite); // the command asks itself, once for all files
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

    // The open dialog is kept between commands: the file chosen in its list last time is not
    // chosen again beside a name typed while the name field has no focus.
    void reopenedDialogChoosesTheTypedName()
    {
        BuildDesign();
        SaveMenu(Path("shop.pum"));
        form->State().DesignMenu()->Items()->Items(0)->SetCaption("Other");
        const QByteArray other = MenuBytes(form->State().DesignMenu());
        WriteBytes(Path("other.pum"), other);
        const auto discard = AnswerSaveQuestion(QMessageBox::Discard);
        ModalAnswer pick(
            [&](QWidget* w) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                WaitUntilListed(dialog);
                if (QTest::currentTestFailed())
                    return;
                // The dialog selects in its list the file whose name is typed.
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(Path("shop.pum"));
                QVERIFY(!dialog->findChild<QListView*>("listView")->selectionModel()->selectedRows().isEmpty());
                QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
            },
            false, "QFileDialog");
        form->Loadmenu1->trigger();
        QVERIFY(pick.Answered());
        QVERIFY(MenuBytes(form->State().DesignMenu()) != other);

        FileDialogAnswer answer(Path("other.pum"));
        form->Loadmenu1->trigger();
        QVERIFY(answer.Answered());
        QCOMPARE(answer.Seen.Selected, QStringList());
        QCOMPARE(MenuBytes(form->State().DesignMenu()), other);
    }

    void completionListClosesWithItsDialog()
    {
        BuildDesign();
        SaveMenu(Path("menu.pum"));
        // The full path typed into the name field, as the user does, then Return. First the
        // dialog's folder model lists the folder, so that the completion list has something to
        // show, and the dialog has the keyboard, as after a click into it (a field without the
        // focus takes the name of the file selected in the list instead); on a loaded machine
        // either can take long.
        bool popupShown = false;
        const auto discard = AnswerSaveQuestion(QMessageBox::Discard);
        ModalAnswer type(
            [&](QWidget* w) {
                auto* edit = w->findChild<QLineEdit*>("fileNameEdit");
                QVERIFY(edit);
                WaitUntilListed(w);
                if (QTest::currentTestFailed())
                    return;
                w->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(w, 60000));
                edit->setFocus();
                QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), 60000);
                QTest::keyClicks(edit, Path("menu.pu"));
                QTRY_VERIFY_WITH_TIMEOUT(edit->completer() && edit->completer()->popup()->isVisible(), 60000);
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

    // Save project asks once, after its dialog, naming every file it would replace; Save menu
    // asks the same for its one file. Cancel ends the command with nothing changed.
    void saveAsksOnceBeforeReplacing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("question"); // empty: none asked
        const QString one = "%1 already exists. Replace it?";
        for (const bool replace : {true, false}) {
            const char* answer = replace ? ", Replace" : ", Cancel";
            QTest::addRow("project, only the menu file%s", answer)
                << "N2" << QStringList{"shop.pum"} << replace << one.arg("shop.pum");
            QTest::addRow("project, only the project file%s", answer)
                << "N2" << QStringList{"shop.mp"} << replace << one.arg("shop.mp");
            QTest::addRow("project, both files%s", answer)
                << "N2" << QStringList{"shop.mp", "shop.pum"} << replace
                << "shop.mp and shop.pum already exist. Replace them?";
            QTest::addRow("menu%s", answer) << "Savemenu1" << QStringList{"shop.pum"} << replace << one.arg("shop.pum");
        }
        QTest::newRow("project, no file") << "N2" << QStringList{} << false << "";
        QTest::newRow("menu, no file") << "Savemenu1" << QStringList{} << false << "";
    }
    void saveAsksOnceBeforeReplacing()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, existing);
        QFETCH(bool, replace);
        QFETCH(QString, question);
        const bool project = command == "N2";
        BuildDesign();
        form->cb_Align->setCurrentIndex(1); // "Center"
        form->cb_AlignChange();
        for (const QString& name : existing)
            WriteBytes(Path(name), "old " + name.toLatin1());
        const QByteArray menu = MenuBytes(form->State().DesignMenu());
        const QByteArray outline = ProjectBytes(&form->Outline());
        const QString title = "Vantrel - New project*";
        const QStringList recent = form->RecentFiles();

        FileDialogAnswer answer(Path(project ? "shop.mp" : "shop.pum"), replace);
        form->findChild<QAction*>(command)->trigger();
        QVERIFY(answer.Answered());
        QVERIFY(!answer.Seen.ConfirmOverwrite); // the dialog's own question is off
        QVERIFY(!answer.Refused);
        QCOMPARE(answer.ReplaceAsked, !question.isEmpty());
        QCOMPARE(answer.ReplaceQuestion, question);
        if (answer.ReplaceAsked) {
            answer.ReplaceButtons.sort();
            QCOMPARE(answer.ReplaceButtons, (QStringList{"&Replace", "Cancel"}));
        }

        const bool saved = replace || question.isEmpty();
        if (!saved) {
            for (const QString& name : existing)
                QCOMPARE(ReadBytes(Path(name)), "old " + name.toLatin1());
            QCOMPARE(Entries(folder->path()), existing);
            QCOMPARE(form->windowTitle(), title);
            QCOMPARE(form->RecentFiles(), recent);
            return;
        }
        QCOMPARE(ReadBytes(Path("shop.pum")), menu);
        if (project) {
            QCOMPARE(ReadBytes(Path("shop.mp")), outline);
            QCOMPARE(Entries(folder->path()), (QStringList{"shop.mp", "shop.pum"}));
            QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
        } else {
            QCOMPARE(Entries(folder->path()), QStringList{"shop.pum"});
            QCOMPARE(form->windowTitle(), title); // Save menu saves no project
        }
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
        // Beyond any one code page: Windows' ANSI file functions could not name it.
        QTest::newRow("Cyrillic and CJK") << "\u043c\u0435\u043d\u044e \u65e5\u672c.mp"
                                          << "\u043c\u0435\u043d\u044e \u65e5\u672c.mp"
                                          << "\u043c\u0435\u043d\u044e \u65e5\u672c.pum";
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
#ifdef Q_OS_WIN
        MakeReadOnly(Path("shop.pum"));
        error = RunFailing(form->N2, Path("shop.mp"));
        QCOMPARE(error, "Cannot create file \"" + Path("shop.pum") + "\". " + AccessDeniedReason());
#else
        {
            FileSizeLimit limit(8);
            error = RunFailing(form->N2, Path("shop.mp"));
        }
        QCOMPARE(error, "Cannot write " + Path("shop.pum") + ": " + std::strerror(EFBIG) +
                            ". The file was left as it was.");
#endif
        QCOMPARE(form->windowTitle(), QString("Vantrel - Custom menu"));
        QVERIFY(form->MenuMode());
        QCOMPARE(ReadBytes(Path("shop.pum")), QByteArray("previous menu"));
        QCOMPARE(ReadBytes(Path("shop.mp")), QByteArray("previous project"));
        QCOMPARE(Entries(folder->path()), (QStringList{"menu.pum", "shop.mp", "shop.pum"}));
    }

    void saveProjectFailingAtTheProjectFile_data()
    {
        QTest::addColumn<QString>("how");
#ifdef Q_OS_WIN
        QTest::newRow("read-only project file") << "read-only";
#else
        QTest::newRow("file-size limit") << "limit";
        QTest::newRow("named pipe in its place") << "pipe";
#endif
    }
    void saveProjectFailingAtTheProjectFile()
    {
        QFETCH(QString, how);
        const bool pipe = how == "pipe";
        BuildDesign();
        SaveProject(Path("old.mp"));
        ClickNode(*form, Root(*form)->GetFirstChild());
        form->cb_Default->click(); // the design differs from the files now
        const QString title = form->windowTitle();
        QCOMPARE(title, QString("Vantrel - old.mp*"));
        WriteBytes(Path("shop.pum"), "previous menu");
#ifndef Q_OS_WIN
        if (pipe)
            QCOMPARE(mkfifo(QFile::encodeName(Path("shop.mp")).constData(), 0644), 0);
        else
#endif
            WriteBytes(Path("shop.mp"), "previous project");
        if (how == "read-only")
            MakeReadOnly(Path("shop.mp"));
        const QByteArray menu = MenuBytes(form->State().DesignMenu());
        // Room for the menu file, not for the project file.
        const qsizetype room = menu.size() + 10;
        QVERIFY(ProjectBytes(&form->Outline()).size() > room);
        QString error;
        {
#ifndef Q_OS_WIN
            FileSizeLimit limit(static_cast<rlim_t>(how == "limit" ? room : RLIM_INFINITY));
#endif
            error = RunFailing(form->N2, Path("shop.mp"));
        }
        if (pipe)
            QCOMPARE(error, "Cannot create file \"" + Path("shop.mp") + "\". It is a named pipe");
        else if (how == "read-only")
            QCOMPARE(error, "Cannot create file \"" + Path("shop.mp") + "\". " + AccessDeniedReason());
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
#ifdef Q_OS_WIN
        MakeReadOnly(Path("menu.pum"));
        RunFailing(form->Savemenu1, Path("menu.pum"));
#else
        {
            FileSizeLimit limit(10);
            RunFailing(form->Savemenu1, Path("menu.pum"));
        }
#endif
        QCOMPARE(ReadBytes(Path("menu.pum")), previous);
        QCOMPARE(Entries(folder->path()), QStringList{"menu.pum"});
        QCOMPARE(form->windowTitle(), title);
        QVERIFY(!form->MenuMode());
    }

    // A load that fails changes nothing: the design, the outline, the selection, the alignment,
    // the title with its unsaved mark, the mode and the undo history stay as they were, and the
    // report names the file and the reason. A Save menu afterwards writes the design as before.
    void failedLoadChangesNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("menuMode"); // the window shows a loaded menu, not the project
        QTest::addColumn<QString>("damage"); // what is done to the copy other.mp/other.pum
        QTest::addColumn<QString>("message"); // %1: the folder; a message ending in ": " is a prefix
        const QString noFile = "Cannot open file \"%1/%2\". " + NoSuchFileReason();
        QTest::newRow("menu, missing") << "Loadmenu1" << false << "remove other.pum" << noFile.arg("%1", "other.pum");
        QTest::newRow("menu, cut short") << "Loadmenu1" << false << "cut other.pum" << "Cannot read %1/other.pum: ";
        QTest::newRow("menu, no component stream")
            << "Loadmenu1" << false << "garble other.pum"
            << "Cannot read %1/other.pum: Invalid stream format: the signature \"TPF0\" is missing";
        QTest::newRow("menu, named as the outline")
            << "Loadmenu1" << false << "rename menu"
            << "Cannot read %1/other.pum: A component named TreeView1 already exists";
        QTest::newRow("project, missing") << "N3" << false << "remove other.mp" << noFile.arg("%1", "other.mp");
        QTest::newRow("project, menu file missing") << "N3" << false << "remove other.pum" << noFile.arg("%1", "other.pum");
        QTest::newRow("project, menu file cut short") << "N3" << false << "cut other.pum" << "Cannot read %1/other.pum: ";
        QTest::newRow("project, signature alone")
            << "N3" << false << "signature other.mp" << "Cannot read %1/other.mp: ";
        QTest::newRow("project, cut inside the node data")
            << "N3" << false << "cut nodes" << "Cannot read %1/other.mp: ";
        QTest::newRow("project, outline named as the context menu")
            << "N3" << false << "rename outline" << "Cannot read %1/other.mp: A component named LV_Menu already exists";
        QTest::newRow("in Menu mode, menu cut short") << "Loadmenu1" << true << "cut other.pum" << "Cannot read %1/other.pum: ";
        QTest::newRow("in Menu mode, project's menu file missing")
            << "N3" << true << "remove other.pum" << noFile.arg("%1", "other.pum");
    }
    void failedLoadChangesNothing()
    {
        QFETCH(QString, command);
        QFETCH(bool, menuMode);
        QFETCH(QString, damage);
        QFETCH(QString, message);
        // A saved project, changed since: unsaved, with a step to undo and an item selected.
        // Or that project's menu file loaded (Menu mode).
        BuildDesign();
        form->cb_Align->setCurrentIndex(1); // "Center"
        form->cb_AlignChange();
        SaveProject(Path("shop.mp"));
        QVERIFY(QFile::copy(Path("shop.mp"), Path("other.mp")));
        QVERIFY(QFile::copy(Path("shop.pum"), Path("other.pum")));
        Damage(damage);
        if (menuMode) {
            LoadMenu(Path("shop.pum"));
        } else {
            ClickNode(*form, Root(*form)->GetFirstChild()->GetNextSibling()); // "Edit"
            form->cb_Checked->click();
        }
        const WindowState before = WindowState::Of(*form);
        QCOMPARE(before.Title, menuMode ? QString("Vantrel - Custom menu") : QString("Vantrel - shop.mp*"));
        QCOMPARE(before.MenuMode, menuMode);
        QCOMPARE(before.Panel, !menuMode);
        QCOMPARE(before.CanUndo, !menuMode);
        const QStringList files = Entries(folder->path());

        const QString error = RunFailing(form->findChild<QAction*>(command),
                                         Path(command == "N3" ? "other.mp" : "other.pum"));
        const QString expected = message.arg(folder->path());
        if (expected.endsWith(": "))
            QVERIFY2(error.startsWith(expected) && error.size() > expected.size(), qPrintable(error));
        else
            QCOMPARE(error, expected);

        CompareStates(WindowState::Of(*form), before);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Entries(folder->path()), files);
        // The design goes on as before: Save menu writes it, and Undo takes the change back.
        SaveMenu(Path("after.pum"));
        QCOMPARE(ReadBytes(Path("after.pum")), before.Menu);
        if (menuMode)
            return;
        form->NUndo->trigger();
        QVERIFY(!form->State().FindNode("Edit", false)->Checked());
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
    }

    // As measured once: a saved project, Load menu of a damaged file, then Save menu over the
    // project's menu file wrote an empty menu there.
    void loadMenuOfADamagedFileKeepsTheSavedMenu()
    {
        BuildDesign();
        SaveProject(Path("shop.mp"));
        const QByteArray saved = ReadBytes(Path("shop.pum"));
        WriteBytes(Path("damaged.pum"), saved.left(saved.size() / 2));
        const WindowState before = WindowState::Of(*form);
        QCOMPARE(before.Title, QString("Vantrel - shop.mp"));

        RunFailing(form->Loadmenu1, Path("damaged.pum"));
        CompareStates(WindowState::Of(*form), before);
        if (QTest::currentTestFailed())
            return;

        FileDialogAnswer answer(Path("shop.pum")); // and Replace
        form->Savemenu1->trigger();
        QVERIFY(answer.Answered());
        QVERIFY(answer.ReplaceAsked);
        QCOMPARE(ReadBytes(Path("shop.pum")), saved);
    }

    // A project file without nodes counts as read: the window switches to it with an empty
    // outline, then reports that it has no first node.
    void projectWithoutNodesIsRead()
    {
        BuildDesign();
        form->cb_Align->setCurrentIndex(0); // "Left"
        form->cb_AlignChange();
        const std::string items = DumpMenu(form->State().DesignMenu()->Items());
        // Delete the root through the Tree menu, then save: the project file has no node data.
        form->Outline().SetSelected(Root(*form));
        form->NDeleteitem->trigger();
        QCOMPARE(form->Outline().Items().Count(), 0);
        SaveProject(Path("empty.mp"));
        QVERIFY(!ReadBytes(Path("empty.mp")).contains("Items.Data"));
        form->Newproject1->trigger();
        ClickNode(*form, AddNode(*form, Root(*form), "Other"));
        form->cb_Checked->click();
        QVERIFY(form->History().CanUndo());
        QSettings().clear();

        const QString error = RunFailing(form->N3, Path("empty.mp"));
        QCOMPARE(error, QString("List index out of bounds (0)"));

        QCOMPARE(form->windowTitle(), QString("Vantrel - empty.mp")); // read, so saved as it is
        QVERIFY(!form->MenuMode());
        QCOMPARE(form->Outline().Items().Count(), 0); // not the outline that was there
        QVERIFY(form->Outline().Selected() == nullptr);
        QVERIFY(form->State().CurrentItem() == nullptr);
        QVERIFY(form->DummyGroupBox->isVisible());
        QCOMPARE(DumpMenu(form->State().DesignMenu()->Items()), items);
        QCOMPARE(form->State().DesignMenu()->Alignment(), paRight);
        QCOMPARE(form->cb_Align->currentText(), QString("Left"));
        QVERIFY(!form->History().CanUndo());
        QVERIFY(!form->NUndo->isEnabled());
        QCOMPARE(form->RecentFiles(), QStringList{QFileInfo(Path("empty.mp")).canonicalFilePath()});
    }

    // Refused at once: opening a named pipe for reading must not wait for a writer. Windows keeps
    // its named pipes out of the folders; there a device's name, which means the device in every
    // folder, is refused the same way.
    void loadMenuOfANamedPipeOrDevice()
    {
#ifdef Q_OS_WIN
        const QString name = Path("nul.pum");
        const QString what = "It is a device";
#else
        const QString name = Path("pipe.pum");
        const QString what = "It is a named pipe";
        QCOMPARE(mkfifo(QFile::encodeName(name).constData(), 0644), 0);
#endif
        const QString title = form->windowTitle();
        const QString error = RunFailing(form->Loadmenu1, name);
        QCOMPARE(error, "Cannot open file \"" + name + "\". " + what);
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

    // Spoils the copy other.mp/other.pum of a saved project in one way.
    void Damage(const QString& how)
    {
        const QByteArray menu = ReadBytes(Path("other.pum"));
        QByteArray project = ReadBytes(Path("other.mp"));
        if (how.startsWith("remove "))
            QVERIFY(QFile::remove(Path(how.mid(7))));
        else if (how == "cut other.pum") // inside the second top-level item
            WriteBytes(Path("other.pum"), menu.left(menu.size() - 4));
        else if (how == "garble other.pum")
            WriteBytes(Path("other.pum"), "this is no menu");
        else if (how == "signature other.mp")
            WriteBytes(Path("other.mp"), project.left(4));
        else if (how == "cut nodes") {
            // The node data end 7 bytes early, inside the last node ("Edit"); the binary
            // value's length says so, so the value itself reads whole.
            const qsizetype tag = project.indexOf("Items.Data") + 10;
            QCOMPARE(project[tag], char(10));
            qint32 length = 0;
            std::memcpy(&length, project.constData() + tag + 1, 4);
            const qint32 shorter = length - 7;
            std::memcpy(project.data() + tag + 1, &shorter, 4);
            project.remove(tag + 5 + shorter, 7);
            WriteBytes(Path("other.mp"), project);
        } else if (how == "rename menu") {
            TPopupMenu named;
            named.SetName("TreeView1");
            WriteBytes(Path("other.pum"), MenuBytes(&named));
        } else if (how == "rename outline") {
            TTreeView named;
            named.SetName("LV_Menu");
            named.Items().AddChild(nullptr, "Menu...");
            WriteBytes(Path("other.mp"), ProjectBytes(&named));
        } else {
            QFAIL(qPrintable("unknown damage " + how));
        }
    }

    // The loads here discard the unsaved design when asked.
    // Waits until a file dialog's folder model has listed the folder.
    void WaitUntilListed(QWidget* dialog)
    {
        auto* model = dialog->findChild<QFileSystemModel*>();
        QVERIFY(model);
        bool listed = false;
        const QObject listening; // disconnects when the wait is over
        QObject::connect(model, &QFileSystemModel::directoryLoaded, &listening, [&](const QString& loaded) {
            listed = listed || QDir(loaded) == QDir(folder->path());
        });
        const QModelIndex index = model->index(folder->path());
        if (model->canFetchMore(index))
            model->fetchMore(index);
        QTRY_VERIFY_WITH_TIMEOUT(listed || model->rowCount(index) > 0, 60000);
    }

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
