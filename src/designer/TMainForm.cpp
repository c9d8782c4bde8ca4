#include "designer/TMainForm.h"

#include "preview/TAnsiCodec.h"
#include "designer/TAnsiValidator.h"
#include "designer/TDesignCheckWindow.h"
#include "designer/TDesignFiles.h"
#include "designer/TDesignLoad.h"
#include "designer/TApplication.h"
#include "designer/TForm2.h"
#include "designer/TLiveView.h"
#include "designer/TMenuBarKeys.h"
#include "designer/TMenuClipboard.h"
#include "designer/TOutlineModel.h"
#include "designer/TOutlineView.h"
#include "preview/TPopupMenuView.h"
#include "designer/TDesignerSettings.h"
#include "designer/TRecentFilesMenu.h"
#include "base/EConvertError.h"
#include "base/EReadError.h"
#include "base/ETreeViewError.h"
#include "base/TStreamLimits.h"
#include "model/TComponent.h"
#include "model/TDesignerState.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"
#include "stream/TGlobalRoots.h"
#include "stream/TMenuFile.h"
#include "stream/TProjectFile.h"
#include "stream/TSaveTransaction.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

namespace {

const char* const kMarker = TDesignerState::MarkerCaption;
const char* const kSeparator = TDesignerState::SeparatorCaption;
// The character a key press types into an edit field, or the null character for a key that
// types none (arrows, Home, End, Tab, function keys). Control keys type control characters:
// Backspace, Enter, Esc, and Ctrl with a letter (Ctrl+V is 0x16, Ctrl+X 0x18).
QChar TypedChar(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Backspace:
        return QChar(0x08);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(0x0D);
    case Qt::Key_Escape:
        return QChar(0x1B);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QChar();
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = key->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key->key() >= Qt::Key_A
        && key->key() <= Qt::Key_Z)
        return QChar(static_cast<char16_t>(key->key() - Qt::Key_A + 1));
    const QString text = key->text();
    if (text.isEmpty())
        return QChar();
    for (const QChar c : text) { // a composed key may type several: the first non-digit counts
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return c;
    }
    return text.front();
}

// The panel shows for a node below the top level that is no separator and has an item.
bool ShowsPanel(const TTreeNode* node, const TMenuItem* item)
{
    return item && node && node->Parent() && node->Text() != TDesignerState::SeparatorCaption;
}
// Alt with an arrow key: the Edit menu's moves.
bool IsMoveKey(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::AltModifier
        && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Left
            || key->key() == Qt::Key_Right);
}

// Alt+Down or Alt+Up: in a combo box, the keys that open its list.
bool IsListKey(const QKeyEvent* key)
{
    return IsMoveKey(key) && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down);
}

// Tells its window when a key is about to be tried as a shortcut of that window. Alt with an
// arrow key belongs to the Edit menu's moves: when the move is disabled, the key goes nowhere
// else (the outline would take it for a plain arrow key and move the selection). In a combo box
// (the alignment, the break) Alt+Down and Alt+Up open its list instead, as in any other program,
// and move nothing.
class TShortcutWatch : public QObject {
public:
    TShortcutWatch(QWidget* window, std::function<void()> before)
        : QObject(window), FWindow(window), FBefore(std::move(before))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool shortcut = event->type() == QEvent::ShortcutOverride;
        if ((!shortcut && event->type() != QEvent::KeyPress) || !watched->isWidgetType()
            || static_cast<QWidget*>(watched)->window() != FWindow)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (auto* box = qobject_cast<QComboBox*>(watched); box && IsListKey(key)) {
            if (shortcut) {
                event->accept(); // the box's own key: it comes to the box as a key press
                return true;
            }
            box->showPopup(); // Alt+Up too (a combo box itself would step to the entry above)
            return true;
        }
        if (shortcut) {
            FBefore();
            return false;
        }
        return IsMoveKey(key);
    }

private:
    QWidget* FWindow;
    std::function<void()> FBefore;
};

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      FCodec(TAnsiCodec::Current()),
      FRunner([this](std::exception_ptr error) { ReportError(error); }, [this] { HandlersDone(); })
{
    setObjectName("MainForm");
    FTitle = QStringLiteral("Vantrel - New project");
    setWindowTitle(FTitle);
    setFont(FormFont());
    setAcceptDrops(true);
    CreateModel();
    Setup(this, FCodec);
    FSteps = std::make_unique<TEditSteps>(
        *this, [this]() -> TDesignerState& { return *FState; }, [this] { ShowDesign(); }, [this] { UpdateEditMenu(); });
    FOutlineModel = new TOutlineModel(*FOutline, FCodec, this);
    TreeView1->SetOutline(FOutlineModel);
    for (QWidget* watched : std::initializer_list<QWidget*>{GroupBox1, e_GroupIndex, e_caption})
        watched->installEventFilter(this);
    // Escape in a control of the panel or the alignment box takes the keyboard back to the outline.
    for (QWidget* watched : std::initializer_list<QWidget*>{cb_Visible, cb_Enabled, cb_Checked, cb_Default, cb_Radio,
                                                            b_bit_open, b_bit_clear, cb_Break, cb_Align})
        watched->installEventFilter(this);
    new TMenuBarKeys(this);
    UpdateRecentMenu();
    // The step recorder follows what the controls show before any handler reads them.
    FSteps->ConnectTrackers();
    ConnectHandlers();
    FormCreate();

    // A client area of 385 x 353 below the menu bar at least, and at first, centred on the screen.
    centralWidget()->setMinimumSize(385, 353);
    centralWidget()->installEventFilter(this);
    resize(minimumSizeHint());
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    TreeView1->setFocus(Qt::OtherFocusReason);
    MarkSaved();
}

TMainForm::~TMainForm()
{
    // The application's focus signal reaches this window through a connection that Qt drops
    // only in QObject's destructor; closing the widget below moves the focus while this object
    // is no TMainForm any more.
    disconnect(qApp, nullptr, this, nullptr);
    // The views follow the model's tree; they go before it does.
    FOutline->RemoveListener(this);
    delete TreeView1;
    TreeView1 = nullptr;
    delete FOutlineModel;
    FOutlineModel = nullptr;
    FState.reset();
    FForm.reset();
}

