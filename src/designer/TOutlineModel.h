#pragma once
// The Qt item model over a tree view's nodes: one column of read-only captions, shown through
// the ANSI code page. It follows every change of the nodes through the tree view's listener
// interface and tells Qt views about it; it changes nothing in the tree itself.
#include "model/TTreeViewListener.h"

#include <QAbstractItemModel>

class TAnsiCodec;
class TTreeNode;
class TTreeView;

class TOutlineModel : public QAbstractItemModel, private TTreeViewListener {
    Q_OBJECT
public:
    // The MIME type of a drag of the outline's own nodes.
    static constexpr const char* NodeMimeType = "application/x-vantrel-outline-node";

    TOutlineModel(TTreeView& tree, const TAnsiCodec& codec, QObject* parent = nullptr);
    ~TOutlineModel() override;

    TTreeView& Tree() const { return FTree; }
    TTreeNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TTreeNode* node) const;
    // True between the two halves of a structural change of the nodes.
    bool Changing() const { return FChanging > 0; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Drops are carried out by the window, never by the model.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // A node's expanded flag changed in the tree (the view follows it).
    void ExpandedChanged(const QModelIndex& index, bool expanded);
    // The tree's selected node changed (invalid index: none).
    void SelectedChanged(const QModelIndex& index);
    // The whole tree was replaced; expanded flags must be shown again.
    void NodesWereReset();
    // A node was moved with its subtree; expanded flags below it must be shown again.
    void NodeWasMoved(const QModelIndex& index);

private:
    void NodeAboutToBeInserted(TTreeNode* parent, int index) override;
    void NodeInserted(TTreeNode* node) override;
    void NodeAboutToBeRemoved(TTreeNode* node) override;
    void NodeRemoved(TTreeNode* parent, int index) override;
    void NodeAboutToBeMoved(TTreeNode* node, TTreeNode* newParent, int destinationIndex) override;
    void NodeMoved(TTreeNode* node) override;
    void NodesAboutToBeReset() override;
    void NodesReset() override;
    void NodeChanged(TTreeNode* node) override;
    void NodeExpandedChanged(TTreeNode* node) override;
    void SelectionChanged(TTreeNode* selected) override;

    TTreeView& FTree;
    const TAnsiCodec& FCodec;
    int FChanging = 0;
    bool FMoveReported = false;
};
