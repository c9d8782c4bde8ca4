/*
 * Builds the designer's main window in code. Setup creates the client area's group boxes and
 * controls at fixed pixel places, then the two file dialogs, then the menu bar, its menus and the
 * outline's context menu, and stores each widget in the struct's public fields. Every widget gets
 * the window, the client area, a group box or a menu as its parent. PlaceControls later moves the
 * widgets to fit the current client size. ShowChangedBar and HideChangedBar switch the notice bar
 * through a flag that PlaceControls reads, so all three need Setup to have run first.
 */
#include "designer/TMainFormUi.h"

#include "base/TStreamLimits.h"
#include "designer/TAnsiValidator.h"
#include "designer/TFormFont.h"
#include "designer/TOutlineView.h"
#include "designer/TRecentFilesMenu.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {

// Geometry is relative to the parent, so a control inside a group box is placed from that box's
// top-left corner.
void Place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
}

// A label sizes itself to its text, as wide as its setting at least.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // With a width of 54 and a text whose hint is 60 wide, the label gets 60; the height stays as
    // given.
    Place(label, left, top, std::max(width, label->sizeHint().width()), height);
    return label;
}

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& text, int left, int top, bool checked)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    // Every check box gets the same 81 by 17 box; unlike a label, it does not widen for a longer
    // text.
    Place(box, left, top, 81, 17);
    box->setChecked(checked);
    return box;
}

QGroupBox* NewGroupBox(QWidget* parent, const char* name, const QString& title, int left, int top, int width, int height)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    Place(box, left, top, width, height);
    box->setAutoFillBackground(true); // opaque: the placeholder hides the panel below it
    return box;
}

QAction* NewAction(QObject* owner, const char* name, const QString& text, const QKeySequence& shortcut = {})
{
    auto* action = new QAction(text, owner);
    action->setObjectName(QString::fromLatin1(name));
    // The default empty sequence leaves the action without a shortcut, so callers may omit it.
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QAction* NewSeparator(QObject* owner, const char* name)
{
    auto* action = new QAction(owner);
    action->setObjectName(QString::fromLatin1(name));
    // Separators are actions too, so a menu's action list can mix them with entries, as the File
    // menu's addActions call does.
    action->setSeparator(true);
    return action;
}

QFileDialog* NewFileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode, const char* title)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    // Widget-based, so that they look and behave the same everywhere.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // The description of each filter names its pattern already: it is shown once.
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(QFileDialog::AnyFile); // no check that an opened file exists
    // The dialog appends this suffix when the chosen name has none, so a name typed as "menu"
    // becomes "menu.mp".
    dialog->setDefaultSuffix("mp");
    dialog->setWindowTitle(QString::fromLatin1(title));
    return dialog;
}

} // namespace

QFont TMainFormUi::FormFont()
{
    return TFormFont::Font();
}

void TMainFormUi::Setup(QMainWindow* window, const TAnsiCodec& codec)
{
    // PlaceControls is not called here: the widgets keep their creation places until it runs.
    CreateControls(window, codec);
    CreateDialogs(window);
    CreateMenus(window);
}