void TMainForm::CreateModel()
{
    FForm = std::make_unique<TComponent>();
    FForm->SetName("MainForm");

    FLV_Menu = new TPopupMenu(FForm.get());
    FLV_Menu->SetName("LV_Menu");

    FTestMenu = new TPopupMenu(FForm.get());
    FTestMenu->SetName("TestMenu");
    FN1 = new TMenuItem(FForm.get());
    FN1->SetName("N1");
    FN1->SetCaption("N1");
    FN1->SetOnClick(TNotifyEvent(this, "N1Click", [this](TComponent* sender) { N1Click(sender); }));
    FTestMenu->Items()->Add(FN1);

    FOutline = new TTreeView(FForm.get());
    FOutline->SetName("TreeView1");
    FOutline->SetBounds(8, 40, 161, 297);
    FOutline->SetDragMode(dmAutomatic);
    FOutline->SetHideSelection(false);
    FOutline->SetReadOnly(true);
    FOutline->SetIndent(19);
    FOutline->SetTabOrder(0);
    FOutline->SetParentFont(false);
    TFont font;
    font.SetName("MS Sans Serif");
    font.SetHeight(-11);
    font.SetCharset(204); // RUSSIAN_CHARSET
    FOutline->SetFont(font);
    FOutline->SetPopupMenu(FLV_Menu);
    FOutline->Items().AddChild(nullptr, kMarker);
    FOutline->AddListener(this);
}

void TMainForm::ConnectHandlers()
{
    auto on = [this](auto member) { return [this, member] { Handle([this, member] { (this->*member)(); }); }; };

    connect(cb_Visible, &QCheckBox::toggled, this, on(&TMainForm::cb_VisibleClick));
    connect(cb_Enabled, &QCheckBox::toggled, this, on(&TMainForm::cb_EnabledClick));
    connect(cb_Checked, &QCheckBox::toggled, this, on(&TMainForm::cb_CheckedClick));
    connect(cb_Default, &QCheckBox::toggled, this, on(&TMainForm::cb_DefaultClick));
    connect(cb_Radio, &QCheckBox::toggled, this, on(&TMainForm::cb_RadioClick));
    connect(e_caption, &QLineEdit::textChanged, this, on(&TMainForm::e_captionChange));
    connect(cb_Break, &QComboBox::activated, this, on(&TMainForm::cb_BreakChange));
    connect(cb_Align, &QComboBox::activated, this, on(&TMainForm::cb_AlignChange));
    connect(b_bit_open, &QPushButton::clicked, this, on(&TMainForm::b_bit_openClick));
    connect(b_bit_clear, &QPushButton::clicked, this, on(&TMainForm::b_bit_clearClick));

    connect(TreeView1, &TOutlineView::Clicked, this, on(&TMainForm::TreeView1Click));
    connect(TreeView1, &TOutlineView::DragDropped, this,
            [this](int x, int y) { Handle([this, x, y] { TreeView1DragDrop(x, y); }); });
    connect(TreeView1, &TOutlineView::ContextMenuRequested, this, [this](const QPoint& pos) {
        Handle([this, pos] {
            LV_MenuPopup();
            ExecModal(*LV_Menu, pos);
        });
    });
    // Insert and Delete in the outline act through the context menu's entries.
    connect(TreeView1, &TOutlineView::InsertKey, this, [this] {
        Handle([this] {
            LV_MenuPopup();
            if (N_LV_Add->isEnabled())
                N_LV_AddClick();
        });
    });
    connect(TreeView1, &TOutlineView::DeleteKey, this, [this] {
        Handle([this] {
            LV_MenuPopup();
            if (N_LV_Del->isEnabled())
                N_LV_DelClick();
        });
    });

    connect(N_LV_Add, &QAction::triggered, this, on(&TMainForm::N_LV_AddClick));
    connect(N_LV_Del, &QAction::triggered, this, on(&TMainForm::N_LV_DelClick));
    connect(NAdditem, &QAction::triggered, this, on(&TMainForm::N_LV_AddClick));
    connect(NDeleteitem, &QAction::triggered, this, on(&TMainForm::N_LV_DelClick));
    connect(NCheckdesign, &QAction::triggered, this, on(&TMainForm::NCheckdesignClick));
    connect(NTrymenu, &QAction::triggered, this, on(&TMainForm::NTrymenuClick));
    connect(NLiveView, &QAction::triggered, this, [this](bool show) { Handle([this, show] { NLiveViewClick(show); }); });
    connect(Newproject1, &QAction::triggered, this, on(&TMainForm::Newproject1Click));
    connect(N2, &QAction::triggered, this, on(&TMainForm::N2Click));
    connect(N3, &QAction::triggered, this, on(&TMainForm::N3Click));
    connect(Savemenu1, &QAction::triggered, this, on(&TMainForm::Savemenu1Click));
    connect(Loadmenu1, &QAction::triggered, this, on(&TMainForm::Loadmenu1Click));
    connect(Exit1, &QAction::triggered, this, on(&TMainForm::Exit1Click));
    connect(About1, &QAction::triggered, this, on(&TMainForm::About1Click));
    connect(b_reload, &QPushButton::clicked, this, on(&TMainForm::b_reloadClick));
    connect(b_dismiss, &QPushButton::clicked, this, on(&TMainForm::b_dismissClick));
    // Another designer may have changed the recent files meanwhile.
    connect(NFile, &QMenu::aboutToShow, this, &TMainForm::UpdateRecentMenu);
    connect(NRecentfiles, &TRecentFilesMenu::FileChosen, this,
            [this](const QString& file) { Handle([this, &file] { NRecentfilesClick(file); }); });
    connect(NUndo, &QAction::triggered, this, on(&TMainForm::NUndoClick));
    connect(NRedo, &QAction::triggered, this, on(&TMainForm::NRedoClick));
    connect(NCut, &QAction::triggered, this, on(&TMainForm::NCutClick));
    connect(NCopy, &QAction::triggered, this, on(&TMainForm::NCopyClick));
    connect(NPaste, &QAction::triggered, this, on(&TMainForm::NPasteClick));
    connect(NDuplicate, &QAction::triggered, this, on(&TMainForm::NDuplicateClick));
    connect(NMoveUp, &QAction::triggered, this, on(&TMainForm::NMoveUpClick));
    connect(NMoveDown, &QAction::triggered, this, on(&TMainForm::NMoveDownClick));
    connect(NMoveOut, &QAction::triggered, this, on(&TMainForm::NMoveOutClick));
    connect(NMoveIn, &QAction::triggered, this, on(&TMainForm::NMoveInClick));
    connect(NAddAfter, &QAction::triggered, this, on(&TMainForm::NAddAfterClick));
    connect(NRename, &QAction::triggered, this, on(&TMainForm::NRenameClick));
    connect(NEdit, &QMenu::aboutToShow, this, &TMainForm::UpdateEditMenu);
    // Every key is offered to the focused widget as a possible shortcut first: the entries are
    // brought up to date then, so that a shortcut acts exactly when its entry would.
    qApp->installEventFilter(new TShortcutWatch(this, [this] { UpdateEditMenu(); }));
    UpdateEditMenu();
}

// ---------------------------------------------------------------------------------------------
// Running handlers

