/*
 * Builds the About dialog: a fixed-size window with one plain text editor that shows the guide
 * from kGuide. The text is scrolled to its start and the dialog is centred on the desktop.
 * GuideLines turns the Latin-1 entries into lines, which the constructor joins with line ends.
 */
#include "designer/TForm2.h"

#include "designer/TFormFont.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>

namespace {

// Each entry is one line of the guide; several keep the blank they end with. The last is empty.
const char* const kGuide[] = {
    "What is Vantrel?",
    "It is the utility for visual creation of the menu. The created ",
    "menu can be used with ",
    "Corvane v1.1. For this purpose use LoadMenuFromFile ",
    "procedure of a plug-in.",
    "How to use?",
    "Start Vantrel.",
    "You see four fields.",
    "The first field - Menu - contains the dropping out list \" Menu ",
    "alignment \".",
    "Here you can adjust the menu so that it appeared at the ",
    "left, on the right or on ",
    "centre concerning the cursor.",
    "The following field - Click here - allows you to check up the ",
    "created menu.",
    "Field - Items - it is intended for creation of structure of the ",
    "menu. Right-click on the ",
    "item \" Menu... \" to create the new item. Click on already ",
    "existing item will create a ",
    "submenu.",
    "Field - Item properties - it is intended for adjustment of items. ",
    "Change parameters of ",
    "properties and look result, clicking in a field \" Click here \".",
    "To save the project, select from the main menu the item \" ",
    "Save project \". The ",
    "program will create two files: the file with *.mp extension (the ",
    "file of the project) and ",
    "the file with *.pum extension (the file of the menu). If you ",
    "want to save only the ",
    "menu, select the item \" Save menu \". To load already ",
    "created menu, select the ",
    "choice \" Load menu \". The header of the program will be \" ",
    "Custom menu \" and ",
    "editing will not be accessible.",
    "",
};

} // namespace

TForm2::TForm2(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName("Form2");
    setWindowTitle("About");
    setFont(TFormFont::Font());
    // The editor's 8-pixel margins fit the fixed size exactly: 8 + 313 + 8 = 329 wide and 8 + 177
    // + 8 = 193 high.
    setFixedSize(329, 193);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(8, 8, 313, 177);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setReadOnly(false);
    // Joining with '\n' after the empty last entry ends the text with a line end.
    Memo1->setPlainText(GuideLines().join(QChar('\n')));
    // The cursor goes to the start, so the guide opens at its first line.
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->setFocus();

    // Centred on the whole desktop.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->virtualGeometry();
        // Example: on a 3840 by 1080 desktop, QRect::center gives (1919, 539), and half the size
        // is (164, 96), so the top-left goes to (1755, 443).
        move(desktop.center() - QPoint(width() / 2, height() / 2));
    }
}

QStringList TForm2::GuideLines()
{
    QStringList lines;
    // Each Latin-1 entry becomes one list entry, the empty last one included.
    for (const char* line : kGuide)
        lines << QString::fromLatin1(line);
    return lines;
}
