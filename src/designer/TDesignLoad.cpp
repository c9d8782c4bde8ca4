#include "designer/TDesignLoad.h"

#include "base/EClassNotFound.h"
#include "base/EComponentError.h"
#include "base/EConvertError.h"
#include "base/EFCreateError.h"
#include "base/EFOpenError.h"
#include "base/EInvalidGraphic.h"
#include "base/EMenuError.h"
#include "base/EOutOfResources.h"
#include "base/EReadError.h"
#include "base/ETreeViewError.h"
#include "base/EWriteError.h"
#include "base/TNameText.h"
#include "model/TComponent.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"
#include "stream/TFileStream.h"
#include "stream/TMemoryStream.h"
#include "stream/TMenuFile.h"
#include "stream/TProjectFile.h"

#include <cstddef>
#include <utility>

namespace {

// Raises an error of class E with message when error is one (or derives from one).
template <class E> void RaiseAs(const Exception& error, const std::string& message)
{
    // The cast succeeds for E and for any class derived from E, so a caller must try subclasses
    // before their bases.
    if (dynamic_cast<const E*>(&error))
        throw E(message);
}

// The whole file. Read in pieces until its end, whatever size the system reported before.
std::vector<std::uint8_t> ReadAll(const std::string& fileName)
{
    constexpr std::size_t Piece = 64 * 1024;
    TFileStream stream(fileName, TFileMode::fmOpenRead);
    std::vector<std::uint8_t> bytes;
    for (;;) {
        const std::size_t size = bytes.size();
        bytes.resize(size + Piece);
        const std::int64_t got = stream.Read(bytes.data() + size, static_cast<std::int64_t>(Piece));
        // A read returning zero or less ends the loop, and a negative count adds nothing. Example:
        // a 102400-byte file reads 65536 bytes, then 36864, then 0, leaving the vector at 102400
        // bytes.
        bytes.resize(size + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got <= 0)
            return bytes;
    }
}

[[noreturn]] void RaiseTaken(const std::string& name, const std::string& fileName)
{
    throw EComponentError("Cannot read " + fileName + ": A component named " + name + " already exists");
}

} // namespace

TDesignLoad::TDesignLoad()
    : FStandIn(std::make_unique<TComponent>())
{
}
TDesignLoad::TDesignLoad(TDesignLoad&&) noexcept = default;
TDesignLoad& TDesignLoad::operator=(TDesignLoad&&) noexcept = default;
TDesignLoad::~TDesignLoad() = default;

TDesignLoad TDesignLoad::ReadMenu(const std::string& menuFile)
{
    TDesignLoad load;
    load.FMenuFile = menuFile;
    // A fresh menu: unnamed, left-aligned, no items, as the window's own new menu.
    load.FMenu = new TPopupMenu(load.FStandIn.get());
    Named(menuFile, [&load, &menuFile] {
        TFileStream stream(menuFile, TFileMode::fmOpenRead);
        TMenuFile::Read(stream, load.FMenu);
    });
    return load;
}

TDesignLoad TDesignLoad::ReadProject(const std::string& projectFile, const std::string& menuFile)
{
    // The menu file is read first, so a project whose menu file fails raises before its project
    // file is opened.
    TDesignLoad load = ReadMenu(menuFile);
    load.FProjectFile = projectFile;
    Named(projectFile, [&load, &projectFile] {
        // The bytes are kept so that ApplyTo can read the same content again without opening the
        // file a second time.
        load.FProjectBytes = ReadAll(projectFile);
        load.FOutline = new TTreeView(load.FStandIn.get());
        TMemoryStream stream(load.FProjectBytes);
        TProjectFile::Read(stream, load.FOutline);
    });
    return load;
}

void TDesignLoad::CheckNames(const TComponent& window, const TComponent* replaced, const TTreeView* outline) const
{
    // An unnamed menu cannot clash. A name held by the component being replaced is allowed,
    // because that component leaves as the menu comes in.
    if (FMenu && !FMenu->Name().empty()) {
        const TComponent* owner = window.FindComponent(FMenu->Name());
        if (owner && owner != replaced)
            RaiseTaken(FMenu->Name(), FMenuFile);
    }
    if (!outline || !FOutline)
        return;
    // A read renames the outline unless the names differ in letter case only; the menu taken
    // over holds its name by then, and the replaced component is gone.
    const std::string& name = FOutline->Name();
    if (name.empty() || TNameText::Same(name, outline->Name()))
        return;
    const TComponent* owner = window.FindComponent(name);
    // Example: a project naming its outline PopupMenu1 while the menu file names its menu
    // PopupMenu1 is refused, even though the window holds no such component yet.
    if ((owner && owner != replaced) || (FMenu && TNameText::Same(name, FMenu->Name())))
        RaiseTaken(name, FProjectFile);
}

std::unique_ptr<TPopupMenu> TDesignLoad::TakeMenu()
{
    // The field is emptied as the pointer is taken, so a second call returns nullptr.
    TPopupMenu* menu = std::exchange(FMenu, nullptr);
    if (menu)
        FStandIn->RemoveComponent(menu);
    return std::unique_ptr<TPopupMenu>(menu);
}

bool TDesignLoad::ApplyTo(TTreeView& outline) const
{
    bool nodes = false;
    Named(FProjectFile, [this, &outline, &nodes] {
        TMemoryStream stream(FProjectBytes);
        nodes = TProjectFile::Read(stream, &outline);
    });
    return nodes;
}

void TDesignLoad::RaiseNamed(const Exception& error, const std::string& fileName)
{
    // Example: an EReadError "Invalid property value" from reading a.pum is raised again as an
    // EReadError "Cannot read a.pum: Invalid property value".
    const std::string message = "Cannot read " + fileName + ": " + error.what();
    // The most derived classes first.
    RaiseAs<EClassNotFound>(error, message);
    RaiseAs<EReadError>(error, message);
    RaiseAs<EWriteError>(error, message);
    RaiseAs<EFilerError>(error, message);
    RaiseAs<EFOpenError>(error, message);
    RaiseAs<EFCreateError>(error, message);
    RaiseAs<EStreamError>(error, message);
    RaiseAs<EComponentError>(error, message);
    RaiseAs<EConvertError>(error, message);
    RaiseAs<EInvalidGraphic>(error, message);
    RaiseAs<EMenuError>(error, message);
    RaiseAs<EOutOfResources>(error, message);
    RaiseAs<ETreeViewError>(error, message);
    // An error of none of the listed classes is raised as a plain Exception.
    throw Exception(message);
}