void TMainForm::ReportError(std::exception_ptr error)
{
    TApplication::ShowException(error, this);
}

void TMainForm::SetChecked(QCheckBox* box, bool checked)
{
    Nested([box, checked] { box->setChecked(checked); });
}

void TMainForm::SetText(QLineEdit* edit, const QString& text)
{
    Nested([edit, &text] { edit->setText(text); });
}

int TMainForm::ExecModal(QDialog& dialog)
{
    const int result = FRunner.Outermost([&dialog] { return dialog.exec(); });
    // A completion list (the file dialogs' file name) is a popup window of its own: it can stay
    // on the screen after its dialog closed and keep the keyboard, so that no shortcut of this
    // window works. It closes with its dialog, and the keyboard comes back here.
    for (QCompleter* completer : dialog.findChildren<QCompleter*>())
        if (QAbstractItemView* popup = completer->popup(); popup && popup->isVisible())
            popup->hide();
    if (isVisible() && !QApplication::activeModalWidget() && QGuiApplication::focusWindow() != windowHandle())
        activateWindow();
    return result;
}

QAction* TMainForm::ExecModal(QMenu& menu, const QPoint& globalPos)
{
    return FRunner.Outermost([&menu, &globalPos] { return menu.exec(globalPos); });
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget()) {
        if (event->type() == QEvent::Resize)
            PlaceControls();
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress && watched != GroupBox1) {
        // Escape in the panel, and Return in the caption field, give the keyboard back to the
        // outline.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const bool back = key->key() == Qt::Key_Escape
            || (watched == e_caption && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter));
        if (plain && back && TreeView1->isEnabled()) {
            TreeView1->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    if (watched == e_caption || watched == e_GroupIndex) {
        // Insert and Delete are the Tree menu's shortcuts here too: the field does not claim them.
        if (event->type() == QEvent::ShortcutOverride && TOutlineView::IsTreeKey(static_cast<QKeyEvent*>(event)))
            return true;
        if (watched == e_GroupIndex && event->type() == QEvent::KeyPress) {
            QChar key = TypedChar(static_cast<QKeyEvent*>(event));
            if (!key.isNull()) {
                Handle([this, &key] { e_GroupIndexKeyPress(key); });
                if (key.isNull())
                    return true; // discarded
            }
        }
    } else if (watched == GroupBox1) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            FGroupBox1Pressed = mouse->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool click = FGroupBox1Pressed && mouse->button() == Qt::LeftButton
                && GroupBox1->rect().contains(mouse->position().toPoint());
            FGroupBox1Pressed = false;
            if (click)
                Handle([this] { GroupBox1Click(); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::SelectionChanged(TTreeNode* /*selected*/)
{
    if (FSteps && FSteps->Restoring())
        return;
    Handle([this] { TreeView1Change(); });
}

// ---------------------------------------------------------------------------------------------
// Texts and dialogs

QString TMainForm::ToText(const std::string& bytes) const
{
    return FCodec.ToUnicode(bytes);
}

std::string TMainForm::ToBytes(const QString& text) const
{
    auto bytes = FCodec.FromUnicode(text);
    if (!bytes)
        throw EConvertError("The text '" + text.toStdString() + "' cannot be held by code page " + FCodec.Charset());
    return *bytes;
}

bool TMainForm::Execute(QFileDialog* dialog)
{
    return ExecModal(*dialog) == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
}

QString TMainForm::FileName(const QFileDialog* dialog)
{
    const QStringList files = dialog->selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

QString TMainForm::InputBox(const QString& caption, const QString& prompt, const QString& value)
{
    QInputDialog dialog(this);
    dialog.setObjectName("InputBox");
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setOkButtonText("OK");
    dialog.setCancelButtonText("Cancel");
    dialog.setTextValue(value);
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setValidator(new TAnsiValidator(FCodec, TStreamLimits::MaxCaptionBytes, edit));
    if (ExecModal(dialog) != QDialog::Accepted)
        return value;
    return dialog.textValue();
}

// ---------------------------------------------------------------------------------------------
// Start-up and modes

void TMainForm::FormCreate()
{
    // DesignMenu (an empty popup menu) and the blank TemplateItem, both owned by the window.
    FState = std::make_unique<TDesignerState>(FForm.get(), FOutline);
    FState->SetNewItemClick(FN1->OnClick());
    // Choosing entries from code runs no handler: DesignMenu keeps its default alignment.
    cb_Align->setCurrentIndex(2);
    cb_Break->setCurrentIndex(0);
    const QString folder = TDesignerSettings::StartFolder(TDesignerSettings::TFolderKind::Designs);
    SaveDialog->setDirectory(folder);
    OpenDialog->setDirectory(folder);
}

void TMainForm::ModeSwitch(const QString& mode)
{
    bool menuMode;
    if (mode == QLatin1String("Menu"))
        menuMode = true;
    else if (mode == QLatin1String("Project"))
        menuMode = false;
    else
        return;
    FMenuMode = menuMode;
    GroupBox2->setEnabled(!menuMode);
    GroupBox4->setEnabled(!menuMode);
    // In Project mode the selection decides again which panel shows, as a selection does.
    TTreeNode* node = FOutline->Selected();
    const bool panel = !menuMode && ShowsPanel(node, FState->FindNode(TDesignerState::ItemPath(node), false));
    GroupBox3->setVisible(panel);
    DummyGroupBox->setVisible(!panel);
    l_dummy->setText(menuMode ? MenuModeText : PlaceholderText);
    RefreshTitle();
}

void TMainForm::RestorePlace()
{
    // Qt moves a place that lies off every screen onto the nearest one.
    const QByteArray place = TDesignerSettings::MainWindowPlace();
    if (!place.isEmpty())
        restoreGeometry(place);
    if (TDesignerSettings::LiveViewOpen())
        NLiveViewClick(true);
}

void TMainForm::NLiveViewClick(bool show)
{
    if (!FLiveView) {
        FLiveView = new TLiveView(
            FCodec,
            [this] {
                TLiveView::TSource source;
                source.Menu = FState->DesignMenu();
                source.ReadOnly = FMenuMode;
                const TTreeNode* node = FOutline->Selected();
                source.SelectedIsNode = node && node->Parent();
                if (source.SelectedIsNode)
                    source.Selected = FState->FindNode(TDesignerState::ItemPath(node), false);
                return source;
            },
            this);
        // The window's shortcuts act while the view has the keyboard, on the selected node.
        for (QMenu* menu : {NFile, NEdit, NTree, Help1})
            FLiveView->addActions(menu->actions());
        connect(FLiveView, &TLiveView::ItemChosen, this,
                [this](TMenuItem* item) { Handle([this, item] { LiveItemChosen(item); }); });
        connect(FLiveView, &TLiveView::CaptionEdited, this,
                [this](const QString& caption) { Handle([this, &caption] { LiveCaptionEdited(caption); }); });
        connect(FLiveView, &TLiveView::Closed, this, [this] { NLiveView->setChecked(false); });
        const QByteArray place = TDesignerSettings::LiveViewPlace();
        if (place.isEmpty() || !FLiveView->restoreGeometry(place)) {
            // Beside this window, kept on its screen.
            QRect beside(frameGeometry().topRight() + QPoint(8, 0), FLiveView->size());
            if (const QScreen* screen = this->screen()) {
                const QRect area = screen->availableGeometry();
                beside.moveRight(std::min(beside.right(), area.right()));
                beside.moveBottom(std::min(beside.bottom(), area.bottom()));
            }
            FLiveView->move(beside.topLeft());
        }
    }
    NLiveView->setChecked(show);
    FLiveView->setVisible(show);
}

void TMainForm::LiveItemChosen(TMenuItem* item)
{
    if (FMenuMode || !item)
        return;
    for (TTreeNode* node = FOutline->Items().GetFirstNode(); node; node = node->GetNext()) {
        if (node->Parent() && FState->FindNode(TDesignerState::ItemPath(node), false) == item) {
            Nested([this, node] { FOutline->SetSelected(node); }); // runs TreeChange
            return;
        }
    }
}

void TMainForm::LiveCaptionEdited(const QString& caption)
{
    if (FMenuMode)
        return;
    SetText(e_caption, caption); // runs e_captionChange
}

void TMainForm::Exit1Click()
{
    Nested([this] { close(); }); // asks first (closeEvent)
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    bool close = false;
    Handle([this, &close] { close = AskToSave(); });
    if (close) {
        TDesignerSettings::RememberMainWindowPlace(saveGeometry());
        TDesignerSettings::RememberLiveView(FLiveView && FLiveView->isVisible(),
                                            FLiveView ? FLiveView->saveGeometry() : TDesignerSettings::LiveViewPlace());
        event->accept();
    }
    else
        event->ignore();
}

bool TMainForm::AskToSave()
{
    if (!Unsaved())
        return true;
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(),
                    QStringLiteral("Save changes to the project?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName("SaveChangesBox");
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (ExecModal(box)) {
    case QMessageBox::Save:
        N2Click(); // a failure goes on from here; a cancelled dialog leaves the changes unsaved
        return !Unsaved();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

bool TMainForm::Unsaved()
{
    return FSaved.AnyChangedOnDisk() || (!FMenuMode && FSaved.Differs(FState->DesignMenu(), FOutline));
}

void TMainForm::MarkSaved()
{
    FSaved.MarkSaved(FState->DesignMenu(), FOutline);
    RefreshTitle();
}

void TMainForm::SetTitle(const QString& title)
{
    FTitle = title;
    RefreshTitle();
}

void TMainForm::RefreshTitle()
{
    const QString title = Unsaved() ? FTitle + QLatin1Char('*') : FTitle;
    if (windowTitle() != title)
        setWindowTitle(title);
}

void TMainForm::HandlersDone()
{
    RefreshTitle();
    if (auto* window = findChild<TDesignCheckWindow*>())
        window->ScheduleRefresh();
    if (FLiveView)
        FLiveView->ScheduleRefresh();
}

// ---------------------------------------------------------------------------------------------
// Selection and property panel

void TMainForm::TreeView1Change()
{
    TreeChange();
}

void TMainForm::TreeView1Click()
{
    TreeChange();
}

void TMainForm::TreeChange()
{
    const TStepScope step(*FSteps, TStepKind::Quiet);
    // Which panel shows is decided once, at the end of the lookup, so that a panel that stays
    // visible keeps the keyboard focus of its controls.
    TTreeNode* node = FOutline->Selected();
    TMenuItem* item = FState->ResolveSelected();
    if (!ShowsPanel(node, item)) {
        GroupBox3->hide();
        DummyGroupBox->show();
        return;
    }
    GroupBox3->show();
    DummyGroupBox->hide();
    ResetCBs();
    SetText(e_caption, ToText(node->Text()));
}

TMenuItem* TMainForm::PanelItem()
{
    TMenuItem* item = FState->CurrentItem();
    TTreeNode* node = FOutline->Selected();
    if (!ShowsPanel(node, item) || FState->FindNode(TDesignerState::ItemPath(node), false) != item)
        return nullptr;
    return item;
}

void TMainForm::ResetCBs()
{
    TMenuItem* item = FState->CurrentItem();
    if (!item || FState->CurrentPath().empty())
        return;
    SetText(e_GroupIndex, QString::number(item->GroupIndex()));
    const bool empty = item->Bitmap().Empty(); // an item without a bitmap gets an empty one
    b_bit_open->setEnabled(empty);
    b_bit_clear->setEnabled(!empty);
    // Each box whose state changes runs its handler, which writes the same value back.
    SetChecked(cb_Visible, item->Visible());
    SetChecked(cb_Enabled, FState->CurrentItem()->Enabled());
    SetChecked(cb_Checked, FState->CurrentItem()->Checked());
    SetChecked(cb_Default, FState->CurrentItem()->Default());
    SetChecked(cb_Radio, FState->CurrentItem()->RadioItem());
    item = FState->CurrentItem();
    item->SetGroupIndex(GroupIndexOf(e_GroupIndex->text()));
    cb_Break->setCurrentIndex(static_cast<int>(item->Break()));
}

void TMainForm::e_captionChange()
{
    const TStepScope step(*FSteps, TStepKind::Caption);
    // A top-level node (the root marker among them) is never renamed here; any node below is,
    // a separator too, so that typing on after "-" goes on renaming it.
    TTreeNode* node = FOutline->Selected();
    if (!node || !node->Parent())
        return;
    const QString text = e_caption->text();
    if (text.isEmpty()) {
        // A caption cannot be emptied: the node's caption comes back, and with it this handler.
        SetText(e_caption, ToText(node->Text()));
        return;
    }
    const std::string caption = ToBytes(text);
    TMenuItem* item = FState->ResolveSelected();
    // The path may end at another item than the node's own (a node just captioned "-" resolves
    // to its parent's item): only the node's own item takes the caption.
    if (item && item->Caption() == node->Text())
        item->SetCaption(caption);
    node->SetText(caption);
    FState->MenuRebuild();
}

void TMainForm::cb_VisibleClick()
{
    const TStepScope step(*FSteps);
    if (TMenuItem* item = PanelItem())
        item->SetVisible(cb_Visible->isChecked());
}

void TMainForm::cb_EnabledClick()
{
    const TStepScope step(*FSteps);
    if (TMenuItem* item = PanelItem())
        item->SetEnabled(cb_Enabled->isChecked());
}

void TMainForm::cb_CheckedClick()
{
    const TStepScope step(*FSteps);
    if (TMenuItem* item = PanelItem())
        item->SetChecked(cb_Checked->isChecked());
}

void TMainForm::cb_DefaultClick()
{
    const TStepScope step(*FSteps);
    if (TMenuItem* item = PanelItem())
        item->SetDefault(cb_Default->isChecked());
}

void TMainForm::cb_RadioClick()
{
    const TStepScope step(*FSteps);
    TMenuItem* item = PanelItem();
    if (!item)
        return;
    item->SetRadioItem(cb_Radio->isChecked());
    item->SetGroupIndex(GroupIndexOf(e_GroupIndex->text()));
}

std::uint8_t TMainForm::GroupIndexOf(const QString& text)
{
    // A decimal integer in the 32-bit range, with an optional sign; its low eight bits.
    const auto invalid = [&text] {
        return EConvertError("'" + text.toStdString() + "' is not a valid integer value");
    };
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= text.size())
        throw invalid();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw invalid();
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            throw invalid();
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        throw invalid();
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) & 0xFFu);
}

void TMainForm::e_GroupIndexKeyPress(QChar& key)
{
    if (key < QLatin1Char('0') || key > QLatin1Char('9'))
        key = QChar();
}

void TMainForm::cb_BreakChange()
{
    const TStepScope step(*FSteps, TStepKind::BreakPick);
    TMenuItem* item = PanelItem();
    const int index = cb_Break->currentIndex();
    if (!item || index < 0 || index > 2)
        return;
    item->SetBreak(static_cast<TMenuBreak>(index));
}

void TMainForm::b_bit_openClick()
{
    const TStepScope step(*FSteps);
    if (!PanelItem())
        return;
    TDesignFiles::PrepareDialog(OpenDialog, "Load bitmap", TDesignFiles::BitmapsFilter, "bmp", TDesignerSettings::StartFolder(TDesignerSettings::TFolderKind::Bitmaps));
    if (!Execute(OpenDialog))
        return;
    TDesignerSettings::RememberFolder(TDesignerSettings::TFolderKind::Bitmaps, FileName(OpenDialog));
    try {
        TMenuItem* item = PanelItem();
        if (!item)
            throw Exception("No item is selected");
        item->Bitmap().Clear();
        item->Bitmap().LoadFromFile(TDesignFiles::LocalName(FileName(OpenDialog)));
        FState->MenuRebuild();
    } catch (...) {
        QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), "Error!", QMessageBox::Ok, this);
        ExecModal(box);
        return;
    }
    // The focus moves on to the other button before this one is disabled, rather than to the
    // next control in the tab order.
    b_bit_clear->setEnabled(true);
    b_bit_clear->setFocus(Qt::OtherFocusReason);
    b_bit_open->setEnabled(false);
}

void TMainForm::b_bit_clearClick()
{
    const TStepScope step(*FSteps);
    TMenuItem* item = PanelItem();
    if (!item)
        return;
    item->Bitmap().Clear();
    b_bit_open->setEnabled(true);
    b_bit_open->setFocus(Qt::OtherFocusReason);
    b_bit_clear->setEnabled(false);
    FState->MenuRebuild();
}

// ---------------------------------------------------------------------------------------------
// Outline editing

void TMainForm::N_LV_AddClick()
{
    const TStepScope step(*FSteps);
    TTreeNode* parent = FOutline->Selected();
    if (FMenuMode || !parent)
        return;
    const QString text = InputBox("Enter item caption", "Text", QString());
    if (text.isEmpty())
        return;
    if (!FState->AddNode(parent, ToBytes(text)).ItemMade)
        return; // the path names an item already: no item is made, the panel stays as it is
    TreeView1Click();
}

void TMainForm::N_LV_DelClick()
{
    const TStepScope step(*FSteps);
    TTreeNode* node = FOutline->Selected();
    if (FMenuMode || !node)
        return;
    // Deleting the selected node moves the selection, which reports the change.
    Nested([this, node] { FState->DeleteNode(node); });
    TreeView1Click();
}

void TMainForm::LV_MenuPopup()
{
    TTreeNode* node = FOutline->Selected();
    if (!node)
        return;
    if (!node->Parent()) {
        N_LV_Add->setEnabled(true);
        N_LV_Del->setEnabled(false);
        cb_AlignChange();
    } else if (node->Text() == kSeparator) {
        N_LV_Add->setEnabled(false);
        N_LV_Del->setEnabled(true);
    } else {
        N_LV_Add->setEnabled(true);
        N_LV_Del->setEnabled(true);
        cb_AlignChange();
    }
}

void TMainForm::TreeView1DragOver()
{
    // Every position of the outline accepts a drag of its own nodes.
}

void TMainForm::TreeView1DragDrop(int x, int y)
{
    const TStepScope step(*FSteps);
    try {
        TTreeNode* target = TreeView1->GetNodeAt(x, y);
        if (!target)
            return;
        FState->DropOn(target);
    } catch (...) {
        // A failed drop leaves what it did so far and says nothing.
    }
    FRunner.DropPending();
}

// ---------------------------------------------------------------------------------------------
// Edit menu

void TMainForm::UpdateEditMenu()
{
    if (!NEdit)
        return;
    using M = TDesignerState::TMove;
    TTreeNode* node = FOutline->Selected();
    const bool editable = !FMenuMode && node;
    NUndo->setEnabled(FSteps->History().CanUndo());
    NRedo->setEnabled(FSteps->History().CanRedo());
    NMoveUp->setEnabled(editable && TDesignerState::CanMove(node, M::Up));
    NMoveDown->setEnabled(editable && TDesignerState::CanMove(node, M::Down));
    NMoveOut->setEnabled(editable && TDesignerState::CanMove(node, M::Out));
    NMoveIn->setEnabled(editable && TDesignerState::CanMove(node, M::In));
    NAddAfter->setEnabled(editable && node->Parent());
    // The root marker (any top-level node) is no item: it cannot be copied, only pasted on.
    NCut->setEnabled(editable && node->Parent());
    NCopy->setEnabled(editable && node->Parent());
    NDuplicate->setEnabled(editable && node->Parent());
    NPaste->setEnabled(editable);
    NRename->setEnabled(editable && !GroupBox3->isHidden());
}

void TMainForm::MoveSelected(TDesignerState::TMove move)
{
    const TStepScope step(*FSteps);
    if (FMenuMode || !FState->Move(FOutline->Selected(), move))
        return;
    TreeView1Click(); // the panel shows the moved item, found at its new path
}

void TMainForm::NMoveUpClick() { MoveSelected(TDesignerState::TMove::Up); }
void TMainForm::NMoveDownClick() { MoveSelected(TDesignerState::TMove::Down); }
void TMainForm::NMoveOutClick() { MoveSelected(TDesignerState::TMove::Out); }
void TMainForm::NMoveInClick() { MoveSelected(TDesignerState::TMove::In); }

void TMainForm::NAddAfterClick()
{
    const TStepScope step(*FSteps);
    TTreeNode* node = FOutline->Selected();
    if (FMenuMode || !node || !node->Parent())
        return;
    const QString text = InputBox("Enter item caption", "Text", QString());
    if (text.isEmpty())
        return;
    SelectAdded(FState->AddAfter(node, ToBytes(text)).Node);
}

void TMainForm::SelectAdded(TTreeNode* node)
{
    if (!node)
        return;
    if (FOutline->Selected() == node) {
        TreeView1Click();
        return;
    }
    Nested([this, node] { FOutline->SetSelected(node); }); // runs TreeChange
}

void TMainForm::NRenameClick()
{
    if (FMenuMode || GroupBox3->isHidden())
        return;
    e_caption->setFocus(Qt::ShortcutFocusReason);
    e_caption->selectAll();
}

void TMainForm::NCopyClick()
{
    TTreeNode* node = FOutline->Selected();
    if (FMenuMode || !node || !node->Parent())
        return;
    TPopupMenu branch(nullptr);
    FState->CopyBranch(node, branch.Items());
    QApplication::clipboard()->setMimeData(TMenuClipboard::Encode(branch, FCodec).release());
}

void TMainForm::NCutClick()
{
    const TStepScope step(*FSteps);
    TTreeNode* node = FOutline->Selected();
    if (FMenuMode || !node || !node->Parent())
        return;
    NCopyClick();
    N_LV_DelClick();
}

void TMainForm::NPasteClick()
{
    const TStepScope step(*FSteps);
    TTreeNode* node = FOutline->Selected();
    if (FMenuMode || !node)
        return;
    std::unique_ptr<TPopupMenu> items;
    try {
        const QMimeData* contents = QApplication::clipboard()->mimeData();
        if (!contents)
            throw EReadError("The clipboard is empty");
        items = TMenuClipboard::Decode(*contents, FCodec);
    } catch (const Exception& error) {
        QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                        QStringLiteral("Nothing was pasted. ") + QString::fromStdString(error.Message()),
                        QMessageBox::Ok, this);
        box.setObjectName("PasteError");
        ExecModal(box);
        return;
    }
    SelectAdded(FState->PasteAfter(node, *items->Items()));
}

void TMainForm::NDuplicateClick()
{
    const TStepScope step(*FSteps);
    TTreeNode* node = FOutline->Selected();
    if (FMenuMode || !node || !node->Parent())
        return;
    TPopupMenu branch(nullptr);
    FState->CopyBranch(node, branch.Items());
    SelectAdded(FState->PasteAfter(node, *branch.Items()));
}

void TMainForm::NUndoClick()
{
    FSteps->Undo();
}

void TMainForm::NRedoClick()
{
    FSteps->Redo();
}

void TMainForm::ClearHistory()
{
    FSteps->Clear();
}

void TMainForm::ShowDesign()
{
    QCheckBox* const boxes[] = {cb_Visible, cb_Enabled, cb_Checked, cb_Default, cb_Radio};
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QObject* control : std::initializer_list<QObject*>{e_caption, e_GroupIndex, cb_Align, cb_Break})
        blockers.push_back(std::make_unique<QSignalBlocker>(control));
    for (QCheckBox* box : boxes)
        blockers.push_back(std::make_unique<QSignalBlocker>(box));
    ShowAlignment();
    // The selected node's own item, as a selection finds it (without making one).
    TTreeNode* node = FOutline->Selected();
    const TMenuItem* item = node ? FState->FindNode(TDesignerState::ItemPath(node), false) : nullptr;
    const bool panel = !FMenuMode && ShowsPanel(node, item);
    GroupBox3->setVisible(panel);
    DummyGroupBox->setVisible(!panel);
    if (panel) {
        e_caption->setText(ToText(node->Text()));
        e_GroupIndex->setText(QString::number(item->GroupIndex()));
        const bool values[] = {item->Visible(), item->Enabled(), item->Checked(), item->Default(), item->RadioItem()};
        for (std::size_t i = 0; i < std::size(boxes); ++i)
            boxes[i]->setChecked(values[i]);
        cb_Break->setCurrentIndex(static_cast<int>(item->Break()));
        const bool empty = item->Bitmap().Empty();
        b_bit_open->setEnabled(empty);
        b_bit_clear->setEnabled(!empty);
    }
    FSteps->Shown();
}

