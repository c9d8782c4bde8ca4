#pragma once
// A project or a menu read from its files before the window shows any of it, so that a load
// either switches the window to the files or, when any of them cannot be read, leaves the window
// exactly as it was.
//
// The menu file is read into a new popup menu and the project file into a new outline tree view,
// both owned by a stand-in for the window (the reader refuses a second "TreeView1" under one
// owner, and the window's own objects stay untouched). Once everything was read, the window takes
// the menu over (TakeMenu) and gives its outline the project's stored settings and nodes
// (ApplyTo): the project file's bytes, kept from the one read of the file, are read once more
// into the window's outline, so that it ends exactly as a read straight into it would have left
// it. CheckNames finds beforehand what taking the menu and the settings over would refuse.
//
// Every error names the file: a message that does not name it already gets "Cannot read FILE: "
// in front, in an error of the same class.
#include "base/Exception.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TComponent;
class TPopupMenu;
class TTreeView;

class TDesignLoad {
public:
    // Reads a menu file.
    static TDesignLoad ReadMenu(const std::string& menuFile);
    // Reads a project's menu file, then its project file. The project file's context-menu
    // reference is resolved among the global roots, as a read into the window's outline resolves
    // it: the window must be one of them.
    static TDesignLoad ReadProject(const std::string& projectFile, const std::string& menuFile);

    TDesignLoad(TDesignLoad&&) noexcept;
    TDesignLoad& operator=(TDesignLoad&&) noexcept;
    ~TDesignLoad();

    // Raises the EComponentError, naming the file, that taking the menu over into window in
    // place of its component replaced, and then applying the project to outline (nullptr for a
    // menu), would raise because the name the file gives is taken. Changes nothing.
    void CheckNames(const TComponent& window, const TComponent* replaced, const TTreeView* outline) const;
    // The menu, no longer owned by the stand-in (nullptr after the first call).
    std::unique_ptr<TPopupMenu> TakeMenu();
    // Reads the project file's bytes into outline: its stored settings and, when the file
    // carries them, its nodes in place of outline's. Returns whether it carried nodes.
    bool ApplyTo(TTreeView& outline) const;

    // Runs read; an error that does not name fileName is raised again with "Cannot read
    // FILE: " in front of its message, as an error of the same class.
    template <class F> static void Named(const std::string& fileName, F&& read);

private:
    TDesignLoad();
    [[noreturn]] static void RaiseNamed(const Exception& error, const std::string& fileName);

    std::unique_ptr<TComponent> FStandIn;
    TPopupMenu* FMenu = nullptr;
    TTreeView* FOutline = nullptr;
    std::string FMenuFile;
    std::string FProjectFile;
    std::vector<std::uint8_t> FProjectBytes;
};

template <class F> void TDesignLoad::Named(const std::string& fileName, F&& read)
{
    try {
        read();
    } catch (const Exception& error) {
        if (std::string(error.what()).find(fileName) != std::string::npos)
            throw;
        RaiseNamed(error, fileName);
    }
}
