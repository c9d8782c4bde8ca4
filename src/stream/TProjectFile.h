#pragma once
// The project file: the outline's tree view written as one component stream, "TPF0" and the
// view's record (class "TTreeView", its name, its stored settings and "Items.Data", the node
// data), and read back into the live tree view.
//
// Reading applies the stored settings through the view's setters in file order; "Items.Data"
// replaces every node; a file without node data leaves the nodes as they are. The context-menu reference ("MainForm.LV_Menu") is a global reference,
// resolved at the end of the read against the global roots; with no such root the view keeps
// its context menu. A failed read raises EReadError: a fault before the node data leaves the
// nodes as they were, a fault inside it leaves the nodes read completely before it, and the
// reference is not resolved.
class TStream;
class TTreeView;

class TProjectFile {
public:
    // Makes sure the tree view's classes are described (done at program start; the functions
    // below call it too).
    static void RegisterClasses();

    // Writes view as a project file at the stream's position; EWriteError when the stream takes
    // fewer bytes (what was written stays).
    static void Write(TStream& stream, TTreeView* view);
    // Reads a project file from the stream's position into view; true when the file carried
    // node data (the writer leaves it out only for an outline without nodes). Both raise
    // (EWriteError, EReadError) when view is nullptr.
    static bool Read(TStream& stream, TTreeView* view);
};
