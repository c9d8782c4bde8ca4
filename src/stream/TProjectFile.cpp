/*
 * Writes a tree view as one component stream and reads a stream back into that view, making sure
 * the view's class descriptions are registered first. Read wraps the stream read in a listener on
 * the view's nodes, so its result tells whether node data reset the nodes.
 */
#include "stream/TProjectFile.h"

#include "base/EReadError.h"
#include "base/EWriteError.h"
#include "model/TTreeNodes.h"
#include "model/TTreeView.h"
#include "model/TTreeViewListener.h"
#include "stream/TStream.h"
#include "stream/TTreeViewDescription.h"

void TProjectFile::RegisterClasses() { TTreeViewDescription::Description(); }

void TProjectFile::Write(TStream& stream, TTreeView* view)
{
    if (!view)
        throw EWriteError("No tree view to write");
    RegisterClasses();
    stream.WriteComponent(view);
}

namespace {

// Notes whether the node data replaced the nodes during a read.
class NodesReplacedWatch : public TTreeViewListener {
public:
    explicit NodesReplacedWatch(TTreeNodes& nodes) : FNodes(nodes) { FNodes.AddListener(this); }
    ~NodesReplacedWatch() override { FNodes.RemoveListener(this); }
    // Set by the nodes' about-to-be-reset notification. The destructor removes the listener, also
    // when ReadComponent throws.
    void NodesAboutToBeReset() override { Replaced = true; }
    bool Replaced = false;

private:
    TTreeNodes& FNodes;
};

} // namespace

bool TProjectFile::Read(TStream& stream, TTreeView* view)
{
    if (!view)
        throw EReadError("No tree view to read into");
    RegisterClasses();
    NodesReplacedWatch watch(view->Items());
    stream.ReadComponent(view);
    return watch.Replaced;
}
