// Unsaved changes: the title's mark, which follows what Save project would write compared with
// what was last saved or loaded, and the question that Exit, the close box, New project, Load
// project and Load menu ask before unsaved work is discarded, with each of its answers.
#include "DesignerTestSupport.h"

#include "preview/PopupLayout.h"
#include "preview/PopupMenuWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace DesignerTest;

namespace {

// Answers every file dialog that opens while it lives: a dialog whose title is in the map gets
// that file name (typed into its name field), any other is cancelled; existing files are
// replaced (Yes) unless replace is false (Cancel). Records the titles and the question.
class FileDialogs {
public:
    using Names = std::map<QString, QString>;
    explicit FileDialogs(Names names, bool replace = true) : FNames(std::move(names)), FReplace(replace)
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }
    QStringList Seen;
    QString Question;

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box->text().contains("already exist") && box->text().contains("eplace")) {
            Question = box->text();
            Press(FReplace ? QMessageBox::Yes : QMessageBox::Cancel)(box);
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == FAnswering)
            return;
        // Answered once per showing; the answer is queued, so that a question the dialog asks
        // meanwhile is answered by the next poll.
        FAnswering = dialog;
        QObject::connect(
            dialog, &QDialog::finished, &FTimer, [this] { FAnswering = nullptr; }, Qt::SingleShotConnection);
        Seen << dialog->windowTitle();
        const auto name = FNames.find(dialog->windowTitle());
        if (name == FNames.end()) {
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        } else {
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name->second);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    }
    std::map<QString, QString> FNames;
    bool FReplace;
    QTimer FTimer;
    QFileDialog* FAnswering = nullptr;
};

} // namespace

class UnsavedChangesTest : public QObject {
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

    void titleFollowsWhatSaveProjectWouldWrite()
    {
        const auto question = AnswerSaveQuestion(QMessageBox::Cancel); // never asked here
        QCOMPARE(form->windowTitle(), QString("Vantrel - New project"));
        QVERIFY(!form->Unsaved());
        // Add through the Tree menu and the input box: marked; deleted again: not marked.
        Add(Root(*form), "File");
        QCOMPARE(form->windowTitle(), QString("Vantrel - New project*"));
        form->Outline().SetSelected(Root(*form)->GetFirstChild());
        form->NDeleteitem->trigger();
        QCOMPARE(form->windowTitle(), QString("Vantrel - New project"));

        Add(Root(*form), "R1");
        Add(Root(*form), "R2");
        TTreeNode* r1 = Root(*form)->GetFirstChild();
        ClickNode(*form, r1);
        QTest::mouseClick(form->cb_Radio, Qt::LeftButton);
        Save("shop.mp");
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
        // Selecting rebuilds the menu with the same contents: nothing to save.
        ClickNode(*form, r1->GetNextSibling());
        ClickNode(*form, r1);
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
        // A change undone by hand leaves nothing to save.
        QTest::mouseClick(form->cb_Checked, Qt::LeftButton);
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp*"));
        QTest::mouseClick(form->cb_Checked, Qt::LeftButton);
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
        // The preview's radio toggle changes the design.
        TMenuItem* item = form->State().FindNode("R2", false);
        item->SetRadioItem(true);
        item->SetOnClick(form->N1()->OnClick());
        Save("shop.mp");
        ClickHereAndChoose(1);
        QVERIFY(item->Checked());
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp*"));

        // A loaded project has nothing unsaved; a loaded menu (Menu mode) never has.
        Save("shop.mp");
        LoadProject("shop.mp");
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
        LoadMenu("shop.pum");
        QCOMPARE(form->windowTitle(), QString("Vantrel - Custom menu"));
        ClickHereAndChoose(1); // the loaded items carry no toggle; even so, nothing is unsaved
        form->State().DesignMenu()->Items()->Items(0)->SetVisible(false);
        QVERIFY(!form->Unsaved());
        form->Newproject1->trigger();
        QCOMPARE(form->windowTitle(), QString("Vantrel - New project"));
        QVERIFY(!question->Answered());
    }