// ---------------------------------------------------------------------------------------------
// Preview

void TMainForm::GroupBox1Click()
{
    PopupDesignMenu(QCursor::pos());
}

void TMainForm::NTrymenuClick()
{
    PopupDesignMenu(GroupBox1->mapToGlobal(GroupBox1->rect().center()));
}

void TMainForm::PopupDesignMenu(QPoint cursor)
{
    const TStepScope step(*FSteps);
    // DesignMenu pops up with its own alignment, built afresh from its items; the chosen item's
    // click handler runs after the popup has closed.
    TPopupMenu* design = FState->DesignMenu();
    if (!design)
        return;
    TPopupMenuView view(*design);
    TMenuItem* const chosen = FRunner.Outermost([&view, &cursor] { return view.Exec(cursor); });
    if (chosen && chosen->Enabled())
        chosen->Click();
}

void TMainForm::cb_AlignChange()
{
    const TStepScope step(*FSteps, TStepKind::AlignPick);
    TPopupMenu* design = FState->DesignMenu();
    if (!design)
        return;
    switch (cb_Align->currentIndex()) {
    case 0:
        design->SetAlignment(paRight);
        break;
    case 1:
        design->SetAlignment(paCenter);
        break;
    case 2:
        design->SetAlignment(paLeft);
        break;
    default:
        break;
    }
}

