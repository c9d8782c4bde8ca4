// The main window grows: the outline takes the room, the panels keep their size at the right,
// and what Save project writes does not depend on the window's size.
#include "DesignerTestSupport.h"
#include "FileDialogAnswer.h"

#include "designer/TDesignerSettings.h"
#include "stream/TMemoryStream.h"
#include "stream/TProjectFile.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <memory>

using namespace DesignerTest;

namespace {

// Gives an empty array when the file cannot be opened, so a save that wrote nothing fails the
// isEmpty check in savedProjectDoesNotDependOnTheWindowSize instead of matching another empty
// read.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The outline's stored position and size as one value, so that a single QCOMPARE can check all
// four through the defaulted equality.
struct Bounds {
    int Left, Top, Width, Height;
    bool operator==(const Bounds&) const = default;
};

// Reads the bounds the TTreeView object keeps, not the Qt widget's geometry; the tests below show
// these stay put while the widget grows or shrinks.
Bounds StoredBounds(const TTreeView& view)
{
    return {view.Left(), view.Top(), view.Width(), view.Height()};
}

// Where the outline's bounds end: after the value of "Height", the last of them.
qsizetype BoundsEnd(const QByteArray& project)
{
    // indexOf finds the length byte before the name, so that byte plus the 6 characters of
    // "Height" put the value's type byte 7 bytes further on; without a match, 0 makes the caller's
    // left() take nothing.
    const qsizetype height = project.indexOf("\x06" "Height");
    if (height < 0)
        return 0;
    const qsizetype type = height + 7;
    // Type 2 means a 1-byte value, type 3 a 2-byte value, and anything else is read as 4 bytes;
    // for example, with the length byte at 100, the type byte is at 107, and with type 3 the
    // bounds end at 110.
    const int valueSize = project[type] == 2 ? 1 : project[type] == 3 ? 2 : 4;
    return type + 1 + valueSize;
}

} // namespace

