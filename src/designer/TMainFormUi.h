#pragma once
// The main window's controls, menus, actions and file dialogs, and their creation: the
// layout of the window. The window inherits this struct, so that its handlers and the tests
// reach every control by its name (form->cb_Align, form->Loadmenu1).
//
// Setup creates only widgets: it connects no handler, installs no event filter and fills no
// list; the window does that afterwards.
#include "designer/TRecentFilesMenu.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFont;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class TAnsiCodec;
class TOutlineView;

struct TMainFormUi {
    // The placeholder's texts: over an item that has no panel, and in Menu mode.
    static constexpr const char* PlaceholderText = "Item is a root menu or separator";
    static constexpr const char* MenuModeText = "Menu mode (edit is not allowed)";

    // Creates the controls as children of window, the caption field's validator for codec, the
    // file dialogs and the menus (File, Edit, Tree, Help, and the outline's context menu).
    void Setup(QMainWindow* window, const TAnsiCodec& codec);

    // The window's font: one whose texts fit the fixed layout (the outline's stored font setting
    // stays "MS Sans Serif", height -11).
    static QFont FormFont();

    // The bar that tells of the design's files changed or removed by another program: above the
    // outline's box, directly below the menu bar, taking its room from the outline. Hidden, the
    // layout is the one of the smallest client area, widened by what the window has more.
    void ShowChangedBar(const QString& text);
    void HideChangedBar();

    // Places the controls for the client area's size: the outline and its box take the width and
    // height beyond 385 x 353, the panels keep their size at the right. Only the widgets move:
    // the outline's stored bounds stay the model's.
    void PlaceControls();

    // --- Controls ---------------------------------------------------------------------------
    QGroupBox* GroupBox3 = nullptr;
    QLabel* l_GroupIndex = nullptr;
    QLabel* l_Break = nullptr;
    QLabel* l_Image = nullptr;
    QLabel* l_caption = nullptr;
    QCheckBox* cb_Visible = nullptr;
    QCheckBox* cb_Enabled = nullptr;
    QCheckBox* cb_Checked = nullptr;
    QCheckBox* cb_Default = nullptr;
    QCheckBox* cb_Radio = nullptr;
    QLineEdit* e_GroupIndex = nullptr;
    QPushButton* b_bit_open = nullptr;
    QPushButton* b_bit_clear = nullptr;
    QComboBox* cb_Break = nullptr;
    QLineEdit* e_caption = nullptr;
    QGroupBox* DummyGroupBox = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* l_dummy = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label2 = nullptr;
    TOutlineView* TreeView1 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* l_Align = nullptr;
    QComboBox* cb_Align = nullptr;
    QFrame* ChangedBar = nullptr;
    QLabel* l_changed = nullptr;
    QPushButton* b_reload = nullptr;
    QPushButton* b_dismiss = nullptr;

    QFileDialog* SaveDialog = nullptr;
    QFileDialog* OpenDialog = nullptr;

    QMenu* NFile = nullptr;
    QAction* Newproject1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N5 = nullptr;
    QAction* Savemenu1 = nullptr;
    QAction* Loadmenu1 = nullptr;
    QAction* N4 = nullptr;
    // "Recent files", between Load menu and Exit: disabled while the list is empty.
    TRecentFilesMenu* NRecentfiles = nullptr;
    QAction* N6 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* NTree = nullptr;
    QAction* NAdditem = nullptr;
    QAction* NDeleteitem = nullptr;
    QAction* NCheckdesign = nullptr;
    QAction* NTrymenu = nullptr; // "Try menu" (F5): the preview at the centre of "Click here"
    QAction* NLiveView = nullptr; // "Live view" (Ctrl+L): shows or hides the live view
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;

    // The Edit menu, between File and Tree. Its entries are disabled while they have nothing to
    // act on (the window's UpdateEditMenu), unlike those of the other menus.
    QMenu* NEdit = nullptr;
    QAction* NUndo = nullptr;
    QAction* NRedo = nullptr;
    QAction* NCut = nullptr;
    QAction* NCopy = nullptr;
    QAction* NPaste = nullptr;
    QAction* NDuplicate = nullptr;
    QAction* NMoveUp = nullptr;
    QAction* NMoveDown = nullptr;
    QAction* NMoveOut = nullptr;
    QAction* NMoveIn = nullptr;
    QAction* NAddAfter = nullptr;
    QAction* NRename = nullptr;

    QMenu* LV_Menu = nullptr;
    QAction* N_LV_Add = nullptr;
    QAction* N_LV_Edit = nullptr;
    QAction* N_LV_Del = nullptr;

private:
    bool FChangedBarShown = false;

    void CreateControls(QMainWindow* window, const TAnsiCodec& codec);
    void CreateDialogs(QMainWindow* window);
    void CreateMenus(QMainWindow* window);
};