void TMainFormUi::CreateControls(QMainWindow* window, const TAnsiCodec& codec)
{
    // PlaceControls finds this widget again as GroupBox2's parent, so the outline's box must stay
    // its direct child.
    auto* client = new QWidget(window);
    client->setObjectName("ClientArea");
    window->setCentralWidget(client);

    // Created in this order: a later control lies above an earlier one.
    GroupBox3 = NewGroupBox(client, "GroupBox3", "Item properties", 192, 72, 185, 209);
    l_GroupIndex = NewLabel(GroupBox3, "l_GroupIndex", "Index:", 96, 137, 29, 13);
    l_Break = NewLabel(GroupBox3, "l_Break", "Multiplecolumn", 8, 160, 70, 13);
    l_Image = NewLabel(GroupBox3, "l_Image", "Item bitmap", 8, 64, 54, 13);
    l_caption = NewLabel(GroupBox3, "l_caption", "Item caption", 8, 24, 58, 13);
    cb_Visible = NewCheckBox(GroupBox3, "cb_Visible", "Visible", 8, 104, true);
    cb_Enabled = NewCheckBox(GroupBox3, "cb_Enabled", "Enabled", 8, 120, true);
    cb_Checked = NewCheckBox(GroupBox3, "cb_Checked", "Checked", 96, 120, false);
    cb_Default = NewCheckBox(GroupBox3, "cb_Default", "Default", 96, 104, false);
    cb_Radio = NewCheckBox(GroupBox3, "cb_Radio", "Radioitem", 8, 136, false);
    // Starts at "0", so a fresh form already shows a group index.
    e_GroupIndex = new QLineEdit("0", GroupBox3);
    e_GroupIndex->setObjectName("e_GroupIndex");
    Place(e_GroupIndex, 144, 135, 33, 21);
    b_bit_open = new QPushButton("Open bitmap", GroupBox3);
    b_bit_open->setObjectName("b_bit_open");
    Place(b_bit_open, 6, 80, 83, 17);
    b_bit_clear = new QPushButton("Delete bitmap", GroupBox3);
    b_bit_clear->setObjectName("b_bit_clear");
    Place(b_bit_clear, 96, 80, 81, 17);
    // Starts off, since there is no bitmap to delete yet.
    b_bit_clear->setEnabled(false);
    cb_Break = new QComboBox(GroupBox3);
    cb_Break->setObjectName("cb_Break");
    Place(cb_Break, 8, 176, 169, 21);
    cb_Break->addItems({"No", "Break", "BarBreak"});
    // Index -1 shows the box empty, with none of its three entries chosen, until a value is set.
    cb_Break->setCurrentIndex(-1);
    e_caption = new QLineEdit(GroupBox3);
    e_caption->setObjectName("e_caption");
    Place(e_caption, 8, 40, 169, 21);
    // The validator is a child of the field and checks each edit against the codec and the caption
    // byte limit that the stream also uses.
    e_caption->setValidator(new TAnsiValidator(codec, TStreamLimits::MaxCaptionBytes, e_caption));

    // It has the same geometry as GroupBox3 and is made after it, so it lies on top and covers the
    // item panel; hiding it reveals the panel.
    DummyGroupBox = NewGroupBox(client, "DummyGroupBox", "Item properties", 192, 72, 185, 209);
    Bevel1 = new QFrame(DummyGroupBox);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Place(Bevel1, 8, 90, 169, 25);
    l_dummy = new QLabel(PlaceholderText, DummyGroupBox);
    l_dummy->setObjectName("l_dummy");
    l_dummy->setAlignment(Qt::AlignCenter);
    {
        // Centred on its setting's place, widened when the font needs it.
        const int width = std::min(std::max(148, l_dummy->sizeHint().width()), 185 - 4);
        Place(l_dummy, 16 + 148 / 2 - width / 2, 96, width, 13);
    }

    // It holds no children; its title is its only content.
    GroupBox1 = NewGroupBox(client, "GroupBox1", "Click here", 192, 280, 185, 65);

    GroupBox2 = NewGroupBox(client, "GroupBox2", "Items", 8, 0, 177, 345);
    Label2 = NewLabel(GroupBox2, "Label2", "Items of menu", 8, 24, 66, 13);
    TreeView1 = new TOutlineView(GroupBox2);
    TreeView1->setObjectName("TreeView1");
    Place(TreeView1, 8, 40, 161, 297);
    TreeView1->setIndentation(19);
    TreeView1->setFont(FormFont()); // its own font: the same face and size (character set aside)

    GroupBox4 = NewGroupBox(client, "GroupBox4", "Menu", 192, 0, 185, 73);
    l_Align = NewLabel(GroupBox4, "l_Align", "Menu alignment", 8, 24, 75, 13);
    cb_Align = new QComboBox(GroupBox4);
    cb_Align->setObjectName("cb_Align");
    Place(cb_Align, 8, 40, 169, 21);
    cb_Align->addItems({"Left", "Center", "Right"});
    cb_Align->setCurrentIndex(-1);

    ChangedBar = new QFrame(client);
    ChangedBar->setObjectName("ChangedBar");
    ChangedBar->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // It is filled so that, when shown, it covers whatever lies under it.
    ChangedBar->setAutoFillBackground(true);
    l_changed = new QLabel(ChangedBar);
    l_changed->setObjectName("l_changed");
    l_changed->setWordWrap(true);
    l_changed->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    b_reload = new QPushButton("Reload", ChangedBar);
    b_reload->setObjectName("b_reload");
    b_dismiss = new QPushButton("Dismiss", ChangedBar);
    b_dismiss->setObjectName("b_dismiss");
    // It stays hidden until ShowChangedBar, which also gives it and its children their geometry;
    // before that they have none.
    ChangedBar->hide();

    // Tab order: the window's controls GroupBox1, GroupBox2, GroupBox3, GroupBox4, DummyGroupBox,
    // each with its own controls in their order; only these take the focus.
    for (QWidget* w : std::initializer_list<QWidget*>{GroupBox1, GroupBox2, GroupBox3, GroupBox4, DummyGroupBox, Label2})
        w->setFocusPolicy(Qt::NoFocus);
    // This array is the tab order: Tab moves from each widget to the next, from the outline to the
    // alignment box.
    QWidget* const order[] = {TreeView1, cb_Visible, cb_Enabled, cb_Checked, cb_Default, cb_Radio,
                              e_GroupIndex, b_bit_open, b_bit_clear, cb_Break, e_caption, cb_Align};
    // The loop stops one short of the end and pairs each widget with its successor, so 12 widgets
    // give 11 setTabOrder calls.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);

    // Names for assistive technology. The labels beside the controls are tied to them (a reader
    // on Linux names a combo box by its label only); the rest are named where no text of their
    // own does.
    l_caption->setBuddy(e_caption);
    l_GroupIndex->setBuddy(e_GroupIndex);
    l_Break->setBuddy(cb_Break);
    l_Align->setBuddy(cb_Align);
    Label2->setBuddy(TreeView1);
    // The outline has no text of its own, so its name comes from here and its description lists
    // its keys.
    TreeView1->setAccessibleName("Items of menu");
    TreeView1->setAccessibleDescription("The menu's items as an outline: Insert adds, Delete deletes, F2 renames");
    e_caption->setAccessibleName("Item caption");
    e_GroupIndex->setAccessibleName("Group index");
    cb_Break->setAccessibleName("Multiplecolumn");
    cb_Break->setAccessibleDescription("Whether the item starts a new column: No, Break or BarBreak");
    cb_Align->setAccessibleName("Menu alignment");
    l_Image->setAccessibleName("Item bitmap");
    b_bit_open->setAccessibleName("Open item bitmap");
    b_bit_clear->setAccessibleName("Delete item bitmap");
    GroupBox1->setAccessibleName("Click here");
    GroupBox1->setAccessibleDescription("Click to try the menu at the pointer (F5 from the keyboard)");
    // It uses the same constant as the label's initial text, so the two match.
    l_dummy->setAccessibleName(PlaceholderText);
}