void TMainForm::ShowAlignment()
{
    const TPopupMenu* design = FState->DesignMenu();
    if (!design)
        return;
    switch (design->Alignment()) {
    case paRight:
        cb_Align->setCurrentIndex(0);
        break;
    case paCenter:
        cb_Align->setCurrentIndex(1);
        break;
    case paLeft:
        cb_Align->setCurrentIndex(2);
        break;
    }
}

void TMainForm::N1Click(TComponent* sender)
{
    const TStepScope step(*FSteps);
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item)
        throw Exception("Invalid class typecast");
    if (item->RadioItem())
        item->SetChecked(!item->Checked());
}

// ---------------------------------------------------------------------------------------------
// Design check

void TMainForm::NCheckdesignClick()
{
    auto* window = findChild<TDesignCheckWindow*>();
    if (!window) {
        window = new TDesignCheckWindow(this);
        connect(window, &TDesignCheckWindow::NodeChosen, this,
                [this](TTreeNode* node) { Handle([this, node] { FOutline->SetSelected(node); }); });
    }
    // The design as Save project would write it; in Menu mode the loaded menu alone.
    window->Check(FState->DesignMenu(), FMenuMode ? nullptr : FOutline, FCodec);
    window->show();
    window->raise();
    window->activateWindow();
}

