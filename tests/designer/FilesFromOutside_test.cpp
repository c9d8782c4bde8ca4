// Files that come from outside the File menu's dialogs: a project or menu named on the command
// line, File > "Recent files" (the list, its order, its cap, one entry per file, a file that has
// gone), a file dropped from a file manager, and the folder in which the file dialogs start.
// The settings live in a temporary folder of this run (DesignerTestSupport.h); each test starts
// with none and with a home folder of its own.
#include "DesignerTestSupport.h"
#include "FileDialogAnswer.h"
#include "WindowState.h"

#include "designer/TRecentFiles.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using namespace DesignerTest;

namespace {

const QString kData = QStringLiteral(VANTREL_TEST_DATA "/files/");

// Records and closes the next default error report.
std::unique_ptr<ModalAnswer> AnswerReport()
{
    return std::make_unique<ModalAnswer>(PressOk, false, "QMessageBox", IsReport);
}

QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

bool UnderWine()
{
#ifdef Q_OS_WIN
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// Makes link a symbolic link to target (the caller checks that it is one); returns why none can
// be made here, or an empty text. On Windows QFile::link makes a shortcut, a .lnk file of its own.
QString MakeSymbolicLink(const QString& target, const QString& link)
{
#ifdef Q_OS_WIN
    if (UnderWine())
        return "Wine's CreateSymbolicLinkW reports success and makes no link";
    const std::wstring from = QDir::toNativeSeparators(link).toStdWString();
    const std::wstring to = QDir::toNativeSeparators(target).toStdWString();
    if (!CreateSymbolicLinkW(from.c_str(), to.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)
        && GetLastError() == ERROR_PRIVILEGE_NOT_HELD)
        return "this user may not make symbolic links (Windows lets administrators, and everyone in developer mode)";
#else
    QFile::link(target, link);
#endif
    return {};
}

} // namespace

class FilesFromOutsideTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The documents folder is then $HOME/Documents, whatever the user's folders say.
        QStandardPaths::setTestModeEnabled(true);
        savedHome = qgetenv("HOME");
    }
    void cleanupTestCase() { qputenv("HOME", savedHome); }

    void init()
    {
        QSettings().clear();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        qputenv("HOME", QFile::encodeName(home->path()));
        // A saved design: shop.mp and shop.pum.
        QVERIFY(QFile::copy(kData + "example.mp", Path("shop.mp")));
        QVERIFY(QFile::copy(kData + "example.pum", Path("shop.pum")));
        form = std::make_unique<TMainForm>();
        QVERIFY(ShowActive(*form));
    }
    void cleanup()
    {
        form.reset();
        folder.reset();
        home.reset();
    }

    // -----------------------------------------------------------------------------------------
    // The list itself

    void recentList_data()
    {
        // Each step adds a file, or with a leading "-" removes it; names are in one folder.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("most recent first") << QStringList{"a.mp", "b.pum", "c.mp"} << QStringList{"c.mp", "b.pum", "a.mp"};
        QTest::newRow("a repeat moves to the top") << QStringList{"a.mp", "b.pum", "c.mp", "a.mp"}
                                                   << QStringList{"a.mp", "c.mp", "b.pum"};
        QTest::newRow("same file, other spelling") << QStringList{"a.mp", "sub/../a.mp", "./b.mp", "b.mp"}
                                                   << QStringList{"b.mp", "a.mp"};
        QTest::newRow("a project and its menu are two files") << QStringList{"a.mp", "a.pum"}
                                                              << QStringList{"a.pum", "a.mp"};
#ifdef Q_OS_WIN
        // Letter case does not tell Windows' file names apart: one file, under the spelling used last.
        QTest::newRow("same file, other letter case") << QStringList{"a.mp", "b.mp", "A.MP", "-B.mp"}
                                                      << QStringList{"A.MP"};
#endif
        QTest::newRow("eight at most, the oldest drops out")
            << QStringList{"1.mp", "2.mp", "3.mp", "4.mp", "5.mp", "6.mp", "7.mp", "8.mp", "9.mp", "10.pum"}
            << QStringList{"10.pum", "9.mp", "8.mp", "7.mp", "6.mp", "5.mp", "4.mp", "3.mp"};
        QTest::newRow("removed") << QStringList{"a.mp", "b.mp", "c.mp", "-b.mp"} << QStringList{"c.mp", "a.mp"};
        QTest::newRow("removing what is not listed") << QStringList{"a.mp", "-z.mp", "-"} << QStringList{"a.mp"};
        QTest::newRow("removed, then added again") << QStringList{"a.mp", "b.mp", "-a.mp", "a.mp"}
                                                   << QStringList{"a.mp", "b.mp"};
    }
    void recentList()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        const QDir dir(folder->path());
        QVERIFY(dir.mkdir("sub"));
        TRecentFiles recent;
        for (const QString& step : steps) {
            if (step.startsWith('-'))
                recent.Remove(step.size() > 1 ? dir.filePath(step.mid(1)) : QString());
            else
                recent.Add(dir.filePath(step));
        }
        QStringList names;
        for (const QString& file : recent.Files()) {
            QCOMPARE(QFileInfo(file).absolutePath(), Canonical(dir.path())); // listed by full name
            names << QFileInfo(file).fileName();
        }
        QCOMPARE(names, expected);
        // Kept in the settings as shown.
        QSettings settings;
        recent.Store(settings);
        QCOMPARE(TRecentFiles::Load(settings).Files(), recent.Files());
    }

    void recentListComparesWhatNamesLeadTo()
    {
        // A link and the file it leads to are one entry, under the file's name.
        if (const QString why = MakeSymbolicLink(Path("shop.mp"), Path("link.mp")); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(QFileInfo(Path("link.mp")).isSymbolicLink());
        TRecentFiles recent;
        recent.Add(Path("shop.pum"));
        recent.Add(Path("shop.mp"));
        recent.Add(Path("link.mp"));
        QCOMPARE(recent.Files(), QStringList({Canonical(Path("shop.mp")), Canonical(Path("shop.pum"))}));
        QVERIFY(recent.Remove(Path("link.mp")));
        QCOMPARE(recent.Files(), QStringList{Canonical(Path("shop.pum"))});

        // A stored list is taken as it is, less empty names, repeats and what lies past the cap
        // (another program may have written it).
        QStringList stored{"", Path("shop.pum"), Path("link.mp"), Path("shop.mp")};
        for (int i = 0; i < 10; ++i)
            stored << Path(QString("n%1.mp").arg(i));
        const TRecentFiles loaded(stored);
        QCOMPARE(loaded.Files().size(), TRecentFiles::MaxFiles);
        QCOMPARE(loaded.Files().mid(0, 3),
                 QStringList({Canonical(Path("shop.pum")), Canonical(Path("shop.mp")), Path("n0.mp")}));
        QCOMPARE(loaded.Files().back(), Path("n5.mp"));
    }

    // -----------------------------------------------------------------------------------------
    // The list in the File menu

    void fileMenuPlacesRecentFilesBeforeExit()
    {
        QStringList names;
        for (QAction* action : form->NFile->actions())
            names << (action->menu() ? action->menu()->objectName() : action->objectName());
        QCOMPARE(names, QStringList({"Newproject1", "N2", "N3", "N5", "Savemenu1", "Loadmenu1", "N4", "NRecentfiles",
                                     "N6", "Exit1"}));
        QCOMPARE(QString(form->NRecentfiles->title()).remove('&'), QString("Recent files"));
        QVERIFY(form->N6->isSeparator());
        // Nothing opened or saved yet: the submenu has no entries and cannot be opened.
        QVERIFY(form->NRecentfiles->actions().isEmpty());
        QVERIFY(!form->NRecentfiles->menuAction()->isEnabled());
    }

    void opensAndSavesOfBothKindsAreListed()
    {
        AddNode(*form, Root(*form), "File");
        Run(form->N2, Path("mine.mp")); // Save project
        QCOMPARE(form->windowTitle(), QString("Vantrel - mine.mp"));
        QCOMPARE(form->RecentFiles(), Files({"mine.mp"}));
        QVERIFY(form->NRecentfiles->menuAction()->isEnabled());
        Run(form->Savemenu1, Path("tray.pum"));
        QCOMPARE(form->RecentFiles(), Files({"tray.pum", "mine.mp"}));
        Run(form->N3, Path("shop.mp")); // Load project
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
        QCOMPARE(form->RecentFiles(), Files({"shop.mp", "tray.pum", "mine.mp"}));
        Run(form->Loadmenu1, Path("tray.pum"));
        QVERIFY(form->MenuMode());
        QCOMPARE(form->RecentFiles(), Files({"tray.pum", "shop.mp", "mine.mp"}));
        // Opened from the list itself, a file moves to the top again.
        Entry(Path("mine.mp"))->trigger();
        QCOMPARE(form->windowTitle(), QString("Vantrel - mine.mp"));
        QCOMPARE(form->RecentFiles(), Files({"mine.mp", "tray.pum", "shop.mp"}));

        // The menu shows the list in its order, numbered; the list outlives the window.
        form = std::make_unique<TMainForm>();
        const QList<QAction*> entries = form->NRecentfiles->actions();
        QCOMPARE(entries.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(entries[i]->data().toString(), form->RecentFiles()[i]);
            QVERIFY2(entries[i]->text().startsWith(QString("&%1 ").arg(i + 1)), qPrintable(entries[i]->text()));
            QVERIFY(entries[i]->text().endsWith(QFileInfo(form->RecentFiles()[i]).fileName()));
        }
    }

    void failedOpensAndSavesAreNotListed()
    {
        const auto report = AnswerReport();
        form->OpenArguments({Path("gone.pum")});
        QVERIFY(report->Answered());
        // Where the project file would go, a named pipe (on Windows, which keeps its named pipes out
        // of the folders, a read-only file): the save refuses it.
#ifdef Q_OS_WIN
        WriteBytes(Path("refused.mp"), "read-only");
        QVERIFY(QFile::setPermissions(Path("refused.mp"), QFile::ReadOwner | QFile::ReadUser));
#else
        QCOMPARE(::mkfifo(QFile::encodeName(Path("refused.mp")).constData(), 0600), 0);
#endif
        const auto report2 = AnswerReport();
        Run(form->N2, Path("refused.mp"));
        QVERIFY(report2->Answered());
        QCOMPARE(form->RecentFiles(), QStringList{});
        QVERIFY(!form->NRecentfiles->menuAction()->isEnabled());
    }

    void recentEntryAsksAboutUnsavedChangesFirst()
    {
        Seed({Path("shop.mp")});
        Unsave();
        const std::string outline = Dump(Root(*form));
        {
            const auto cancel = AnswerSaveQuestion(QMessageBox::Cancel);
            Entry(Path("shop.mp"))->trigger();
            QVERIFY(cancel->Answered());
        }
        QCOMPARE(Dump(Root(*form)), outline);
        QCOMPARE(form->windowTitle(), QString("Vantrel - New project*"));
        {
            const auto discard = AnswerSaveQuestion(QMessageBox::Discard);
            Entry(Path("shop.mp"))->trigger();
            QVERIFY(discard->Answered());
        }
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
        QCOMPARE(Dump(Root(*form)), Reference("shop.mp"));
    }

    // A file that cannot be read changes nothing, however it comes; here from the list.
    void damagedRecentEntryChangesNothing()
    {
        QVERIFY(QFile::copy(kData + "example.mp", Path("broken.mp")));
        WriteBytes(Path("broken.pum"), "TPF0");
        Seed({Path("broken.mp")});
        Unsave();
        const WindowState before = WindowState::Of(*form);
        QVERIFY(before.CanUndo);

        const auto discard = AnswerSaveQuestion(QMessageBox::Discard);
        const auto report = AnswerReport();
        Entry(Path("broken.mp"))->trigger();
        QVERIFY(discard->Answered()); // asked first
        QVERIFY(report->Answered());
        QVERIFY2(report->Text().startsWith("Cannot read " + Path("broken.pum") + ": "), qPrintable(report->Text()));
        CompareStates(WindowState::Of(*form), before);
    }

    void missingRecentEntryOffersItsRemoval()
    {
        Seed({Path("gone.mp"), Path("shop.mp")});
        Unsave();
        const std::string outline = Dump(Root(*form));
        // Asked nothing about the unsaved design: nothing would be opened.
        const auto question = AnswerSaveQuestion(QMessageBox::Cancel);
        for (const bool remove : {false, true}) {
            ModalAnswer offer(Press(remove ? QMessageBox::Yes : QMessageBox::No), false, "QMessageBox",
                              [](QWidget* w) { return w->objectName() == "RemoveRecentBox"; });
            Entry(Path("gone.mp"))->trigger();
            QVERIFY(offer.Answered());
            QVERIFY2(offer.Text().contains(QDir::toNativeSeparators(Path("gone.mp"))), qPrintable(offer.Text()));
            QCOMPARE(form->RecentFiles(), remove ? Files({"shop.mp"}) : Files({"gone.mp", "shop.mp"}));
            QCOMPARE(form->NRecentfiles->actions().size(), remove ? 1 : 2);
        }
        QVERIFY(!question->Answered());
        QCOMPARE(Dump(Root(*form)), outline);
        QCOMPARE(form->windowTitle(), QString("Vantrel - New project*"));
    }

    // -----------------------------------------------------------------------------------------
    // The command line

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments"); // names in the test's folder
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("menuMode");
        QTest::addColumn<QString>("reported");  // the error report's text (%1: the file); "?" any text; "" none
        QTest::addColumn<QString>("reference"); // the file whose load by its dialog looks the same
        QTest::newRow("no argument") << QStringList{} << "Vantrel - New project" << false << "" << "";
        QTest::newRow("project") << QStringList{"shop.mp"} << "Vantrel - shop.mp" << false << "" << "shop.mp";
        QTest::newRow("menu") << QStringList{"shop.pum"} << "Vantrel - Custom menu" << true << "" << "shop.pum";
        QTest::newRow("extension in capitals") << QStringList{"TRAY.PUM"} << "Vantrel - Custom menu" << true << ""
                                               << "shop.pum";
        // As a failed Load project or Load menu leaves it: nothing changed.
        QTest::newRow("project without its menu file")
            << QStringList{"orphan.mp"} << "Vantrel - New project" << false << "?" << "orphan.mp";
        QTest::newRow("missing project") << QStringList{"gone.mp"} << "Vantrel - New project" << false << "?" << "gone.mp";
        QTest::newRow("not a menu file") << QStringList{"junk.pum"} << "Vantrel - New project" << false << "?"
                                         << "junk.pum";
        QTest::newRow("unknown extension")
            << QStringList{"notes.txt"} << "Vantrel - New project" << false
            << "Cannot open %1: the designer opens projects (*.mp) and menus (*.pum) only." << "";
        QTest::newRow("two files") << QStringList{"shop.mp", "shop.pum"} << "Vantrel - New project" << false
                                   << "The designer opens one file at a time: vantrel [FILE.mp | FILE.pum]" << "";
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, title);
        QFETCH(bool, menuMode);
        QFETCH(QString, reported);
        QFETCH(QString, reference);
        QVERIFY(QFile::copy(kData + "example.mp", Path("orphan.mp")));
        QVERIFY(QFile::copy(kData + "example.pum", Path("TRAY.PUM")));
        WriteBytes(Path("junk.pum"), "TPF0 this is no menu");
        WriteBytes(Path("notes.txt"), "File\n  Open\n");
        // As the system writes them: on Windows with backslashes.
        QStringList paths;
        for (const QString& argument : arguments)
            paths << QDir::toNativeSeparators(Path(argument));
        // What Load project or Load menu leaves, through its dialog in a window of its own.
        std::string expectedOutline = Dump(Root(*form));
        std::string expectedMenu = MenuPropsText(form->State().DesignMenu()->Items());
        if (!reference.isEmpty()) {
            TMainForm other;
            const auto report = AnswerReport();
            Run(reference.endsWith(".mp") ? other.N3 : other.Loadmenu1, Path(reference));
            QCOMPARE(report->Answered(), !reported.isEmpty());
            QCOMPARE(other.windowTitle(), title);
            expectedOutline = Dump(Root(other));
            expectedMenu = MenuPropsText(other.State().DesignMenu()->Items());
        }
        QSettings().clear(); // what the reference listed

        const auto report = AnswerReport();
        form->OpenArguments(paths);
        QCOMPARE(report->Answered(), !reported.isEmpty());
        if (reported.contains("%1"))
            reported = reported.arg(paths.value(0));
        if (reported != "?")
            QCOMPARE(report->Text(), reported);
        QCOMPARE(form->windowTitle(), title);
        QCOMPARE(form->MenuMode(), menuMode);
        QCOMPARE(form->GroupBox2->isEnabled(), !menuMode);
        QCOMPARE(Dump(Root(*form)), expectedOutline);
        QCOMPARE(MenuPropsText(form->State().DesignMenu()->Items()), expectedMenu);
        // Listed only when it was opened.
        QCOMPARE(form->RecentFiles(), reported.isEmpty() && !arguments.isEmpty() ? QStringList{Canonical(paths[0])}
                                                                                  : QStringList{});
    }

    void relativeNameOnTheCommandLine()
    {
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder->path()));
        form->OpenArguments({"shop.mp"});
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
        QCOMPARE(form->RecentFiles(), Files({"shop.mp"}));
        // The companion menu file was found beside it.
        QCOMPARE(MenuPropsText(form->State().DesignMenu()->Items()), ReferenceMenu("shop.mp"));
    }

    // -----------------------------------------------------------------------------------------
    // A file dropped on the window

    void dropOpensAfterTheQuestion_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("onOutline"); // dropped on the outline rather than the panel
        QTest::addColumn<int>("answer");
        QTest::newRow("project, discard") << "shop.mp" << false << int(QMessageBox::Discard);
        QTest::newRow("project, cancel") << "shop.mp" << false << int(QMessageBox::Cancel);
        QTest::newRow("menu on the outline, discard") << "shop.pum" << true << int(QMessageBox::Discard);
        QTest::newRow("menu on the outline, cancel") << "shop.pum" << true << int(QMessageBox::Cancel);
    }
    void dropOpensAfterTheQuestion()
    {
        QFETCH(QString, file);
        QFETCH(bool, onOutline);
        QFETCH(int, answer);
        Unsave();
        const std::string outline = Dump(Root(*form));
        const QPoint at = onOutline ? Where(form->TreeView1->viewport(), form->TreeView1->NodeRect(Root(*form)).center())
                                    : Where(form->GroupBox1, form->GroupBox1->rect().center());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Path(file))});
        QVERIFY(Drag(at, &data, Qt::CopyAction | Qt::MoveAction)); // taken by the window
        const auto question = AnswerSaveQuestion(static_cast<QMessageBox::StandardButton>(answer));
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->windowHandle(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction); // never a move: the file manager keeps the file
        // The question comes once the drop has returned.
        QVERIFY(!question->Answered());
        QTRY_VERIFY(question->Answered());
        if (answer == QMessageBox::Cancel) {
            QCOMPARE(form->windowTitle(), QString("Vantrel - New project*"));
            QCOMPARE(Dump(Root(*form)), outline);
            QCOMPARE(form->RecentFiles(), QStringList{});
        } else {
            QTRY_COMPARE(form->RecentFiles(), Files({file}));
            QCOMPARE(form->windowTitle(), file.endsWith(".mp") ? QString("Vantrel - shop.mp")
                                                               : QString("Vantrel - Custom menu"));
            QCOMPARE(form->MenuMode(), file.endsWith(".pum"));
            if (file.endsWith(".mp"))
                QCOMPARE(Dump(Root(*form)), Reference(file));
        }
        QVERIFY(QFileInfo::exists(Path(file)));
    }

    void otherDragsAreRefused_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("actions");
        const int copyMove = int(Qt::CopyAction | Qt::MoveAction);
        QTest::newRow("a text file") << QList<QUrl>{QUrl::fromLocalFile("/tmp/notes.txt")} << "" << copyMove;
        QTest::newRow("a bitmap") << QList<QUrl>{QUrl::fromLocalFile("/tmp/red.bmp")} << "" << copyMove;
        QTest::newRow("a project and its menu")
            << QList<QUrl>{QUrl::fromLocalFile("/tmp/a.mp"), QUrl::fromLocalFile("/tmp/a.pum")} << "" << copyMove;
        QTest::newRow("a project on the web") << QList<QUrl>{QUrl("https://example.org/a.mp")} << "" << copyMove;
        QTest::newRow("text naming a project") << QList<QUrl>{} << "/tmp/a.mp" << copyMove;
        QTest::newRow("a project that may only be moved")
            << QList<QUrl>{QUrl::fromLocalFile("/tmp/a.mp")} << "" << int(Qt::MoveAction);
    }
    void otherDragsAreRefused()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(int, actions);
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        for (QWidget* target : {static_cast<QWidget*>(form->GroupBox1), form->TreeView1->viewport()}) {
            const QPoint at = Where(target, target->rect().center());
            QVERIFY(!Drag(at, &data, Qt::DropActions(actions)));
        }
        QCOMPARE(form->windowTitle(), QString("Vantrel - New project"));
    }

    // -----------------------------------------------------------------------------------------
    // Where the file dialogs start

    void dialogsStartInTheFolderLastUsed()
    {
#ifdef Q_OS_WIN
        // The first time: the documents folder. On Windows that is a known folder of the user's
        // profile, not one below $HOME, and always there: a test cannot take it away.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QFileInfo(documents).isDir());
#else
        const QString documents = QDir(home->path()).filePath("Documents");
        // The first time: the home folder while there is no documents folder, then that one.
        QCOMPARE(StartOf(form->N3), QDir(home->path()).absolutePath());
        QVERIFY(QDir(home->path()).mkdir("Documents"));
#endif
        QCOMPARE(StartOf(form->N3), documents);
        QCOMPARE(StartOf(form->Savemenu1), documents);

        // Saved in one folder: every project and menu dialog starts there next, also in a new
        // window (a later run).
        QDir(folder->path()).mkdir("saved");
        AddNode(*form, Root(*form), "File");
        Run(form->N2, Path("saved/mine.mp"));
        for (QAction* command : {form->N2, form->N3, form->Savemenu1, form->Loadmenu1})
            QCOMPARE(StartOf(command), Path("saved"));
        form = std::make_unique<TMainForm>();
        QCOMPARE(form->OpenDialog->directory().absolutePath(), Path("saved"));
        QCOMPARE(StartOf(form->N3), Path("saved"));

        // A file opened from outside counts as well.
        QDir(folder->path()).mkdir("other");
        QVERIFY(QFile::copy(kData + "example.pum", Path("other/tray.pum")));
        form->OpenArguments({Path("other/tray.pum")});
        QCOMPARE(StartOf(form->N2), Path("other"));

        // Bitmaps keep a folder of their own.
        QDir(folder->path()).mkdir("pictures");
        form = std::make_unique<TMainForm>();
        QVERIFY(ShowActive(*form));
        TTreeNode* open = AddNode(*form, AddNode(*form, Root(*form), "File"), "Open");
        form->Outline().SetSelected(open);
        QVERIFY(form->GroupBox3->isVisible());
        {
            FileDialogAnswer answer(Path("pictures/none.bmp"));
            ModalAnswer error(PressOk, false, "QMessageBox"); // "Error!": there is no such bitmap
            QTest::mouseClick(form->b_bit_open, Qt::LeftButton);
            QVERIFY(answer.Answered() && error.Answered());
            QCOMPARE(answer.Seen.Title, QString("Load bitmap"));
            QCOMPARE(answer.Seen.Folder, documents);
        }
        {
            FileDialogAnswer answer(QString{});
            QTest::mouseClick(form->b_bit_open, Qt::LeftButton);
            QVERIFY(answer.Answered());
            QCOMPARE(answer.Seen.Folder, Path("pictures"));
        }
        QCOMPARE(StartOf(form->Loadmenu1), Path("other"));

        // A folder that has gone: the first-time folder again. The open dialog may still be listing
        // it in the background; Wine, unlike Windows, refuses to remove a folder while it is listed.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(Path("other")).removeRecursively(), 20000);
        if (UnderWine() && QFileInfo(Path("other")).isDir())
            QSKIP("Wine keeps a removed folder while the open dialog still watches it; Windows does not show a "
                  "folder that is being deleted");
        QCOMPARE(StartOf(form->Loadmenu1), documents);
        QVERIFY(StartOf(form->N3) != QCoreApplication::applicationDirPath());
    }

