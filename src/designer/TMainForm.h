#pragma once
// The designer's main window: the outline of the menu's items, the property panel of the
// selected item (sharing its place with a placeholder), the alignment box, the preview box,
// the main menu and the outline's context menu, with every handler of the designer.
//
// Handlers run inside one another as the controls report changes made from code: a check box
// reports a change of state (toggled), an edit field a change of text (textChanged), the outline
// a change of its selected node; choosing a combo box entry from code reports nothing (the
// handlers listen to activated). A nested handler completes before the statement that caused it
// goes on, and an exception it raises goes on from that statement, up to the outermost handler;
// there the default error report shows it and the program goes on.
//
// The model side: the window's component "MainForm" owns the outline's tree view component
// "TreeView1", the outline's context menu "LV_Menu" and the test menu "TestMenu" with its item
// "N1", and, through the designer state, DesignMenu and the items the designer creates.
#include "designer/TEditSteps.h"
#include "designer/THandlerRunner.h"
#include "designer/TMainFormUi.h"
#include "model/TDesignerState.h"
#include "model/TUndoHistory.h"
#include "model/TTreeViewListener.h"
#include "stream/TSavedDesign.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QDialog;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TAnsiCodec;
class TComponent;
class TDesignerState;
class TLiveView;
class TMenuItem;
class TOutlineModel;
class TOutlineView;
class TPopupMenu;
class TTreeNode;
class TTreeView;

class TMainForm : public QMainWindow, public TMainFormUi, private TTreeViewListener {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // --- The model side ---------------------------------------------------------------------
    // The component that stands for this window: owner of the components below and of every
    // menu and item the designer makes. The file commands register it with the stream layer.
    TComponent* Form() const { return FForm.get(); }
    // The outline's nodes and settings ("TreeView1").
    TTreeView& Outline() const { return *FOutline; }
    // The outline's context menu as a component ("LV_Menu"), which the outline refers to.
    TPopupMenu* LV_MenuComponent() const { return FLV_Menu; }
    // The never shown test menu ("TestMenu") and its item "N1", whose click handler Add gives
    // to every item it creates.
    TPopupMenu* TestMenu() const { return FTestMenu; }
    TMenuItem* N1() const { return FN1; }
    // DesignMenu, CurrentItem, TemplateItem, CurrentPath and the path operations.
    TDesignerState& State() const { return *FState; }
    const TAnsiCodec& Codec() const { return FCodec; }
    // True in Menu mode (a loaded menu, editing not allowed).
    bool MenuMode() const { return FMenuMode; }
    // True when what Save project would write now differs from what was last saved or loaded
    // (never in Menu mode), and when another program has changed or removed one of the design's
    // files since (CheckFilesOnDisk). The window's title then ends with "*".
    bool Unsaved();

    // Converting between the window's texts and the model's 8-bit texts.
    QString ToText(const std::string& bytes) const;
    // Raises EConvertError when the code page cannot hold a character of text.
    std::string ToBytes(const QString& text) const;

    // Runs a file dialog modally; true when the user accepted a file.
    bool Execute(QFileDialog* dialog);
    // The file that a dialog's last run chose (empty when none).
    static QString FileName(const QFileDialog* dialog);
    // Runs a modal dialog or menu: the handlers that run meanwhile are outermost handlers. A
    // dialog's completion lists close with it, and the keyboard comes back to this window.
    int ExecModal(QDialog& dialog);
    QAction* ExecModal(QMenu& menu, const QPoint& globalPos);
    // The input box: a modal dialog with a title, a prompt, an edit field of at most 255 bytes
    // holding value, "OK" and "Cancel". Returns the edited text on OK, value on Cancel.
    QString InputBox(const QString& caption, const QString& prompt, const QString& value);

    // --- Start-up and modes -----------------------------------------------------------------
    void FormCreate();
    // "Project" or "Menu" switch the mode; any other text changes nothing.
    void ModeSwitch(const QString& mode);
    void Exit1Click();
    // Asks "Save changes to the project?" when there are unsaved changes; true when the command
    // that asks may go on (nothing unsaved, Discard, or Save that saved the project).
    bool AskToSave();

    // --- Selection and property panel -------------------------------------------------------
    void TreeView1Change();
    void TreeView1Click();
    void TreeChange();
    void ResetCBs();
    void e_captionChange();
    void cb_VisibleClick();
    void cb_EnabledClick();
    void cb_CheckedClick();
    void cb_DefaultClick();
    void cb_RadioClick();
    // Receives the typed character; replaces it with the null character to discard it.
    void e_GroupIndexKeyPress(QChar& key);
    void cb_BreakChange();
    void b_bit_openClick();
    void b_bit_clearClick();
    // A group index from a text: a decimal integer, low eight bits kept (EConvertError otherwise).
    static std::uint8_t GroupIndexOf(const QString& text);

