#pragma once
// Helpers of the window tests: an outline built through the model the way Add builds it, clicks
// on nodes, and answers to modal dialogs from a timer.
#include "designer/TMainForm.h"
#include "designer/TOutlineModel.h"
#include "designer/TOutlineView.h"
#include "model/OutlineFixture.h"
#include "model/TDesignerState.h"
#include "model/TMenuItem.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace DesignerTest {

// The designer keeps the recent files and the dialogs' folders in the user's settings. A test
// program keeps them in a temporary folder of its own run instead: it never reads or changes the
// user's settings, nor those of another test running at the same time.
class IsolatedSettings {
public:
    IsolatedSettings()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Vantrel"));
#ifdef Q_OS_WIN
        // The designer keeps them in an INI file on Windows too (main.cpp); the registry, the
        // native format there, has no folder to point elsewhere.
        QSettings::setDefaultFormat(QSettings::IniFormat);
#endif
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FFolder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FFolder.path());
    }
    QString Folder() const { return FFolder.path(); }

private:
    QTemporaryDir FFolder;
};
// Set up before the test program's main() runs, so before any window reads a setting.
inline IsolatedSettings TestSettings;

// Appends a node below parent and makes its item with the model's Add, as the Add command does
// (without the input box and the click handling that follows it).
inline TTreeNode* AddNode(TMainForm& form, TTreeNode* parent, const std::string& caption)
{
    return form.State().AddNode(parent, caption).Node;
}

// The outline as text: "Menu...(File(Open),Edit)".
inline std::string Dump(const TTreeNode* node) { return OutlineText(node); }

inline TTreeNode* Root(TMainForm& form)
{
    return form.Outline().Items().GetFirstNode();
}

inline TMenuItem* ItemOf(TMainForm& form, const TTreeNode* node)
{
    return form.State().FindNode(TDesignerState::ItemPath(node), false);
}

inline QPoint NodePoint(TMainForm& form, const TTreeNode* node)
{
    const QRect rect = form.TreeView1->NodeRect(node);
    return rect.center();
}

inline void ClickNode(TMainForm& form, const TTreeNode* node, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(form.TreeView1->viewport(), button, Qt::NoModifier, NodePoint(form, node));
}

// A mark on the current DesignMenu: a menu that a rebuild makes carries none.
inline void MarkDesignMenu(TMainForm& form)
{
    form.State().DesignMenu()->SetDesignInfo(0x5EED);
}
inline bool DesignMenuRebuilt(TMainForm& form)
{
    return form.State().DesignMenu()->DesignInfo() != 0x5EED;
}

// Closes a modal widget or popup that an answer left open: a dialog is rejected, a message box
// gets its escape button, anything else is closed. So the command that showed it goes on.
inline void CloseLeftOpen(QWidget* w)
{
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->escapeButton()) {
        box->escapeButton()->click();
        if (!box->isVisible())
            return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
    else
        w->close();
}

// Runs action on the first modal widget (or popup) that shows within the next minute (a loaded
// machine can take many seconds to show the first file dialog); with a class name, on the first
// one of that class; with a match, on the first one it accepts. When a check in action fails
// and the widget is still open afterwards, the widget is closed, so that the test goes on to
// report the failure instead of waiting for an answer that never comes.
class ModalAnswer {
public:
    using Action = std::function<void(QWidget*)>;
    using Match = std::function<bool(QWidget*)>;
    explicit ModalAnswer(Action action, bool popup = false, const char* className = nullptr, Match match = {})
        : FAction(std::move(action)), FPopup(popup), FClassName(className), FMatch(std::move(match))
    {
        FClock.start();
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }
    bool Answered() const { return FAnswered; }
    // What the widget showed (message box text, window title) when answered.
    QString Text() const { return FText; }
    QString Title() const { return FTitle; }

private:
    void Poll()
    {
        QWidget* w = FPopup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
        if (w && w->isVisible() && (!FClassName || w->inherits(FClassName)) && (!FMatch || FMatch(w))) {
            FTimer.stop();
            FAnswered = true;
            FTitle = w->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(w))
                FText = box->text();
            const QPointer<QWidget> shown(w);
            FAction(w);
            if (QTest::currentTestFailed() && shown && shown->isVisible())
                CloseLeftOpen(shown);
        } else if (FClock.elapsed() > 60000) {
            FTimer.stop();
        }
    }
    Action FAction;
    bool FPopup;
    const char* FClassName;
    Match FMatch;
    QTimer FTimer;
    QElapsedTimer FClock;
    bool FAnswered = false;
    QString FText;
    QString FTitle;
};

// Answers an input box: types text into its field (as keystrokes) and presses OK or Cancel.
inline ModalAnswer::Action TypeAndPress(const QString& text, bool ok = true)
{
    return [text, ok](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>();
        if (edit) {
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        auto* dialog = qobject_cast<QDialog*>(w);
        if (ok)
            dialog->accept();
        else
            dialog->reject();
    };
}

// Presses a message box's only (or default) button.
inline void PressOk(QWidget* w)
{
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        QAbstractButton* button = box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton())
                                                         : box->buttons().value(0);
        if (button)
            button->click();
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->accept();
}

// The question asked before unsaved changes are discarded.
inline bool IsSaveQuestion(QWidget* w)
{
    auto* box = qobject_cast<QMessageBox*>(w);
    return box && box->text() == QLatin1String("Save changes to the project?");
}

// The default error report (and "Error!"): a message box with an OK button alone.
inline bool IsReport(QWidget* w)
{
    auto* box = qobject_cast<QMessageBox*>(w);
    return box && box->standardButtons() == QMessageBox::Ok;
}

// Presses a message box's button.
inline ModalAnswer::Action Press(QMessageBox::StandardButton which)
{
    return [which](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QAbstractButton* button = box ? box->button(which) : nullptr;
        QVERIFY2(button, "the message box has no such button");
        button->click();
    };
}

// Answers the question before unsaved changes are discarded, should it be asked.
inline std::unique_ptr<ModalAnswer> AnswerSaveQuestion(QMessageBox::StandardButton which)
{
    return std::make_unique<ModalAnswer>(Press(which), false, "QMessageBox", IsSaveQuestion);
}

// Types any text, one key event per character (QTest's key clicks take Latin-1 only).
inline void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Shows the window and waits until it is active, so that keys and shortcuts reach it.
inline bool ShowActive(TMainForm& form)
{
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

// The first node from node on, in outline order, whose caption is text; none when there is none.
inline TTreeNode* FindText(TTreeNode* node, const std::string& text)
{
    for (; node; node = node->GetNext())
        if (node->Text() == text)
            return node;
    return nullptr;
}

// A 1 x 1 pixel, 24-bit BMP file.
inline constexpr std::uint8_t kOnePixelBmp[] = {
    'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, // file header: size 58, pixels at 54
    40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,           // info header: 1 x 1
    1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,           // 1 plane, 24 bits, uncompressed, 4 bytes
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // resolution, colours
    0x30, 0x20, 0x10, 0,                            // blue, green, red, row padding
};

inline QByteArray OnePixelBmp()
{
    return QByteArray(reinterpret_cast<const char*>(kOnePixelBmp), sizeof(kOnePixelBmp));
}

// Chooses path in a file dialog (typed into its name field) and accepts it.
inline void AnswerFileDialog(QWidget* w, const QString& path)
{
    auto* edit = w->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit);
    edit->setText(path);
    QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection);
}

} // namespace DesignerTest