private:
    QString Path(const QString& name) const { return QDir(folder->path()).filePath(name); }

    QStringList Files(const QStringList& names) const
    {
        QStringList files;
        for (const QString& name : names)
            files << TRecentFiles::Canonical(Path(name));
        return files;
    }

    static void WriteBytes(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Runs a File command whose dialog chooses fileName.
    void Run(QAction* command, const QString& fileName)
    {
        FileDialogAnswer answer(fileName);
        command->trigger();
        QVERIFY(answer.Answered());
    }

    // The folder in which a command's file dialog starts (the dialog is cancelled).
    QString StartOf(QAction* command)
    {
        const auto discard = AnswerSaveQuestion(QMessageBox::Discard);
        FileDialogAnswer answer(QString{});
        command->trigger();
        if (!answer.Answered())
            return "(no dialog)";
        return answer.Seen.Folder;
    }

    // The outline and menu that Load project leaves for a file, in a window of its own.
    std::string Reference(const QString& name)
    {
        TMainForm other;
        Run(other.N3, Path(name));
        return Dump(Root(other));
    }
    std::string ReferenceMenu(const QString& name)
    {
        TMainForm other;
        Run(other.N3, Path(name));
        return MenuPropsText(other.State().DesignMenu()->Items());
    }

    void Seed(const QStringList& files)
    {
        QSettings settings;
        settings.setValue(TRecentFiles::SettingsKey, files);
        form->UpdateRecentMenu();
    }

    // The entry of the Recent files submenu that opens file.
    QAction* Entry(const QString& file)
    {
        form->UpdateRecentMenu();
        const QString listed = TRecentFiles::Canonical(file);
        for (QAction* action : form->NRecentfiles->actions())
            if (action->data().toString() == listed || action->data().toString() == file)
                return action;
        qFatal("no recent file entry for %s", qPrintable(file));
        return nullptr;
    }

    // A design with changes that are not saved.
    void Unsave()
    {
        form->Outline().SetSelected(Root(*form));
        ModalAnswer input(TypeAndPress("Unsaved"), false, "QInputDialog");
        form->NAdditem->trigger();
        QVERIFY(input.Answered());
        QCOMPARE(form->windowTitle(), QString("Vantrel - New project*"));
    }

    // A point of a widget in the window's coordinates.
    QPoint Where(QWidget* widget, const QPoint& local) const { return widget->mapTo(form.get(), local); }

    // A drag from outside entering the window at a point and moving there: true when accepted.
    bool Drag(const QPoint& at, const QMimeData* data, Qt::DropActions actions)
    {
        QWindow* window = form->windowHandle();
        const QPoint inWindow = at;
        QDragEnterEvent enter(inWindow, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QDragMoveEvent move(inWindow, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &move);
        const bool accepted = enter.isAccepted() && move.isAccepted();
        if (!accepted) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(window, &leave);
        }
        return accepted;
    }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TMainForm> form;
    QByteArray savedHome;
};

QTEST_MAIN(FilesFromOutsideTest)
#include "FilesFromOutside_test.moc"