// init builds a fresh temporary folder and main form for every test, and cleanup destroys the form
// before the folder that holds the projects it saved.
class WindowResizeTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        // Clearing the settings before the form is built makes every test start from no remembered
        // window place, which sizeAndPlaceAreRemembered relies on.
        QSettings().clear();
        form = std::make_unique<TMainForm>();
        QVERIFY(ShowActive(*form));
    }
    void cleanup()
    {
        form.reset();
        folder.reset();
    }

    void outlineTakesTheRoomAndPanelsStayRight()
    {
        // The 385 x 353 client area and the outline's 161 x 297 are the starting sizes, and every
        // later expectation is measured from them.
        QCOMPARE(form->centralWidget()->size(), QSize(385, 353));
        const QSize outline = form->TreeView1->size();
        QCOMPARE(outline, QSize(161, 297));
        const QList<QWidget*> panels{form->GroupBox1, form->GroupBox3, form->GroupBox4, form->DummyGroupBox};
        QList<QRect> before;
        for (QWidget* panel : panels)
            before << panel->geometry();

        // The resize reaches the layout through the event loop, so the QTRY macro keeps processing
        // events for up to 5 seconds until the client has really grown.
        form->resize(900, 700);
        QTRY_VERIFY_WITH_TIMEOUT(form->centralWidget()->width() > 385, 5000);
        const QSize client = form->centralWidget()->size();
        // The growth of the client area, for example 500 x 294 for an 885 x 647 client, which
        // should make the outline 661 x 591.
        const QSize extra = client - QSize(385, 353);
        QVERIFY(extra.width() > 0 && extra.height() > 0);
        QCOMPARE(form->TreeView1->size(), outline + extra);
        // The box around the outline keeps its corner at (8, 0) and grows by exactly the same
        // amount as the outline inside it.
        QCOMPARE(form->GroupBox2->geometry(), QRect(8, 0, 177 + extra.width(), 345 + extra.height()));
        // Each panel keeps its size and row and only moves right by the added width.
        for (qsizetype i = 0; i < panels.size(); ++i)
            QCOMPARE(panels[i]->geometry(), before[i].translated(extra.width(), 0));
        // Back at the smallest size, every control is where it started.
        form->resize(form->minimumSizeHint());
        // minimumSizeHint brings the client back to 385 x 353, and the geometries must then equal
        // those recorded before the first resize.
        QTRY_COMPARE_WITH_TIMEOUT(form->centralWidget()->size(), QSize(385, 353), 5000);
        QCOMPARE(form->TreeView1->size(), outline);
        for (qsizetype i = 0; i < panels.size(); ++i)
            QCOMPARE(panels[i]->geometry(), before[i]);
    }

    void changedBarKeepsItsPlaceAtTheTopOfTheColumn()
    {
        // The bar takes its height out of the outline's column, so the outline loses exactly
        // barHeight while the column's total stays 297.
        form->ShowChangedBar("shop.mp was changed by another program.");
        const int barHeight = form->ChangedBar->height();
        QCOMPARE(form->ChangedBar->geometry(), QRect(8, 0, 177, barHeight));
        QCOMPARE(form->TreeView1->height(), 297 - barHeight);

        form->resize(900, 700);
        QTRY_VERIFY_WITH_TIMEOUT(form->centralWidget()->width() > 385, 5000);
        const QSize extra = form->centralWidget()->size() - QSize(385, 353);
        const QRect bar = form->ChangedBar->geometry();
        QCOMPARE(bar.topLeft(), QPoint(8, 0));
        QCOMPARE(bar.width(), 177 + extra.width());
        // The bar's height is read again after the resize, because a wider bar may wrap its text
        // onto fewer lines.
        QVERIFY(bar.height() <= barHeight); // a wider bar needs no more lines
        QCOMPARE(form->GroupBox2->y(), bar.height());
        // The outline gets the growth minus the bar, for example 297 + 300 - 40 = 557 for a
        // 40-pixel bar and 300 extra pixels.
        QCOMPARE(form->TreeView1->height(), 297 + extra.height() - bar.height());
        // The button's geometry is relative to the bar, so it is moved by the bar's top-left
        // before being checked against the bar's rectangle.
        QVERIFY(bar.contains(form->b_dismiss->geometry().translated(bar.topLeft())));

        // Hiding the bar gives its height back, so the box returns to the top and the outline
        // regains the full grown height.
        form->HideChangedBar();
        QCOMPARE(form->GroupBox2->y(), 0);
        QCOMPARE(form->TreeView1->height(), 297 + extra.height());
    }

    void minimumClientArea()
    {
        form->resize(900, 700);
        QTRY_VERIFY_WITH_TIMEOUT(form->centralWidget()->width() > 385, 5000);
        // The request is far below the minimum, so the client area stops at 385 x 353 rather than
        // shrinking further.
        form->resize(100, 80);
        QTRY_COMPARE_WITH_TIMEOUT(form->centralWidget()->size(), QSize(385, 353), 5000);
        QCOMPARE(form->centralWidget()->minimumSize(), QSize(385, 353));
        QCOMPARE(form->TreeView1->size(), QSize(161, 297));
    }

    void savedProjectDoesNotDependOnTheWindowSize()
    {
        // Gives the project nodes (File with Open under it, and Edit), so the compared files hold
        // more than the outline's bounds.
        AddNode(*form, AddNode(*form, Root(*form), "File"), "Open");
        AddNode(*form, Root(*form), "Edit");
        SaveProject(Path("small.mp"));
        form->resize(900, 700);
        // Waits for the outline widget itself to grow before the second save, so that the two
        // saves really see different window sizes.
        QTRY_VERIFY_WITH_TIMEOUT(form->TreeView1->width() > 161, 5000);
        SaveProject(Path("large.mp"));
        const QByteArray small = ReadBytes(Path("small.mp"));
        QVERIFY(!small.isEmpty());
        // Byte-for-byte equality means nothing in the file comes from the widget's current size.
        QCOMPARE(ReadBytes(Path("large.mp")), small);
        // The stored bounds are still the designed ones, although the widget is now larger than
        // 161 x 297.
        QCOMPARE(StoredBounds(form->Outline()), (Bounds{8, 40, 161, 297}));
    }

    void loadedBoundsAreKeptNotShown()
    {
        AddNode(*form, Root(*form), "File");
        SaveProject(Path("shop.mp"));
        // The same project with other stored bounds for its outline, as the writer writes them.
        const QByteArray saved = ReadBytes(Path("shop.mp"));
        // Writes a lone tree view with the same name but bounds 20, 50, 300, 120, so that its
        // bytes up to the end of Height can be spliced in front of the saved file's bytes after
        // its own Height.
        TTreeView other;
        other.SetName("TreeView1");
        other.SetBounds(20, 50, 300, 120);
        TMemoryStream out;
        TProjectFile::Write(out, &other);
        const QByteArray written(reinterpret_cast<const char*>(out.Memory()), static_cast<qsizetype>(out.Size()));
        const QByteArray changed = written.left(BoundsEnd(written)) + saved.mid(BoundsEnd(saved));
        // The spliced file must carry the saved nodes, which makes it longer than the bare view's
        // file, and it must differ from the saved file in its bounds.
        QVERIFY(changed.size() > written.size() && changed != saved);
        {
            // The inner block closes the file, so every byte is on disk before LoadProject reads
            // it.
            QFile file(Path("shop.mp"));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(changed), changed.size());
        }

        // The window is made larger first, so a load that applied the stored bounds to the widget
        // would show up as a change in geometry.
        form->resize(700, 500);
        QTRY_VERIFY_WITH_TIMEOUT(form->TreeView1->width() > 161, 5000);
        const QRect shown = form->TreeView1->geometry();
        LoadProject(Path("shop.mp"));
        QCOMPARE(form->TreeView1->geometry(), shown);
        // The widget keeps its place, while the outline object holds the bounds read from the
        // file.
        QCOMPARE(StoredBounds(form->Outline()), (Bounds{20, 50, 300, 120}));
        // Written back as they were read, whatever the window's size.
        SaveProject(Path("again.mp"));
        // Saving writes the loaded bounds back unchanged, so the new file equals the spliced
        // bytes.
        QCOMPARE(ReadBytes(Path("again.mp")), changed);
    }

    void sizeAndPlaceAreRemembered()
    {
        // The first run keeps the smallest size.
        form->RestorePlace();
        // With the settings cleared in init, nothing is restored and the client area stays at its
        // minimum.
        QCOMPARE(form->centralWidget()->size(), QSize(385, 353));

        form->setGeometry(QRect(QPoint(40, 60), QSize(640, 480)));
        QTRY_COMPARE_WITH_TIMEOUT(form->geometry().size(), QSize(640, 480), 5000);
        const QRect place = form->geometry();
        QVERIFY(form->close()); // nothing to save: no question
        // Closing the form stores its place in the settings, which the next form reads through
        // RestorePlace.
        QVERIFY(!TDesignerSettings::MainWindowPlace().isEmpty());

        // Replacing the pointer destroys the old form; the new one starts at the minimum until
        // RestorePlace is called.
        form = std::make_unique<TMainForm>();
        QCOMPARE(form->centralWidget()->size(), QSize(385, 353)); // a new window starts small
        form->RestorePlace();
        QVERIFY(ShowActive(*form));
        // The restored geometry is applied after the form is shown, so the check waits for it.
        QTRY_COMPARE_WITH_TIMEOUT(form->geometry(), place, 5000);
        // The outline takes all of the client's growth over 385 x 353, as it does when resized by
        // hand.
        QCOMPARE(form->TreeView1->size(), QSize(161, 297) + (form->centralWidget()->size() - QSize(385, 353)));
    }

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TMainForm> form;

    // Every file goes into the temporary folder made for this test, which cleanup removes.
    QString Path(const QString& name) const { return folder->filePath(name); }
    // Both answers are set up before the action runs, and the checks after it confirm that the
    // file dialog was answered and not refused.
    void RunWithFile(QAction* action, const QString& fileName)
    {
        // Kept in a named variable so that it lives until the method returns, across the whole
        // triggered command.
        const auto discard = AnswerSaveQuestion(QMessageBox::Discard);
        FileDialogAnswer answer(fileName);
        action->trigger();
        QVERIFY(answer.Answered());
        QVERIFY(!answer.Refused);
    }
    void SaveProject(const QString& fileName) { RunWithFile(form->N2, fileName); }
    void LoadProject(const QString& fileName) { RunWithFile(form->N3, fileName); }
};

QTEST_MAIN(WindowResizeTest)
#include "WindowResize_test.moc"