namespace {

// The places of the outline's box and the outline at the smallest client area, without the bar.
constexpr int ItemsBoxTop = 0, ItemsBoxHeight = 345, OutlineWidth = 161, OutlineHeight = 297;
// At ClientWidth by ClientHeight, extraWidth and extraHeight are both zero; PanelLeft is the
// panels' x there, as in CreateControls.
constexpr int ClientWidth = 385, ClientHeight = 353, PanelLeft = 192;
// The bar's room: at least its text and buttons, at most what leaves the outline a few rows.
constexpr int BarWidth = 177, BarMargin = 4, BarButtonHeight = 21, BarMaxHeight = 160;

} // namespace

void TMainFormUi::ShowChangedBar(const QString& text)
{
    l_changed->setText(text);
    l_changed->setToolTip(text);
    // The flag is set before PlaceControls so that it computes the bar's height and places the
    // bar.
    FChangedBarShown = true;
    PlaceControls();
    ChangedBar->show();
    // The bar is raised so that it stays above the client's other children.
    ChangedBar->raise();
}

void TMainFormUi::HideChangedBar()
{
    ChangedBar->hide();
    // The flag is cleared before re-placing, so the outline's box takes back the bar's room from
    // the top.
    FChangedBarShown = false;
    PlaceControls();
}