    void questionBeforeWorkIsDiscarded_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAs"); // the name given to Save project; empty: cancelled
        QTest::addColumn<bool>("goesOn");
        const QString commands[] = {"Newproject1", "N3", "Loadmenu1", "Exit1", "close box"};
        for (const QString& command : commands) {
            const QByteArray name = command.toLatin1();
            QTest::newRow(name + ", Cancel") << command << int(QMessageBox::Cancel) << QString() << false;
            QTest::newRow(name + ", Discard") << command << int(QMessageBox::Discard) << QString() << true;
            QTest::newRow(name + ", Save") << command << int(QMessageBox::Save) << "shop.mp" << true;
            QTest::newRow(name + ", Save cancelled") << command << int(QMessageBox::Save) << QString() << false;
            QTest::newRow(name + ", Save failing") << command << int(QMessageBox::Save) << "no/such/folder/x.mp" << false;
        }
    }
    void questionBeforeWorkIsDiscarded()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, goesOn);
        AddNode(*form, Root(*form), "File");
        ClickNode(*form, Root(*form)->GetFirstChild());
        QCOMPARE(form->windowTitle(), QString("Vantrel - New project*"));
        TPopupMenu* menu = form->State().DesignMenu();

        const auto question = AnswerSaveQuestion(QMessageBox::StandardButton(answer));
        std::map<QString, QString> names;
        if (!saveAs.isEmpty())
            names["Save project"] = Path(saveAs);
        FileDialogs dialogs(names);
        ModalAnswer report(PressOk, false, "QMessageBox", IsReport);
        if (command == "close box")
            form->close();
        else
            form->findChild<QAction*>(command)->trigger();
        QVERIFY(question->Answered());
        QCOMPARE(question->Title(), QCoreApplication::applicationName());

        const bool saving = answer == QMessageBox::Save;
        QCOMPARE(dialogs.Seen.contains("Save project"), saving);
        const bool saved = saving && saveAs == "shop.mp";
        QCOMPARE(QFile::exists(Path("shop.mp")), saved);
        QCOMPARE(report.Answered(), saveAs.startsWith("no/"));
        // Load project and Load menu go on to their dialog (cancelled here).
        const bool loads = command == "N3" || command == "Loadmenu1";
        QCOMPARE(dialogs.Seen.contains("Load project") || dialogs.Seen.contains("Load menu"), loads && goesOn);
        if (command == "Exit1" || command == "close box")
            QCOMPARE(form->isVisible(), !goesOn);
        if (command == "Newproject1")
            QCOMPARE(Dump(Root(*form)), goesOn ? std::string("Menu...") : std::string("Menu...(File)"));
        if (!goesOn) {
            QVERIFY(form->State().DesignMenu() == menu);
            QVERIFY(form->isVisible());
        }
        if (saved && command != "Newproject1")
            QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
    }

    // Save, the answer to the question, runs Save project, which asks before it replaces files:
    // Cancel there ends the command that asked, with nothing saved or discarded.
    void saveAnswerAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("replace");
        for (const QString command : {"Newproject1", "N3", "Loadmenu1", "Exit1"}) {
            QTest::newRow(qPrintable(command + ", Replace")) << command << true;
            QTest::newRow(qPrintable(command + ", Cancel")) << command << false;
        }
    }
    void saveAnswerAsksBeforeReplacing()
    {
        QFETCH(QString, command);
        QFETCH(bool, replace);
        for (const char* name : {"shop.mp", "shop.pum"}) {
            QFile file(Path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        AddNode(*form, Root(*form), "File");
        const std::string outline = Dump(Root(*form));

        const auto question = AnswerSaveQuestion(QMessageBox::Save);
        FileDialogs dialogs({{"Save project", Path("shop.mp")}}, replace);
        form->findChild<QAction*>(command)->trigger();
        QVERIFY(question->Answered());
        QCOMPARE(dialogs.Question, QString("shop.mp and shop.pum already exist. Replace them?"));
        for (const char* name : {"shop.mp", "shop.pum"}) {
            QFile file(Path(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll() == "old", !replace);
        }
        // The command goes on only after a save.
        const bool loads = command == "N3" || command == "Loadmenu1";
        QCOMPARE(dialogs.Seen.contains("Load project") || dialogs.Seen.contains("Load menu"), loads && replace);
        if (command == "Exit1")
            QCOMPARE(form->isVisible(), !replace);
        if (command == "Newproject1")
            QCOMPARE(Dump(Root(*form)), replace ? std::string("Menu...") : outline);
        if (!replace) {
            QCOMPARE(Dump(Root(*form)), outline);
            QCOMPARE(form->windowTitle(), QString("Vantrel - New project*"));
        }
    }

    void nothingAskedWhenNothingChanged_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("New project") << "Newproject1";
        QTest::newRow("Load project") << "N3";
        QTest::newRow("Load menu") << "Loadmenu1";
        QTest::newRow("Exit") << "Exit1";
    }
    void nothingAskedWhenNothingChanged()
    {
        QFETCH(QString, command);
        // Changed and saved, or changed and changed back: nothing to ask about.
        Add(Root(*form), "File");
        Save("shop.mp");
        ClickNode(*form, Root(*form)->GetFirstChild());
        QTest::mouseClick(form->cb_Visible, Qt::LeftButton);
        QTest::mouseClick(form->cb_Visible, Qt::LeftButton);
        const auto question = AnswerSaveQuestion(QMessageBox::Cancel);
        FileDialogs dialogs(FileDialogs::Names{});
        form->findChild<QAction*>(command)->trigger();
        QTest::qWait(50);
        QVERIFY(!question->Answered());
        if (command == "Exit1")
            QVERIFY(!form->isVisible());
    }

private:
    QString Path(const QString& name) const { return folder->filePath(name); }

    // Add of the Tree menu below parent, answering the input box.
    void Add(TTreeNode* parent, const QString& caption)
    {
        form->Outline().SetSelected(parent);
        ModalAnswer input(TypeAndPress(caption), false, "QInputDialog");
        form->NAdditem->trigger();
        QVERIFY(input.Answered());
    }
    void Run(QAction* action, const QString& title, const QString& name)
    {
        FileDialogs dialogs(FileDialogs::Names{{title, Path(name)}});
        action->trigger();
        QCOMPARE(dialogs.Seen, QStringList{title});
    }
    void Save(const QString& name) { Run(form->N2, "Save project", name); }
    void LoadProject(const QString& name) { Run(form->N3, "Load project", name); }
    void LoadMenu(const QString& name) { Run(form->Loadmenu1, "Load menu", name); }

    // Pops the design menu up and chooses its top-level entry at index with the mouse.
    void ClickHereAndChoose(int index)
    {
        const QPoint local = form->GroupBox1->rect().center();
        QCursor::setPos(form->GroupBox1->mapToGlobal(local));
        ModalAnswer answer(
            [index](QWidget* w) {
                auto* popup = qobject_cast<PopupMenuWidget*>(w);
                QVERIFY(popup);
                const int item = popup->Layout().ItemOfEntry(index);
                QVERIFY(item >= 0);
                QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier,
                                  popup->Layout().Items()[std::size_t(item)].Row.center());
            },
            true);
        QTest::mouseClick(form->GroupBox1, Qt::LeftButton, Qt::NoModifier, local);
        QVERIFY(answer.Answered());
    }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TMainForm> form;
};

QTEST_MAIN(UnsavedChangesTest)
#include "UnsavedChanges_test.moc"
