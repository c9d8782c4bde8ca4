// The design's files changed by another program while the designer has them open: what the
// window shows once it becomes active again (the bar above the outline, the unsaved mark),
// Reload and Dismiss, the save question that names the changed file, and a project whose menu
// file differs from the companion name only in letter case.
#include "DesignerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace DesignerTest;

namespace {

const QString kData = QStringLiteral(VANTREL_TEST_DATA "/files/");

void Replace(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(bytes), bytes.size());
}

QByteArray Bytes(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The window becomes the active window, as when the user comes back to it.
void Activate(TMainForm& form)
{
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
}

bool IsReplaceQuestion(QWidget* w)
{
    auto* box = qobject_cast<QMessageBox*>(w);
    return box && box->text().contains(QStringLiteral("already exist"));
}

} // namespace

class ChangedOnDiskTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        QVERIFY(QFile::copy(kData + "example.mp", Path("shop.mp")));
        QVERIFY(QFile::copy(kData + "example.pum", Path("shop.pum")));
        form = std::make_unique<TMainForm>();
        QVERIFY(ShowActive(*form));
        form->OpenFile(Path("shop.mp"));
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
    }
    void cleanup()
    {
        form.reset();
        folder.reset();
    }

    // The bar tells of each change once, takes its room from the outline alone, and the design
    // counts as unsaved (the title's mark, the question on Exit) until it is read or saved again.
    void changeShowsTheBarOnceAndMarksTheDesignUnsaved()
    {
        const QRect items = form->GroupBox2->geometry();
        const int outlineHeight = form->TreeView1->height();
        Activate(*form);
        QVERIFY(!form->ChangedBar->isVisible());
        QVERIFY(!form->Unsaved());

        Replace(Path("shop.pum"), Bytes(kData + "empty.pum"));
        Activate(*form);
        QVERIFY(form->ChangedBar->isVisible());
        QCOMPARE(form->l_changed->text(), QString("shop.pum was changed by another program"));
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp*"));
        const QRect bar = form->ChangedBar->geometry();
        QCOMPARE(bar.top(), items.top());
        QCOMPARE(form->GroupBox2->geometry().top(), bar.bottom() + 1);
        QCOMPARE(form->GroupBox2->geometry().bottom(), items.bottom());
        QCOMPARE(form->TreeView1->height(), outlineHeight - bar.height());
        QCOMPARE(form->GroupBox4->geometry().top(), 0); // the right column stays
        QVERIFY(form->b_reload->isVisible());

        form->b_dismiss->click();
        QVERIFY(!form->ChangedBar->isVisible());
        QCOMPARE(form->GroupBox2->geometry(), items);
        QCOMPARE(form->TreeView1->height(), outlineHeight);
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp*"));
        // The same change is not told again; a new one is.
        Activate(*form);
        QVERIFY(!form->ChangedBar->isVisible());
        QFile::remove(Path("shop.pum"));
        Activate(*form);
        QVERIFY(form->ChangedBar->isVisible());
        QCOMPARE(form->l_changed->text(), QString("shop.pum was removed"));

        // Exit asks first; Cancel keeps the window.
        const auto question = AnswerSaveQuestion(QMessageBox::Cancel);
        QVERIFY(!form->close());
        QVERIFY(question->Answered());
        QVERIFY(form->isVisible());
    }

    // Reload reads the files as Load project does, after the question about unsaved changes.
    void reloadReadsTheProjectAgain()
    {
        // Another program's version of the pair: this design with one more node, saved elsewhere.
        AddNode(*form, Root(*form), "Extra");
        const std::string edited = Dump(Root(*form));
        Save("other.mp");
        form->OpenFile(Path("shop.mp"));
        QVERIFY(Dump(Root(*form)) != edited);
        Replace(Path("shop.mp"), Bytes(Path("other.mp")));
        Replace(Path("shop.pum"), Bytes(Path("other.pum")));

        Activate(*form);
        QCOMPARE(form->l_changed->text(),
                 QString("shop.mp was changed by another program\nshop.pum was changed by another program"));
        const auto question = AnswerSaveQuestion(QMessageBox::Discard);
        form->b_reload->click();
        QVERIFY(question->Answered());
        QCOMPARE(Dump(Root(*form)), edited);
        QVERIFY(!form->ChangedBar->isVisible());
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
        QVERIFY(!form->Unsaved());
    }

    // A reload that cannot read the files changes nothing: the design, the mark and the bar stay.
    void failedReloadChangesNothing()
    {
        const std::string before = Dump(Root(*form));
        Replace(Path("shop.pum"), QByteArray("TPF0 damaged"));
        Activate(*form);
        QVERIFY(form->ChangedBar->isVisible());
        const auto question = AnswerSaveQuestion(QMessageBox::Discard);
        ModalAnswer report(PressOk, false, "QMessageBox", IsReport);
        form->b_reload->click();
        QVERIFY(question->Answered());
        QVERIFY(report.Answered());
        QVERIFY2(report.Text().contains(QStringLiteral("shop.pum")), qPrintable(report.Text()));
        QCOMPARE(Dump(Root(*form)), before);
        QVERIFY(form->ChangedBar->isVisible());
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp*"));
    }

    // The save question names a file that another program changed, even before the window has
    // been told; Cancel leaves the other program's bytes, and the designer's own save is no change.
    void saveQuestionNamesTheChangedFile()
    {
        Replace(Path("shop.pum"), Bytes(kData + "empty.pum"));
        QString asked;
        {
            ModalAnswer dialog([this](QWidget* w) { AnswerFileDialog(w, Path("shop.mp")); }, false, "QFileDialog");
            ModalAnswer replace(Press(QMessageBox::Cancel), false, "QMessageBox", IsReplaceQuestion);
            form->N2->trigger();
            QVERIFY(replace.Answered());
            asked = replace.Text();
        }
        QCOMPARE(asked, QString("shop.mp and shop.pum already exist. Replace them?\n\n"
                                "shop.pum was changed by another program since it was opened here."));
        QCOMPARE(Bytes(Path("shop.pum")), Bytes(kData + "empty.pum"));

        {
            ModalAnswer dialog([this](QWidget* w) { AnswerFileDialog(w, Path("shop.pum")); }, false, "QFileDialog");
            ModalAnswer replace(Press(QMessageBox::Yes), false, "QMessageBox", IsReplaceQuestion);
            form->Savemenu1->trigger();
            QVERIFY(replace.Answered());
            asked = replace.Text();
        }
        QCOMPARE(asked, QString("shop.pum already exists. Replace it?\n\n"
                                "shop.pum was changed by another program since it was opened here."));
        QCOMPARE(Bytes(Path("shop.pum")), Bytes(kData + "example.pum"));
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
        Activate(*form);
        QCOMPARE(form->windowTitle(), QString("Vantrel - shop.mp"));
    }

    // A loaded menu (Menu mode) is watched as well.
    void loadedMenuIsWatched()
    {
        form->OpenFile(Path("shop.pum"));
        QVERIFY(form->MenuMode());
        QVERIFY(form->State().DesignMenu()->Items()->Count() > 0);
        Replace(Path("shop.pum"), Bytes(kData + "empty.pum"));
        Activate(*form);
        QCOMPARE(form->windowTitle(), QString("Vantrel - Custom menu*"));
        const auto question = AnswerSaveQuestion(QMessageBox::Discard);
        form->b_reload->click();
        QCOMPARE(form->State().DesignMenu()->Items()->Count(), 0);
        QCOMPARE(form->windowTitle(), QString("Vantrel - Custom menu"));
    }

    // SHOP.MP and SHOP.PUM made where letter case does not count: Load project reads SHOP.PUM and
    // Save project replaces it rather than adding a SHOP.pum beside it.
    void companionOfAnotherLetterCaseIsUsed()
    {
        // In a folder of their own: shop.pum beside them would be a second candidate.
        QVERIFY(QDir(folder->path()).mkdir("win"));
        QVERIFY(QFile::copy(kData + "example.mp", Path("win/SHOP.MP")));
        QVERIFY(QFile::copy(kData + "empty.pum", Path("win/SHOP.PUM")));
        form->OpenFile(Path("win/SHOP.MP"));
        QCOMPARE(form->State().DesignMenu()->Items()->Count(), 0);
        QString asked;
        {
            ModalAnswer dialog([this](QWidget* w) { AnswerFileDialog(w, Path("win/SHOP.MP")); }, false, "QFileDialog");
            ModalAnswer replace(Press(QMessageBox::Yes), false, "QMessageBox", IsReplaceQuestion);
            form->N2->trigger();
            asked = replace.Text();
        }
        QCOMPARE(asked, QString("SHOP.MP and SHOP.PUM already exist. Replace them?"));
        QCOMPARE(QDir(Path("win")).entryList(QDir::Files), QStringList({"SHOP.MP", "SHOP.PUM"}));
        // Activating finds no change: the save was the designer's own.
        Activate(*form);
        QVERIFY(!form->ChangedBar->isVisible());
    }

private:
    QString Path(const QString& name) const { return folder->filePath(name); }

    void Save(const QString& name)
    {
        ModalAnswer dialog([this, name](QWidget* w) { AnswerFileDialog(w, Path(name)); }, false, "QFileDialog");
        form->N2->trigger();
        QVERIFY(dialog.Answered());
        QCOMPARE(form->windowTitle(), QString("Vantrel - ") + name);
    }

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TMainForm> form;
};

QTEST_MAIN(ChangedOnDiskTest)
#include "ChangedOnDisk_test.moc"
