// Cut, Copy, Paste and Duplicate of outline branches: the clipboard's two forms, the unique
// captions of pasted nodes, pasting plain text, and clipboard contents that paste nothing.
#include "DesignerTestSupport.h"
#include "model/OutlineFixture.h"

#include "designer/TMenuClipboard.h"
#include "model/TUndoHistory.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QMenu>
#include <QMimeData>
#include <QTest>

using namespace DesignerTest;

class ClipboardTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form = std::make_unique<TMainForm>();
        QVERIFY(ShowActive(*form));
        // QTRY_VERIFY polls until the outline has taken focus after the window is shown, so the
        // first shortcut a test sends is not lost while focus is still settling.
        QTRY_VERIFY(form->TreeView1->hasFocus());
        // Menu...(File(Open(Recent),Close),Edit); Open is checked and has a bitmap.
        TTreeNode* file = AddNode(*form, Root(*form), "File");
        TTreeNode* open = AddNode(*form, file, "Open");
        AddNode(*form, open, "Recent");
        AddNode(*form, file, "Close");
        AddNode(*form, Root(*form), "Edit");
        file->Expand();
        // The checked state and the one-pixel bitmap give Open properties beyond its caption;
        // MenuPropsText shows them as "[checked,bitmap 1x1]", which proves a copy carries more
        // than the text.
        TMenuItem* item = ItemOf(*form, open);
        item->SetChecked(true);
        item->Bitmap().LoadFromBmp(kOnePixelBmp);
        // With Open selected, Copy and Cut take the branch Open(Recent), and Paste and Duplicate
        // insert after the selected node; every expected dump below starts from this selection.
        form->Outline().SetSelected(open);
        // Clearing the history after building makes UndoCount count only the steps a test takes,
        // and clearing the clipboard keeps one test's copy from feeding a later paste.
        form->History().Clear();
        QApplication::clipboard()->clear();
    }
    void cleanup() { form.reset(); }

    void copyPutsItemsAndIndentedText()
    {
        Key(Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data && data->hasFormat(TMenuClipboard::MimeType));
        // The plain-text form indents each level by two spaces and ends every line, the last one
        // too, with a newline.
        QCOMPARE(data->text(), QString("Open\n  Recent\n"));
        QCOMPARE(form->History().UndoCount(), std::size_t(0)); // a copy changes nothing
        // What the clipboard holds reads back with the properties.
        const auto menu = TMenuClipboard::Decode(*data, form->Codec());
        QCOMPARE(MenuPropsText(menu->Items()), std::string("Open[checked,bitmap 1x1](Recent)"));
    }

    // Pasted and duplicated nodes keep the copied properties; a caption a new sibling has
    // already is numbered. Each command selects the node it made, so the next one goes after it.
    void pasteAndDuplicateNumberTakenCaptions()
    {
        Key(Qt::Key_C, Qt::ControlModifier);
        Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->Outline().Selected()->Text(), std::string("Open 2"));
        Key(Qt::Key_D, Qt::ControlModifier); // a copy of "Open 2"
        QCOMPARE(form->Outline().Selected()->Text(), std::string("Open 2 2"));
        // The clipboard still holds Open; Open and Open 2 are already siblings, so this paste
        // becomes Open 3, placed after the selected Open 2 2.
        Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Dump(Root(*form)),
                 std::string("Menu...(File(Open(Recent),Open 2(Recent),Open 2 2(Recent),Open 3(Recent),Close),Edit)"));
        QCOMPARE(MenuPropsText(form->State().DesignMenu()->Items()),
                 std::string("File(Open[checked,bitmap 1x1](Recent),Open 2[checked,bitmap 1x1](Recent),"
                             "Open 2 2[checked,bitmap 1x1](Recent),Open 3[checked,bitmap 1x1](Recent),Close),Edit"));
        QCOMPARE(form->Outline().Selected()->Text(), std::string("Open 3"));
        QVERIFY(form->cb_Checked->isChecked()); // the panel shows the pasted item
        QCOMPARE(form->e_caption->text(), QString("Open 3"));
        // Three steps: two pastes and one duplicate; the copy added none.
        QCOMPARE(form->History().UndoCount(), std::size_t(3));
        // On the root: first below it, under its own caption there.
        ClickNode(*form, Root(*form));
        // The root's children are File and Edit, so no sibling is called Open and the pasted node
        // keeps its caption unnumbered.
        Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Root(*form)->GetFirstChild()->Text(), std::string("Open"));
        QCOMPARE(ItemOf(*form, Root(*form)->GetFirstChild())->Checked(), true);
    }

    void cutIsOneStep()
    {
        const std::string before = Dump(Root(*form));
        // Cut removes Open together with its child Recent as a single undo step.
        Key(Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(Close),Edit)"));
        QCOMPARE(form->History().UndoCount(), std::size_t(1));
        ClickNode(*form, FindText(Root(*form), "Edit"));
        Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Dump(Root(*form)), std::string("Menu...(File(Close),Edit,Open(Recent))"));
        QVERIFY(ItemOf(*form, FindText(Root(*form), "Open"))->Checked());
        // The first undo takes back the paste and the second takes back the cut, which restores
        // the tree from init.
        Key(Qt::Key_Z, Qt::ControlModifier);
        Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Dump(Root(*form)), before);
    }

    void plainTextPastesCaptions()
    {
        // As the expected dump shows, a line nests under the last shallower one: Beta (tab) and
        // Delta (two spaces) go under Alpha, Gamma (four) under Beta, and Deep (eight) under
        // Delta; the CRLF and the empty line add no node.
        QApplication::clipboard()->setText("Alpha\n\tBeta\n    Gamma\r\n\n  Delta\n        Deep\n");
        Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Dump(Root(*form)),
                 std::string("Menu...(File(Open(Recent),Alpha(Beta(Gamma),Delta(Deep)),Close),Edit)"));
        QCOMPARE(MenuPropsText(form->State().DesignMenu()->Items()),
                 std::string("File(Open[checked,bitmap 1x1](Recent),Alpha(Beta(Gamma),Delta(Deep)),Close),Edit"));
        QCOMPARE(form->Outline().Selected()->Text(), std::string("Alpha")); // the last (only) top node
    }

    void badContentsPasteNothingAndSayWhy_data()
    {
        QTest::addColumn<QByteArray>("menuData");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The explicit length 16 keeps the trailing NUL byte in the data; the text "x" is also
        // set, yet the damaged menu data is what gets reported.
        QTest::newRow("damaged menu data") << QByteArray("TPF0\x0aTPopupMenu\x00", 16) << QString("x")
                                           << "Nothing was pasted. The menu items on the clipboard are damaged: ";
        QTest::newRow("nothing usable") << QByteArray() << QString()
                                        << "Nothing was pasted. The clipboard holds neither menu items nor text";
        QTest::newRow("blank lines") << QByteArray() << QString("\n  \n\t\n")
                                     << "Nothing was pasted. The clipboard text holds no caption";
        // The second line has 256 characters, one over the 255-byte limit, and the message names
        // that line.
        QTest::newRow("too long a caption") << QByteArray() << QString("A\n") + QString(256, QChar('x'))
                                            << "Nothing was pasted. Line 2 of the clipboard text is longer than 255 bytes";
    }

    void badContentsPasteNothingAndSayWhy()
    {
        QFETCH(QByteArray, menuData);
        QFETCH(QString, text);
        QFETCH(QString, message);
        auto* data = new QMimeData;
        if (!menuData.isEmpty())
            data->setData(TMenuClipboard::MimeType, menuData);
        if (!text.isEmpty())
            data->setText(text);
        // With neither form given, an unrelated image format keeps the clipboard non-empty while
        // it still holds nothing that can be pasted.
        if (menuData.isEmpty() && text.isEmpty())
            data->setData("image/png", QByteArray("png"));
        QApplication::clipboard()->setMimeData(data);
        const std::string before = Dump(Root(*form));
        ModalAnswer answer(PressOk, false, "QMessageBox");
        Key(Qt::Key_V, Qt::ControlModifier);
        QVERIFY(answer.Answered());
        QVERIFY2(answer.Text().startsWith(message), qPrintable(answer.Text()));
        // A refused paste leaves both the tree and the undo history as they were.
        QCOMPARE(Dump(Root(*form)), before);
        QCOMPARE(form->History().UndoCount(), std::size_t(0));
    }

    // In an edit field the keys are the field's own.
    void editFieldsKeepTheirKeys()
    {
        ClickNode(*form, FindText(Root(*form), "Close"));
        form->e_caption->setFocus();
        form->e_caption->selectAll();
        // While e_caption has focus, Ctrl+C copies the field's selected text as plain text only,
        // without the menu-items format.
        QTest::keyClick(form->e_caption, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("Close"));
        QVERIFY(!QApplication::clipboard()->mimeData()->hasFormat(TMenuClipboard::MimeType));
    }

    void rootAndMenuModeHaveNothingToCopy()
    {
        ClickNode(*form, Root(*form));
        // Emitting aboutToShow by hand runs the Edit menu's enabling update without opening the
        // menu.
        emit form->NEdit->aboutToShow();
        QVERIFY(!form->NCopy->isEnabled() && !form->NCut->isEnabled() && !form->NDuplicate->isEnabled());
        // On the root only Paste stays enabled, because it inserts below the root; after switching
        // to Menu mode Paste is disabled too.
        QVERIFY(form->NPaste->isEnabled());
        form->ModeSwitch("Menu");
        emit form->NEdit->aboutToShow();
        QVERIFY(!form->NPaste->isEnabled());
    }

private:
    void Key(Qt::Key key, Qt::KeyboardModifiers mods)
    {
        // Shortcuts reach the outline only while the form is the active window, so the form is
        // activated again when another window, such as a message box, has taken over.
        if (!form->isActiveWindow()) {
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
        }
        form->TreeView1->setFocus();
        QTest::keyClick(form->TreeView1, key, mods);
    }

    std::unique_ptr<TMainForm> form;
};

QTEST_MAIN(ClipboardTest)
#include "Clipboard_test.moc"