void TMainFormUi::PlaceControls()
{
    // This relies on GroupBox2's parent being the client area made in CreateControls, so Setup
    // must have run.
    const QWidget* client = GroupBox2->parentWidget();
    // A client smaller than 385 by 353 counts as no extra, so widgets never shrink below their
    // creation size.
    const int extraWidth = std::max(0, client->width() - ClientWidth);
    const int extraHeight = std::max(0, client->height() - ClientHeight);

    // The panels keep their size and their distance from the right edge.
    for (QWidget* panel : std::initializer_list<QWidget*>{GroupBox3, DummyGroupBox, GroupBox1, GroupBox4})
        panel->move(PanelLeft + extraWidth, panel->y());

    // The left column takes the rest: the bar at its top when shown, the outline's box below it.
    const int columnWidth = BarWidth + extraWidth;
    int barHeight = 0;
    if (FChangedBarShown) {
        const int textWidth = columnWidth - 2 * BarMargin;
        const int textHeight = l_changed->heightForWidth(textWidth);
        // The height is the text, a button and three margins, capped at 160: a 26-pixel text gives
        // 4+26+4+21+4 = 59, and a 200-pixel text gives 160.
        barHeight = std::min(BarMaxHeight, BarMargin + textHeight + BarMargin + BarButtonHeight + BarMargin);
        // This equals textHeight unless the cap applies; at 160 the label gets 127 pixels and the
        // rest of its text is cut off.
        const int textRoom = barHeight - 3 * BarMargin - BarButtonHeight;
        Place(ChangedBar, 8, ItemsBoxTop, columnWidth, barHeight);
        Place(l_changed, BarMargin, BarMargin, textWidth, textRoom);
        // The width comes from BarWidth, not columnWidth, so both buttons stay (177 - 8 - 4) / 2 =
        // 82 wide; a wider column only spreads them apart, Reload at the left and Dismiss at the
        // right.
        const int buttonWidth = (BarWidth - 2 * BarMargin - BarMargin) / 2;
        Place(b_reload, BarMargin, barHeight - BarMargin - BarButtonHeight, buttonWidth, BarButtonHeight);
        Place(b_dismiss, columnWidth - BarMargin - buttonWidth, barHeight - BarMargin - BarButtonHeight, buttonWidth,
              BarButtonHeight);
    }
    // The outline's box starts below the bar and gives up that height: at the smallest client with
    // a 59-pixel bar, it starts at y 59 with height 286.
    Place(GroupBox2, 8, ItemsBoxTop + barHeight, columnWidth, ItemsBoxHeight + extraHeight - barHeight);
    // The outline keeps its place in the box and grows by the same extra: 161 by 297 at the
    // smallest client, 261 by 397 at 485 by 453 without the bar.
    TreeView1->resize(OutlineWidth + extraWidth, OutlineHeight + extraHeight - barHeight);
}

void TMainFormUi::CreateDialogs(QMainWindow* window)
{
    SaveDialog = NewFileDialog(window, "SaveDialog", QFileDialog::AcceptSave, "Save project");
    // Save project and Save menu ask themselves, once for every file they would replace.
    SaveDialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    OpenDialog = NewFileDialog(window, "OpenDialog", QFileDialog::AcceptOpen, "Load project");
}