// ---------------------------------------------------------------------------------------------
// About

void TMainForm::About1Click()
{
    TForm2 box(this);
    ExecModal(box);
}

// ---------------------------------------------------------------------------------------------
// File commands (New project, Save project, Load project, Save menu, Load menu)

namespace {

const char* const kTitlePrefix = "Vantrel - ";
const char* const kMenuModeNode = "Unable to edit...";

// Saves files as one transaction: each is written completely before any of them replaces its
// previous version, and a failure leaves every previous file as it was. The error names the file.
// What a save that succeeded left behind (a previous version that could not be removed) is shown
// as a warning once the command has finished: the save counts as done.
void SaveFile(std::initializer_list<std::pair<QString, TSaveTransaction::TWriteFunction>> files)
{
    TSaveTransaction transaction;
    for (const auto& [fileName, write] : files)
        transaction.Add(TDesignFiles::LocalName(fileName), write);
    const std::vector<std::string> notes = transaction.Commit();
    if (notes.empty())
        return;
    QStringList lines;
    for (const std::string& note : notes)
        lines << QString::fromStdString(note) + QLatin1Char('.');
    QTimer::singleShot(0, qApp, [text = lines.join(QLatin1Char('\n'))] {
        QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setObjectName("SaveNote");
        box.exec();
    });
}

void SaveFile(const QString& fileName, TSaveTransaction::TWriteFunction write)
{
    SaveFile({{fileName, std::move(write)}});
}

} // namespace

