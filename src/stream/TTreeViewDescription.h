#pragma once
// The stream description of TTreeView with every published property of the tree control, in
// the index order that writes the stored ones as Left, Top, Width, Height, DragMode, Font.*,
// HideSelection, Indent, Items.Data, ParentFont, PopupMenu, ReadOnly, TabOrder. Font is an
// embedded object (Charset, Color, Height, Name, Pitch, Size never stored, Style); PopupMenu is a
// component reference; Items adds the binary value "Data", the node data, written when the tree
// holds a node and read by replacing every node. Settings that the model's tree view does not
// keep (Color, ShowLines, ...) are kept beside it, so that a file setting them reads and writes
// back. The defined value "IsControl" is written only when set.
class TClassDescription;

class TTreeViewDescription {
public:
    // The registered description (registered on first use).
    static const TClassDescription* Description();
};