    // --- Outline editing --------------------------------------------------------------------
    void N_LV_AddClick();
    void N_LV_DelClick();
    void LV_MenuPopup();
    void TreeView1DragOver();
    // A drop at a point of the outline's viewport.
    void TreeView1DragDrop(int x, int y);
    // Tree > "Check design...": the design check's findings in a modeless window.
    void NCheckdesignClick();
    // Pops DesignMenu up at a screen point with its own alignment; the chosen item's click
    // handler runs after the popup has closed.
    void PopupDesignMenu(QPoint at);

    // --- Edit menu --------------------------------------------------------------------------
    // Undo takes the last change of the design back; Redo does it again. Every handler that
    // changes the design records one step (the keystrokes of one visit to the caption field are
    // one step); New project and the loads clear the steps. After either, the panel shows the
    // design as it is then (ShowDesign).
    void NUndoClick();
    void NRedoClick();
    TUndoHistory& History() const { return FSteps->History(); }
    // The selected node with its branch and its items' properties: Copy puts it on the clipboard
    // (as menu items and as indented text), Cut then deletes it, Duplicate pastes it right after
    // itself without the clipboard. Paste puts what the clipboard holds after the selected node
    // (first below the root marker); what cannot be pasted is said in a message box, and nothing
    // is pasted.
    void NCutClick();
    void NCopyClick();
    void NPasteClick();
    void NDuplicateClick();
    // Move the selected node among its siblings, out to its parent's level or in below its
    // previous sibling; it keeps its properties and stays selected.
    void NMoveUpClick();
    void NMoveDownClick();
    void NMoveOutClick();
    void NMoveInClick();
    // Asks for a caption as Add does and adds a sibling right after the selected node. The new
    // node is selected, as after Paste and Duplicate (the last pasted top node), within the same
    // step: Undo selects the node that was selected before.
    void NAddAfterClick();
    // Puts the keyboard focus into the caption field with its text selected.
    void NRenameClick();
    // Enables each Edit entry that has something to act on now. Runs before the menu shows and
    // before any key of the window is taken as a shortcut.
    void UpdateEditMenu();

    // --- Preview ----------------------------------------------------------------------------
    // Pops DesignMenu up at the cursor.
    void GroupBox1Click();
    // Tree > "Try menu": the same at the centre of "Click here", for the keyboard.
    void NTrymenuClick();
    // Tree > "Live view": shows or hides the live view beside this window.
    void NLiveViewClick(bool show);
    // The live view, once it has been opened; nullptr before.
    TLiveView* LiveView() const { return FLiveView; }
    // A click in the live view: selects the first node in outline order whose path resolves to
    // item, as a click on that node in the outline does.
    void LiveItemChosen(TMenuItem* item);
    // The live view's in-place edit: the selected node takes caption as if typed into the
    // caption field.
    void LiveCaptionEdited(const QString& caption);
    void cb_AlignChange();
    void N1Click(TComponent* sender);

    // --- About ------------------------------------------------------------------------------
    void About1Click();

    // --- File commands ----------------------------------------------------------------------
    void Newproject1Click();
    void N2Click();
    void N3Click();
    void Savemenu1Click();
    void Loadmenu1Click();

    // --- Files from outside (the command line, the recent files, a dropped file) ------------
    // Opens a project (*.mp) or a menu (*.pum, in Menu mode) as Load project or Load menu does
    // once its dialog has chosen the file, after the same question about unsaved changes. Any
    // other name raises an error and changes nothing.
    void OpenFile(const QString& fileName);
    // The program's arguments after its name, run as an outermost handler: no argument opens
    // nothing, one is opened, more are refused.
    void OpenArguments(const QStringList& arguments);
    // Gives the window the size and place it had when it last closed (closing remembers them);
    // the first time it keeps its smallest size, centred on the screen.
    void RestorePlace();
    // File > "Recent files" > an entry: opens the file, or, when it is gone, offers to take it
    // off the list.
    void NRecentfilesClick(const QString& fileName);
    // The list as the settings hold it now, most recent first; the menu shows it the same way.
    QStringList RecentFiles() const;
    void UpdateRecentMenu();

