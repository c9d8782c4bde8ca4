// Every command by keyboard: the access keys of the main menu, F10 and Alt alone on the menu
// bar, Tree > "Try menu" (F5), Shift+F10 for the outline's context menu, the keys that give the
// focus back to the outline and the outline's focus frame, and where the focus goes after the
// bitmap buttons.
#include "DesignerTestSupport.h"
#include "FileDialogAnswer.h"

#include "preview/PopupMenuWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace DesignerTest;

namespace {

// The letter after the single "&" of a caption, lower-cased; null without one.
QChar AccessKey(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// Checks that every entry of the actions has an access key, none twice.
void CheckAccessKeys(const QString& where, const QList<QAction*>& actions)
{
    QString seen;
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const QChar key = AccessKey(action->text());
        QVERIFY2(!key.isNull(), qPrintable(where + ": no access key in " + action->text()));
        QVERIFY2(!seen.contains(key), qPrintable(where + ": " + QString(key) + " twice, in " + action->text()));
        seen += key;
    }
}

} // namespace

class KeyboardReachTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form = std::make_unique<TMainForm>();
        file = AddNode(*form, Root(*form), "File");
        open = AddNode(*form, file, "Open");
        AddNode(*form, file, "Save");
        tool = AddNode(*form, Root(*form), "Tool");
        QVERIFY(ShowActive(*form));
    }
    void cleanup() { form.reset(); }

    void everyMenuEntryHasItsOwnAccessKey()
    {
        CheckAccessKeys("menu bar", form->menuBar()->actions());
        for (QAction* top : form->menuBar()->actions()) {
            QVERIFY(top->menu());
            CheckAccessKeys(top->text(), top->menu()->actions());
        }
        QCOMPARE(form->NRecentfiles->menuAction()->text(), QString("&Recent files"));
    }

    void altWithALetterOpensItsMenu()
    {
        form->TreeView1->setFocus();
        QTest::keyClick(form->TreeView1, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(form->NFile->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), form->NFile);
        QTest::keyClick(form->NFile, Qt::Key_Escape);
        QTRY_VERIFY(!form->NFile->isVisible());
    }

    void f10AndAltAloneFocusTheMenuBar_data()
    {
        QTest::addColumn<bool>("alt"); // else F10
        QTest::newRow("F10") << false;
        QTest::newRow("Alt alone") << true;
    }

    void f10AndAltAloneFocusTheMenuBar()
    {
        QFETCH(bool, alt);
        form->TreeView1->setFocus();
        QVERIFY(form->TreeView1->hasFocus());
        if (alt) {
            QTest::keyPress(form->TreeView1, Qt::Key_Alt, Qt::AltModifier);
            QTest::keyRelease(form->TreeView1, Qt::Key_Alt, Qt::NoModifier);
        } else {
            QTest::keyClick(form->TreeView1, Qt::Key_F10);
        }
        // The first menu is highlighted, none is open yet.
        QTRY_VERIFY(form->menuBar()->hasFocus());
        QCOMPARE(form->menuBar()->activeAction(), form->NFile->menuAction());
        QVERIFY(!form->NFile->isVisible());
        // Right walks to Edit; Down opens it.
        QTest::keyClick(form->menuBar(), Qt::Key_Right);
        QCOMPARE(form->menuBar()->activeAction(), form->NEdit->menuAction());
        QTest::keyClick(form->menuBar(), Qt::Key_Down);
        QTRY_VERIFY(form->NEdit->isVisible());
        QTest::keyClick(form->NEdit, Qt::Key_Escape);
        QTRY_VERIFY(!form->NEdit->isVisible());
        QTest::keyClick(form->menuBar(), Qt::Key_Escape);
        QTRY_VERIFY(form->TreeView1->hasFocus());
    }

    void tryMenuPopsUpAtTheCentreOfClickHereAndChoosesAsAClick()
    {
        QCOMPARE(form->NTrymenu->shortcut(), QKeySequence(Qt::Key_F5));
        QVERIFY(form->NTree->actions().contains(form->NTrymenu));
        // A radio item just added toggles when chosen, as in a popup from a click.
        TMenuItem* item = ItemOf(*form, tool);
        item->SetRadioItem(true);
        QCursor::setPos(form->GroupBox1->mapToGlobal(QPoint(2, 2))); // the cursor plays no part
        const QPoint centre = form->GroupBox1->mapToGlobal(form->GroupBox1->rect().center());
        QPoint shownAt;
        ModalAnswer answer(
            [&](QWidget* popup) {
                shownAt = popup->geometry().topLeft();
                // The last row, Tool, chosen from the keyboard.
                QTest::keyClick(popup, Qt::Key_End);
                QTest::keyClick(popup, Qt::Key_Return);
            },
            true);
        form->TreeView1->setFocus();
        QTest::keyClick(form->TreeView1, Qt::Key_F5);
        QTRY_VERIFY(answer.Answered());
        // A new design is left-aligned: its left edge at the centre, its top there too.
        QCOMPARE(shownAt, centre);
        QVERIFY(item->Checked());
        QVERIFY(QApplication::activePopupWidget() == nullptr);
    }

    void shiftF10OpensTheOutlinesContextMenu()
    {
        form->Outline().SetSelected(open);
        form->TreeView1->setFocus();
        QPoint shownAt;
        QWidget* shown = nullptr;
        ModalAnswer answer(
            [&](QWidget* popup) {
                shown = popup;
                shownAt = popup->geometry().topLeft();
                popup->close();
            },
            true, "QMenu");
        QTest::keyClick(form->TreeView1, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(answer.Answered());
        QCOMPARE(shown, form->LV_Menu);
        // At the selected node's row.
        const QRect row = form->TreeView1->NodeRect(open);
        const QRect rowOnScreen(form->TreeView1->viewport()->mapToGlobal(row.topLeft()), row.size());
        QVERIFY2(rowOnScreen.contains(shownAt), qPrintable(QString("%1,%2").arg(shownAt.x()).arg(shownAt.y())));
        // The context menu's own Add: enabled on the node, as LV_MenuPopup leaves it.
        QVERIFY(form->N_LV_Add->isEnabled());
    }

    void keysGiveTheFocusBackToTheOutline_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::newRow("Return in the caption field") << "e_caption" << int(Qt::Key_Return);
        QTest::newRow("Enter in the caption field") << "e_caption" << int(Qt::Key_Enter);
        QTest::newRow("Escape in the caption field") << "e_caption" << int(Qt::Key_Escape);
        QTest::newRow("Escape in the group index") << "e_GroupIndex" << int(Qt::Key_Escape);
        QTest::newRow("Escape on a check box") << "cb_Checked" << int(Qt::Key_Escape);
        QTest::newRow("Escape on the break box") << "cb_Break" << int(Qt::Key_Escape);
        QTest::newRow("Escape on the alignment box") << "cb_Align" << int(Qt::Key_Escape);
    }

    void keysGiveTheFocusBackToTheOutline()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        ClickNode(*form, open);
        auto* widget = form->findChild<QWidget*>(control);
        QVERIFY(widget);
        widget->setFocus();
        QVERIFY(widget->hasFocus());
        const std::string before = form->Outline().Selected()->Text();
        QTest::keyClick(widget, Qt::Key(key));
        QVERIFY(form->TreeView1->hasFocus());
        QCOMPARE(form->Outline().Selected()->Text(), before); // nothing else happened
    }

    void outlineDrawsAFocusFrameWhileFocused()
    {
        ClickNode(*form, open);
        const QRect row = form->TreeView1->NodeRect(open);
        const QColor frame = form->TreeView1->palette().color(QPalette::Active, QPalette::HighlightedText);
        // Pixels of the frame's colour along the top edge of the selected row.
        auto framePixels = [&] {
            const QImage image = form->TreeView1->viewport()->grab().toImage();
            int count = 0;
            for (int x = row.left(); x <= row.right(); ++x)
                count += image.pixelColor(x, row.top()) == frame;
            return count;
        };
        form->TreeView1->setFocus();
        QVERIFY(form->TreeView1->hasFocus());
        const int focused = framePixels();
        form->e_caption->setFocus();
        QVERIFY(!form->TreeView1->hasFocus());
        const int unfocused = framePixels();
        QVERIFY2(focused >= row.width() / 3 && unfocused < focused / 4,
            qPrintable(QString("%1 of %2 pixels with the focus, %3 without").arg(focused).arg(row.width()).arg(unfocused)));
    }

    void bitmapButtonsHandTheFocusToEachOther()
    {
        QTemporaryDir folder;
        const QString bmp = folder.filePath("one.bmp");
        {
            QFile out(bmp);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(OnePixelBmp());
        }
        ClickNode(*form, open);
        form->b_bit_open->setFocus();
        {
            FileDialogAnswer answer(bmp);
            QTest::keyClick(form->b_bit_open, Qt::Key_Space);
            QVERIFY(answer.Answered());
        }
        QVERIFY(!ItemOf(*form, open)->Bitmap().Empty());
        QVERIFY(form->b_bit_clear->isEnabled() && !form->b_bit_open->isEnabled());
        // (The window has the keyboard again once the dialog's window has gone.)
        QTRY_COMPARE(QApplication::focusWidget(), form->b_bit_clear);
        QTest::keyClick(form->b_bit_clear, Qt::Key_Space);
        QVERIFY(ItemOf(*form, open)->Bitmap().Empty());
        QCOMPARE(QApplication::focusWidget(), form->b_bit_open);
    }

private:
    std::unique_ptr<TMainForm> form;
    TTreeNode* file = nullptr;
    TTreeNode* open = nullptr;
    TTreeNode* tool = nullptr;
};

QTEST_MAIN(KeyboardReachTest)
#include "KeyboardReach_test.moc"