bool TMainForm::AskToReplace(const QStringList& files)
{
    // What another program did since the last activation counts as well.
    CheckFilesOnDisk();
    QStringList existing;
    QStringList changed;
    for (const QString& file : files) {
        if (!QFileInfo::exists(file))
            continue;
        existing << QFileInfo(file).fileName();
        if (FSaved.ChangedOnDisk(TDesignFiles::LocalName(file)))
            changed << QStringLiteral("%1 was changed by another program since it was opened here.")
                           .arg(QFileInfo(file).fileName());
    }
    if (existing.isEmpty())
        return true;
    QString text = existing.size() == 1
                       ? QStringLiteral("%1 already exists. Replace it?").arg(existing.front())
                       : QStringLiteral("%1 and %2 already exist. Replace them?")
                             .arg(existing.mid(0, existing.size() - 1).join(QStringLiteral(", ")), existing.back());
    if (!changed.isEmpty())
        text += QStringLiteral("\n\n") + changed.join(QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::Cancel, this);
    box.setObjectName("ReplaceFilesBox");
    // The names in it can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Replace"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return ExecModal(box) == QMessageBox::Yes;
}

void TMainForm::Newproject1Click()
{
    if (!AskToSave())
        return;
    SetTitle(QStringLiteral("Vantrel - New project"));
    ModeSwitch(QStringLiteral("Project"));
    // Entries chosen from code run no handler: the new menu keeps its default alignment, the
    // one that "Right" stands for.
    cb_Align->setCurrentIndex(2);
    cb_Break->setCurrentIndex(0);
    ClearHistory();
    FState->NewDesignMenu();
    Nested([this] { FOutline->Items().Clear(); });
    TTreeNode* root = FOutline->Items().AddChild(nullptr, kMarker);
    Nested([this, root] { FOutline->SetSelected(root); }); // runs TreeChange
    ResetCBs();
    KeepDesignFiles({});
    MarkSaved();
}

void TMainForm::N2Click()
{
    TDesignFiles::PrepareDialog(SaveDialog, "Save project", TDesignFiles::ProjectsFilter, "mp", TDesignerSettings::StartFolder(TDesignerSettings::TFolderKind::Designs));
    if (!Execute(SaveDialog))
        return;
    const QString project = FileName(SaveDialog);
    TDesignerSettings::RememberFolder(TDesignerSettings::TFolderKind::Designs, project);
    const QString menu = TDesignFiles::FindCompanionMenu(project);
    if (!AskToReplace({project, menu}))
        return;
    SaveFile({{menu, [this](TStream& stream) { TMenuFile::Write(stream, FState->DesignMenu()); }},
              {project, [this](TStream& stream) { TProjectFile::Write(stream, FOutline); }}});
    SetTitle(QString::fromLatin1(kTitlePrefix) + QFileInfo(project).fileName());
    ModeSwitch(QStringLiteral("Project"));
    KeepDesignFiles({project, menu});
    MarkSaved();
    RememberFile(project);
}

void TMainForm::N3Click()
{
    if (!AskToSave())
        return;
    TDesignFiles::PrepareDialog(OpenDialog, "Load project", TDesignFiles::ProjectsFilter, "mp", TDesignerSettings::StartFolder(TDesignerSettings::TFolderKind::Designs));
    if (!Execute(OpenDialog))
        return;
    const QString project = FileName(OpenDialog);
    TDesignerSettings::RememberFolder(TDesignerSettings::TFolderKind::Designs, project);
    LoadProject(project);
}

void TMainForm::LoadProject(const QString& project)
{
    // The project file refers to the outline's context menu as "MainForm.LV_Menu", which is
    // resolved among the global roots.
    const std::vector<TComponent*> roots = TGlobalRoots::All();
    if (std::find(roots.begin(), roots.end(), FForm.get()) == roots.end())
        TGlobalRoots::Add(FForm.get());
    // Both files are read in full before anything changes: a load that fails leaves the window
    // as it was.
    const QString menu = TDesignFiles::FindCompanionMenu(project);
    TDesignLoad load = TDesignLoad::ReadProject(TDesignFiles::LocalName(project), TDesignFiles::LocalName(menu));
    load.CheckNames(*FForm, FState->DesignMenu(), FOutline);
    FState->AdoptDesignMenu(load.TakeMenu());
    ClearHistory();
    ShowAlignment();
    SetTitle(QString::fromLatin1(kTitlePrefix) + QFileInfo(project).fileName());
    ModeSwitch(QStringLiteral("Project"));
    KeepDesignFiles({project, menu});
    // A project saved with an empty outline carries no node data: it loads as an empty outline,
    // not as the outline that was there. The nodes come in one update, which replaces the
    // selection.
    bool nodes = false;
    Nested([this, &load, &nodes] { nodes = load.ApplyTo(*FOutline); });
    if (!nodes)
        Nested([this] { FOutline->Items().Clear(); });
    TTreeNode* first = FOutline->Items().GetFirstNode();
    if (!first) {
        // Read all the same: the project shows as it is stored, before the report.
        MarkSaved();
        RememberFile(project);
        throw ETreeViewError("List index out of bounds (0)");
    }
    Nested([this, first] { FOutline->SetSelected(first); }); // runs TreeChange
    first->Expand(); // new nodes are collapsed: the deeper levels stay so
    ResetCBs();
    MarkSaved();
    RememberFile(project);
}

