/*
 * Adapts the tree view's nodes to Qt's item model. Each index carries its node as the internal
 * pointer, and its row is the node's place among its siblings; the parent index is found through
 * the node's parent. The tree's listener callbacks come in pairs around each structural change,
 * and each pair becomes Qt's matching begin/end calls. FChanging counts the open pairs, so
 * Changing() tells the view that a change is under way. A move that Qt refuses is reported as a
 * reset instead, and the signals tell the view which expanded flags and which selection to show
 * again.
 */
#include "designer/TOutlineModel.h"

#include "preview/TAnsiCodec.h"
#include "model/TTreeView.h"

#include <QMimeData>

TOutlineModel::TOutlineModel(TTreeView& tree, const TAnsiCodec& codec, QObject* parent)
    : QAbstractItemModel(parent), FTree(tree), FCodec(codec)
{
    // The destructor unregisters the model again, so the tree must outlive the model.
    FTree.AddListener(this);
}

TOutlineModel::~TOutlineModel()
{
    FTree.RemoveListener(this);
}

TTreeNode* TOutlineModel::NodeOf(const QModelIndex& index) const
{
    // An index from another model carries a pointer that is not a node, so it is refused. An
    // invalid index stands for the invisible root.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TTreeNode*>(index.internalPointer());
}

QModelIndex TOutlineModel::IndexOf(const TTreeNode* node) const
{
    if (!node)
        return {};
    // The row must match the rows that index() creates. A null node is the root and gives an
    // invalid index.
    return createIndex(node->Index(), 0, const_cast<TTreeNode*>(node));
}

QModelIndex TOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    TTreeNode* child = nullptr;
    // A valid parent of another model gives no child. Rows past the end give a null child and so
    // an invalid index.
    if (TTreeNode* p = NodeOf(parent))
        child = p->Item(row);
    else if (!parent.isValid())
        child = FTree.Items().TopLevelItem(row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex TOutlineModel::parent(const QModelIndex& child) const
{
    const TTreeNode* node = NodeOf(child);
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TOutlineModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return FTree.Items().TopLevelCount();
    const TTreeNode* node = NodeOf(parent);
    // Only column 0 has children.
    return node && parent.column() == 0 ? node->Count() : 0;
}

int TOutlineModel::columnCount(const QModelIndex& /*parent*/) const
{
    return 1;
}

bool TOutlineModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant TOutlineModel::data(const QModelIndex& index, int role) const
{
    const TTreeNode* node = NodeOf(index);
    if (!node)
        return {};
    // Captions are stored in the ANSI code page and converted on each request.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return FCodec.ToUnicode(node->Text());
    return {};
}

Qt::ItemFlags TOutlineModel::flags(const QModelIndex& index) const
{
    // The root accepts drops as well, so a drop onto the empty space below the rows is allowed.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList TOutlineModel::mimeTypes() const
{
    return {QString::fromLatin1(NodeMimeType)};
}

QMimeData* TOutlineModel::mimeData(const QModelIndexList& /*indexes*/) const
{
    auto* data = new QMimeData;
    // The indexes are ignored: the drag is marked only by its MIME type and carries no bytes.
    data->setData(QString::fromLatin1(NodeMimeType), QByteArray());
    return data;
}

Qt::DropActions TOutlineModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions TOutlineModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

bool TOutlineModel::canDropMimeData(const QMimeData* data, Qt::DropAction /*action*/, int /*row*/, int /*column*/,
                                    const QModelIndex& /*parent*/) const
{
    // Any drop position is accepted. dropMimeData then declines, so Qt itself never rearranges the
    // rows.
    return data && data->hasFormat(QString::fromLatin1(NodeMimeType));
}

bool TOutlineModel::dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&)
{
    return false;
}

void TOutlineModel::NodeAboutToBeInserted(TTreeNode* parent, int index)
{
    // FChanging rises before Qt is told, so the current-index changes that Qt makes during the
    // change are not taken by the view as the user's choice.
    ++FChanging;
    beginInsertRows(IndexOf(parent), index, index);
}

void TOutlineModel::NodeInserted(TTreeNode* /*node*/)
{
    endInsertRows();
    --FChanging;
}

void TOutlineModel::NodeAboutToBeRemoved(TTreeNode* node)
{
    ++FChanging;
    beginRemoveRows(IndexOf(node->Parent()), node->Index(), node->Index());
}

void TOutlineModel::NodeRemoved(TTreeNode* /*parent*/, int /*index*/)
{
    endRemoveRows();
    --FChanging;
}

void TOutlineModel::NodeAboutToBeMoved(TTreeNode* node, TTreeNode* newParent, int destinationIndex)
{
    ++FChanging;
    const QModelIndex from = IndexOf(node->Parent());
    // beginMoveRows returns false for a move that leaves the node where it is or puts it under
    // itself; for example, row 2 moved to destination 2 or 3 under the same parent. That case is
    // reported as a reset, and FMoveReported tells NodeMoved which end call to make.
    FMoveReported = beginMoveRows(from, node->Index(), node->Index(), IndexOf(newParent), destinationIndex);
    if (!FMoveReported)
        beginResetModel();
}

void TOutlineModel::NodeMoved(TTreeNode* node)
{
    if (FMoveReported)
        endMoveRows();
    else
        endResetModel();
    // The count drops before the signals, so the view's handlers see the change as finished.
    --FChanging;
    if (FMoveReported)
        emit NodeWasMoved(IndexOf(node));
    else
        emit NodesWereReset();
}

void TOutlineModel::NodesAboutToBeReset()
{
    ++FChanging;
    beginResetModel();
}

void TOutlineModel::NodesReset()
{
    endResetModel();
    --FChanging;
    emit NodesWereReset();
}

void TOutlineModel::NodeChanged(TTreeNode* node)
{
    const QModelIndex index = IndexOf(node);
    // Only the caption is shown, so only its two roles are reported.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::ToolTipRole});
}

void TOutlineModel::NodeExpandedChanged(TTreeNode* node)
{
    // The model keeps no expanded state of its own; the view expands or collapses the row to
    // match.
    emit ExpandedChanged(IndexOf(node), node->Expanded());
}

void TOutlineModel::SelectionChanged(TTreeNode* selected)
{
    // A null selection gives an invalid index, which the view shows as no selection.
    emit SelectedChanged(IndexOf(selected));
}