    // --- The design's files changed by another program --------------------------------------
    // Compares the design's files with what the designer last read or wrote (when the window
    // becomes active, and before a save asks about replacing files). A file changed or removed
    // by another program makes the design count as unsaved and is told in the bar above the
    // outline, once for each change.
    void CheckFilesOnDisk();
    // The bar's Reload: asks about unsaved changes, then loads the project or menu again as Load
    // project or Load menu does (a load that fails changes nothing). Dismiss hides the bar.
    void b_reloadClick();
    void b_dismissClick();

    // Runs a handler as the window's event handlers run: an exception that it lets through goes
    // to the statement that caused the run when it is nested, else to the default error report.
    template <class F> void Handle(F&& handler);

protected:
    // Becoming the active window compares the design's files (CheckFilesOnDisk).
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The close box and Exit: asks first when there are unsaved changes.
    void closeEvent(QCloseEvent* event) override;
    // A project or menu file dragged from a file manager, also over the outline, which takes
    // none (its drags are of its own nodes). It opens once the drop has ended.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void MoveSelected(TDesignerState::TMove move);

    // The step scope that a handler opens to record one undo step for what it changes.
    using TStepScope = TEditSteps::TStepScope;
    using TStepKind = TEditSteps::TKind;
    // The panel (or the placeholder) and the alignment box show the design as it is now: the
    // selected node's caption and its item's properties. No handler runs, so nothing is written
    // to the design and no step is recorded (after Undo and Redo).
    void ShowDesign();
    // Selects a node that a command has just put into the outline, inside the command's step;
    // the panel then shows it. Nothing for nullptr.
    void SelectAdded(TTreeNode* node);
    void ClearHistory();
    void CreateModel();
    void ConnectHandlers();

    // Makes a change that runs nested handlers (a changed selection, edit text or check box
    // state): the first error that one of them let through goes on from here. Every such change
    // goes through this, so that no error of a nested handler is left behind.
    template <class F> void Nested(F&& change);
    // Changes a control from code; the control's handler runs inside, and its error goes on here.
    void SetChecked(QCheckBox* box, bool checked);
    void SetText(QLineEdit* edit, const QString& text);
    // The default error report.
    void ReportError(std::exception_ptr error);

    // The outline's selection changed.
    void SelectionChanged(TTreeNode* selected) override;

    // The item the panel's handlers act on: CurrentItem while the selected node lies below the
    // top level, is no separator and its path still resolves to CurrentItem; else nullptr.
    TMenuItem* PanelItem();
    // The alignment box shows DesignMenu's alignment (choosing from code writes nothing).
    void ShowAlignment();
    // Load project and Load menu once the file is chosen. The files are read in full before the
    // window changes: when one cannot be read, the error names it and nothing has changed.
    void LoadProject(const QString& project);
    void LoadMenu(const QString& file);
    // A project or menu that was opened or saved goes first in the recent files; its folder is
    // where the dialogs start next.
    void RememberFile(const QString& fileName);
    // Before Save project or Save menu replaces files: when any of files exists, asks once,
    // naming each that exists; true when the command may go on (none exists, or Replace).
    bool AskToReplace(const QStringList& files);
    // The window title without the unsaved mark; the mark follows Unsaved().
    void SetTitle(const QString& title);
    void RefreshTitle();
    // What Save project would write now is what was saved or loaded.
    void MarkSaved();
    // The open design's files are now these (the project or loaded menu first): what they hold
    // on disk is kept, for CheckFilesOnDisk, and the bar goes.
    void KeepDesignFiles(const QStringList& files);
    // Runs when the outermost handler ends.
    void HandlersDone();

    const TAnsiCodec& FCodec;
    std::unique_ptr<TComponent> FForm;
    TTreeView* FOutline = nullptr;
    TPopupMenu* FLV_Menu = nullptr;
    TPopupMenu* FTestMenu = nullptr;
    TMenuItem* FN1 = nullptr;
    std::unique_ptr<TDesignerState> FState;
    TOutlineModel* FOutlineModel = nullptr;
    bool FMenuMode = false;
    TLiveView* FLiveView = nullptr;
    THandlerRunner FRunner;
    bool FGroupBox1Pressed = false;
    QString FTitle;
    // What Save project wrote or Load project read, and the design's files on disk.
    TSavedDesign FSaved;
    // The project file, or the loaded menu file in Menu mode, that Reload reads; empty for a new
    // project.
    QString FDesignFile;
    // The undo recorder; made after the controls, its trackers connected before the handlers.
    std::unique_ptr<TEditSteps> FSteps;
};

template <class F> void TMainForm::Handle(F&& handler)
{
    FRunner.Handle(std::forward<F>(handler));
}

template <class F> void TMainForm::Nested(F&& change)
{
    FRunner.Nested(std::forward<F>(change));
}
