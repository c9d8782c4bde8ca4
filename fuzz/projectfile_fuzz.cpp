// libFuzzer target on reading project files into an outline laid out as the designer lays it
// out, with the main window "MainForm" owning "LV_Menu" as a global root: any input either
// reads or raises one of the system's exceptions (anything else escapes and is reported as a
// crash). Whatever reads is written; that file must read again, and from the second
// writing on, reading and writing must give the same bytes.
#include "base/Exception.h"
#include "model/TComponent.h"
#include "model/TPopupMenu.h"
#include "model/TTreeView.h"
#include "stream/TGlobalRoots.h"
#include "stream/TMemoryStream.h"
#include "stream/TProjectFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

TTreeView* NewOutline(TComponent* window, TComponent* contextMenu)
{
    auto* view = new TTreeView(window);
    view->SetBounds(8, 40, 161, 297);
    view->SetDragMode(dmAutomatic);
    view->SetParentFont(false);
    view->SetHideSelection(false);
    view->SetReadOnly(true);
    view->SetTabOrder(0);
    view->SetPopupMenu(contextMenu);
    view->Items().AddChild(nullptr, "Menu...");
    return view;
}

std::vector<std::uint8_t> Save(TTreeView* view)
{
    TMemoryStream stream;
    TProjectFile::Write(stream, view);
    return stream.TakeBytes();
}

// A file this system wrote must read.
TTreeView* ReadFresh(TComponent* owner, const std::vector<std::uint8_t>& file)
{
    auto* view = new TTreeView(owner);
    TMemoryStream stream(file);
    TProjectFile::Read(stream, view);
    return view;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TComponent* window = [] {
        auto* w = new TComponent;
        w->SetName("MainForm");
        (new TPopupMenu(w))->SetName("LV_Menu");
        TGlobalRoots::Add(w);
        return w;
    }();
    TComponent* contextMenu = window->FindComponent("LV_Menu");

    TComponent owner; // the outlines are not owned by the global root, so names never clash
    TTreeView* view = NewOutline(&owner, contextMenu);
    try {
        TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
        TProjectFile::Read(stream, view);
    } catch (const Exception&) {
        return 0;
    }
    const std::vector<std::uint8_t> first = Save(view);

    // Read back into tree views with the class defaults. A setting left out of a file keeps
    // the reader's value, which need not be the writer's (an empty font name is not written),
    // so the first copy may differ; from then on writing and reading must agree.
    TComponent otherOwner;
    const std::vector<std::uint8_t> second = Save(ReadFresh(&otherOwner, first));
    TComponent thirdOwner;
    Check(Save(ReadFresh(&thirdOwner, second)) == second);
    return 0;
}