void TMainFormUi::CreateMenus(QMainWindow* window)
{
    QMenuBar* bar = window->menuBar();
    // The menu bar stays inside the window on every platform rather than moving to a system-wide
    // bar.
    bar->setNativeMenuBar(false);
    NFile = bar->addMenu("&File");
    NFile->setObjectName("NFile");
    Newproject1 = NewAction(window, "Newproject1", "&New project...", QKeySequence(Qt::CTRL | Qt::Key_N));
    N2 = NewAction(window, "N2", "&Save project...", QKeySequence(Qt::CTRL | Qt::Key_S));
    N3 = NewAction(window, "N3", "&Load project...", QKeySequence(Qt::CTRL | Qt::Key_O));
    N5 = NewSeparator(window, "N5");
    Savemenu1 = NewAction(window, "Savemenu1", "Save &menu...", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S));
    Loadmenu1 = NewAction(window, "Loadmenu1", "Load m&enu...", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_O));
    N4 = NewSeparator(window, "N4");
    // This submenu is parented to the File menu; its menuAction places it among File's entries.
    NRecentfiles = new TRecentFilesMenu(QStringLiteral("&Recent files"), NFile);
    NRecentfiles->setObjectName("NRecentfiles");
    N6 = NewSeparator(window, "N6");
    Exit1 = NewAction(window, "Exit1", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Entries appear in this list's order, separators included.
    NFile->addActions({Newproject1, N2, N3, N5, Savemenu1, Loadmenu1, N4, NRecentfiles->menuAction(), N6, Exit1});

    NEdit = bar->addMenu(QStringLiteral("&Edit"));
    NEdit->setObjectName("NEdit");
    NUndo = NewAction(window, "NUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    NRedo = NewAction(window, "NRedo", "&Redo");
    // Redo answers to two keys; the first one is shown beside the entry.
    NRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z)});
    NCut = NewAction(window, "NCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X));
    NCopy = NewAction(window, "NCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    NPaste = NewAction(window, "NPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    NDuplicate = NewAction(window, "NDuplicate", "&Duplicate", QKeySequence(Qt::CTRL | Qt::Key_D));
    NEdit->addActions({NUndo, NRedo});
    NEdit->addSeparator();
    NEdit->addActions({NCut, NCopy, NPaste, NDuplicate});
    NEdit->addSeparator();
    NMoveUp = NewAction(window, "NMoveUp", "&Move up", QKeySequence(Qt::ALT | Qt::Key_Up));
    NMoveDown = NewAction(window, "NMoveDown", "Move do&wn", QKeySequence(Qt::ALT | Qt::Key_Down));
    NMoveOut = NewAction(window, "NMoveOut", "Move &out", QKeySequence(Qt::ALT | Qt::Key_Left));
    NMoveIn = NewAction(window, "NMoveIn", "Move &in", QKeySequence(Qt::ALT | Qt::Key_Right));
    NAddAfter = NewAction(window, "NAddAfter", "&Add after", QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    NRename = NewAction(window, "NRename", "Re&name", QKeySequence(Qt::Key_F2));
    NEdit->addActions({NMoveUp, NMoveDown, NMoveOut, NMoveIn});
    NEdit->addSeparator();
    NEdit->addActions({NAddAfter, NRename});

    NTree = bar->addMenu("&Tree");
    NTree->setObjectName("NTree");
    NAdditem = NewAction(window, "NAdditem", "&Add item", QKeySequence(Qt::Key_Insert));
    NDeleteitem = NewAction(window, "NDeleteitem", "&Delete item", QKeySequence(Qt::Key_Delete));
    NTree->addActions({NAdditem, NDeleteitem});
    NCheckdesign = NewAction(window, "NCheckdesign", "&Check design...");
    NTree->addAction(NCheckdesign);
    // The preview from the keyboard: pops the menu up where a click into "Click here" would.
    NTrymenu = NewAction(window, "NTrymenu", "&Try menu", QKeySequence(Qt::Key_F5));
    NTree->addAction(NTrymenu);
    // The menu as the plug-in shows it, always in sight, in a window beside this one.
    NLiveView = NewAction(window, "NLiveView", "&Live view", QKeySequence(Qt::CTRL | Qt::Key_L));
    // The action is checkable, so its check mark shows whether the view is on.
    NLiveView->setCheckable(true);
    NTree->addAction(NLiveView);

    Help1 = bar->addMenu("&Help");
    Help1->setObjectName("Help1");
    About1 = NewAction(window, "About1", "&About");
    Help1->addAction(About1);

    // The outline's context menu. Its keys are taken by the outline itself while it has the
    // focus (see TOutlineView); here they are only shown.
    LV_Menu = new QMenu(window);
    LV_Menu->setObjectName("LV_Menu");
    N_LV_Add = NewAction(LV_Menu, "N_LV_Add", "Add", QKeySequence(Qt::Key_Insert));
    N_LV_Edit = NewAction(LV_Menu, "N_LV_Edit", "Edit");
    N_LV_Del = NewAction(LV_Menu, "N_LV_Del", "Delete", QKeySequence(Qt::Key_Delete));
    for (QAction* action : {N_LV_Add, N_LV_Del}) {
        // Insert and Delete are also the keys of the window's NAdditem and NDeleteitem; the widget
        // context limits these two to the context menu itself, so the window does not hold each
        // key twice.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
    }
    // Edit stays in the menu but hidden, keeping its place between Add and Delete.
    N_LV_Edit->setVisible(false);
    LV_Menu->addActions({N_LV_Add, N_LV_Edit, N_LV_Del});
}
