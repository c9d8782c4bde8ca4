#pragma once
// The state of the designer's window that a command which fails must leave exactly as it was:
// the design (the bytes Save project would write, and the very objects that hold it), the
// outline, the selection and the panel, the alignment (the menu's and the box's), the title with
// its unsaved mark, the mode, the undo history and the recent files.
#include "DesignerTestSupport.h"

#include "stream/TMemoryStream.h"
#include "stream/TMenuFile.h"
#include "stream/TProjectFile.h"

#include <QAction>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <string>

namespace DesignerTest {

struct WindowState {
    QByteArray Menu; // the menu file Save project would write
    QByteArray Project; // the project file Save project would write
    const TPopupMenu* DesignMenu = nullptr;
    std::string Outline;
    const TTreeNode* Selected = nullptr;
    const TMenuItem* Current = nullptr;
    bool Panel = false; // the item's properties show (not the placeholder)
    QString Caption; // the caption field
    bool Checked = false;
    int Alignment = 0; // the menu's
    QString AlignBox; // what the alignment box shows
    QString Title; // with the unsaved mark
    bool MenuMode = false;
    bool OutlineEnabled = false;
    bool CanUndo = false;
    bool CanRedo = false;
    QStringList Recent;

    template <class F> static QByteArray Bytes(F write)
    {
        TMemoryStream stream;
        write(stream);
        return QByteArray(reinterpret_cast<const char*>(stream.Memory()), static_cast<qsizetype>(stream.Size()));
    }

    static WindowState Of(TMainForm& form)
    {
        WindowState s;
        s.Menu = Bytes([&form](TStream& stream) { TMenuFile::Write(stream, form.State().DesignMenu()); });
        s.Project = Bytes([&form](TStream& stream) { TProjectFile::Write(stream, &form.Outline()); });
        s.DesignMenu = form.State().DesignMenu();
        s.Outline = Dump(Root(form));
        s.Selected = form.Outline().Selected();
        s.Current = form.State().CurrentItem();
        s.Panel = form.GroupBox3->isVisible() && !form.DummyGroupBox->isVisible();
        s.Caption = form.e_caption->text();
        s.Checked = form.cb_Checked->isChecked();
        s.Alignment = static_cast<int>(form.State().DesignMenu()->Alignment());
        s.AlignBox = form.cb_Align->currentText();
        s.Title = form.windowTitle();
        s.MenuMode = form.MenuMode();
        s.OutlineEnabled = form.GroupBox2->isEnabled();
        s.CanUndo = form.History().CanUndo() && form.NUndo->isEnabled();
        s.CanRedo = form.History().CanRedo() && form.NRedo->isEnabled();
        s.Recent = form.RecentFiles();
        return s;
    }
};

// Compares every part, so that a failure names the part that changed.
inline void CompareStates(const WindowState& now, const WindowState& before)
{
    QCOMPARE(now.Menu, before.Menu);
    QCOMPARE(now.Project, before.Project);
    QVERIFY(now.DesignMenu == before.DesignMenu);
    QCOMPARE(now.Outline, before.Outline);
    QVERIFY(now.Selected == before.Selected);
    QVERIFY(now.Current == before.Current);
    QCOMPARE(now.Panel, before.Panel);
    QCOMPARE(now.Caption, before.Caption);
    QCOMPARE(now.Checked, before.Checked);
    QCOMPARE(now.Alignment, before.Alignment);
    QCOMPARE(now.AlignBox, before.AlignBox);
    QCOMPARE(now.Title, before.Title);
    QCOMPARE(now.MenuMode, before.MenuMode);
    QCOMPARE(now.OutlineEnabled, before.OutlineEnabled);
    QCOMPARE(now.CanUndo, before.CanUndo);
    QCOMPARE(now.CanRedo, before.CanRedo);
    QCOMPARE(now.Recent, before.Recent);
}

} // namespace DesignerTest