void TMainForm::Savemenu1Click()
{
    TDesignFiles::PrepareDialog(SaveDialog, "Save menu", TDesignFiles::MenusFilter, "pum", TDesignerSettings::StartFolder(TDesignerSettings::TFolderKind::Designs));
    if (!Execute(SaveDialog))
        return;
    const QString file = FileName(SaveDialog);
    TDesignerSettings::RememberFolder(TDesignerSettings::TFolderKind::Designs, file);
    if (!AskToReplace({file}))
        return;
    SaveFile(file, [this](TStream& stream) { TMenuFile::Write(stream, FState->DesignMenu()); });
    FSaved.KeepWritten(TDesignFiles::LocalName(file));
    RefreshTitle();
    RememberFile(file);
}

void TMainForm::Loadmenu1Click()
{
    if (!AskToSave())
        return;
    TDesignFiles::PrepareDialog(OpenDialog, "Load menu", TDesignFiles::MenusFilter, "pum", TDesignerSettings::StartFolder(TDesignerSettings::TFolderKind::Designs));
    if (!Execute(OpenDialog))
        return;
    const QString file = FileName(OpenDialog);
    TDesignerSettings::RememberFolder(TDesignerSettings::TFolderKind::Designs, file);
    LoadMenu(file);
}

void TMainForm::LoadMenu(const QString& file)
{
    // The file is read in full before anything changes: a load that fails leaves the window as
    // it was.
    TDesignLoad load = TDesignLoad::ReadMenu(TDesignFiles::LocalName(file));
    load.CheckNames(*FForm, FState->DesignMenu(), nullptr);
    FState->AdoptDesignMenu(load.TakeMenu());
    ClearHistory();
    ShowAlignment();
    SetTitle(QStringLiteral("Vantrel - Custom menu"));
    ModeSwitch(QStringLiteral("Menu"));
    KeepDesignFiles({file});
    Nested([this] { FOutline->Items().Clear(); });
    TTreeNode* node = FOutline->Items().AddChild(nullptr, kMenuModeNode);
    Nested([this, node] { FOutline->SetSelected(node); }); // runs TreeChange
    ResetCBs();
    RememberFile(file);
}

// ---------------------------------------------------------------------------------------------
// The design's files changed by another program

void TMainForm::KeepDesignFiles(const QStringList& files)
{
    FDesignFile = files.isEmpty() ? QString() : files.front();
    std::vector<std::string> names;
    for (const QString& file : files)
        names.push_back(TDesignFiles::LocalName(file));
    FSaved.KeepFiles(names);
    HideChangedBar();
    RefreshTitle();
}

bool TMainForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Handle([this] { CheckFilesOnDisk(); });
    return QMainWindow::event(event);
}

void TMainForm::CheckFilesOnDisk()
{
    const std::vector<TSavedDesign::TFileChange> changes = FSaved.CheckFiles();
    if (!changes.empty()) {
        QStringList lines;
        for (const TSavedDesign::TFileChange& change : changes) {
            const QString name = QFileInfo(TDesignFiles::FromLocalName(change.File)).fileName();
            lines << (change.Removed ? QStringLiteral("%1 was removed") : QStringLiteral("%1 was changed by another program"))
                         .arg(name);
        }
        ShowChangedBar(lines.join(QLatin1Char('\n')));
    }
    RefreshTitle();
}

void TMainForm::b_reloadClick()
{
    if (FDesignFile.isEmpty() || !AskToSave())
        return;
    if (FMenuMode)
        LoadMenu(FDesignFile);
    else
        LoadProject(FDesignFile);
}

void TMainForm::b_dismissClick()
{
    HideChangedBar();
}

// ---------------------------------------------------------------------------------------------
// Files from outside: the command line, the recent files, a file dropped on the window

void TMainForm::RememberFile(const QString& fileName)
{
    TDesignerSettings::RememberDesign(fileName);
    UpdateRecentMenu();
}

QStringList TMainForm::RecentFiles() const
{
    return TDesignerSettings::RecentFiles();
}

void TMainForm::UpdateRecentMenu()
{
    NRecentfiles->Refresh();
}

void TMainForm::NRecentfilesClick(const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) {
        QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(),
                        QStringLiteral("%1 cannot be found. Remove it from the recent files?")
                            .arg(QDir::toNativeSeparators(fileName)),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName("RemoveRecentBox");
        box.setDefaultButton(QMessageBox::Yes);
        if (ExecModal(box) != QMessageBox::Yes)
            return;
        TDesignerSettings::ForgetRecentFile(fileName);
        UpdateRecentMenu();
        return;
    }
    OpenFile(fileName);
}

void TMainForm::OpenFile(const QString& fileName)
{
    const TDesignFileNames::TKind kind = TDesignFiles::KindOf(fileName);
    if (kind == TDesignFileNames::TKind::Unknown)
        throw Exception("Cannot open " + QDir::toNativeSeparators(fileName).toStdString()
                        + ": the designer opens projects (*.mp) and menus (*.pum) only.");
    if (!AskToSave())
        return;
    const QString file = QFileInfo(fileName).absoluteFilePath();
    TDesignerSettings::RememberFolder(TDesignerSettings::TFolderKind::Designs, file);
    if (kind == TDesignFileNames::TKind::Project)
        LoadProject(file);
    else
        LoadMenu(file);
}

void TMainForm::OpenArguments(const QStringList& arguments)
{
    Handle([this, &arguments] {
        if (arguments.isEmpty())
            return;
        if (arguments.size() > 1)
            throw Exception("The designer opens one file at a time: vantrel [FILE.mp | FILE.pum]");
        OpenFile(arguments.front());
    });
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!TDesignFiles::AcceptDrop(event))
        event->ignore();
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (!TDesignFiles::AcceptDrop(event))
        event->ignore();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    if (!TDesignFiles::AcceptDrop(event)) {
        event->ignore();
        return;
    }
    // The file manager waits until the drop returns; the question and the load come after.
    const QString file = TDesignFiles::DroppedFile(event->mimeData());
    QMetaObject::invokeMethod(
        this, [this, file] { Handle([this, &file] { OpenFile(file); }); }, Qt::QueuedConnection);
}
