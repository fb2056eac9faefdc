#include "ui/controls/SiteTreeModel.h"

#include "sites/Site.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <utility>

namespace {

// Dragged nodes travel as the model's address and the path of row numbers
// from the top: the address keeps drops within the tree they came from, the
// path is checked against the tree before it is followed.
const QString NodeMimeType = QStringLiteral("application/x-tarnwick-site-tree-node");

QByteArray EncodeNode(const TSiteTreeModel* Model, const TSiteTree& Tree,
                      const TSiteTreeNode* Node) {
    QList<qint32> Path;
    for (const TSiteTreeNode* At = Node; At != nullptr; At = At->Parent())
        Path.prepend(Tree.IndexOf(At));
    QByteArray Bytes;
    QDataStream Out(&Bytes, QIODevice::WriteOnly);
    Out << static_cast<quint64>(reinterpret_cast<quintptr>(Model)) << Path;
    return Bytes;
}

} // namespace

TSiteTreeModel::TSiteTreeModel(TSiteTree& Tree, QObject* Parent)
    : QAbstractItemModel(Parent), FTree(Tree) {
    FTree.SetObserver(this);
}

TSiteTreeModel::~TSiteTreeModel() {
    if (FTree.Observer() == this)
        FTree.SetObserver(nullptr);
}

TSiteTreeNode* TSiteTreeModel::NodeOf(const QModelIndex& Index) const {
    if (!Index.isValid() || Index.model() != this)
        return nullptr;
    return static_cast<TSiteTreeNode*>(Index.internalPointer());
}

QModelIndex TSiteTreeModel::IndexOf(const TSiteTreeNode* Node) const {
    if (Node == nullptr)
        return {};
    const int Row = FTree.IndexOf(Node);
    if (Row < 0)
        return {};
    return createIndex(Row, 0, const_cast<TSiteTreeNode*>(Node));
}

void TSiteTreeModel::SetIconOf(TIconOf Value) {
    FIconOf = std::move(Value);
    RefreshIcons();
}

void TSiteTreeModel::SetRename(TRename Rename, TNodeTest CanRename) {
    FRename = std::move(Rename);
    FCanRename = std::move(CanRename);
}

void TSiteTreeModel::SetDragDrop(TDrop Drop, TNodeTest CanDrag, TNodeTest CanDropOn) {
    FDrop = std::move(Drop);
    FCanDrag = std::move(CanDrag);
    FCanDropOn = std::move(CanDropOn);
}

void TSiteTreeModel::RefreshIcons() {
    // Every node, at any depth: dataChanged covers one parent's rows only.
    for (const TSiteTreeNode* Node = FTree.First(); Node != nullptr; Node = FTree.Next(Node)) {
        const QModelIndex Index = IndexOf(Node);
        emit dataChanged(Index, Index, {Qt::DecorationRole});
    }
}

QModelIndex TSiteTreeModel::index(int Row, int Column, const QModelIndex& Parent) const {
    if (Column != 0 || Row < 0)
        return {};
    if (Parent.isValid() && Parent.column() != 0)
        return {};
    const auto& Children = FTree.ChildrenOf(NodeOf(Parent));
    if (Row >= static_cast<int>(Children.size()))
        return {};
    return createIndex(Row, 0, Children[static_cast<std::size_t>(Row)].get());
}

QModelIndex TSiteTreeModel::parent(const QModelIndex& Index) const {
    const TSiteTreeNode* Node = NodeOf(Index);
    return Node == nullptr ? QModelIndex() : IndexOf(Node->Parent());
}

int TSiteTreeModel::rowCount(const QModelIndex& Parent) const {
    if (Parent.isValid() && Parent.column() != 0)
        return 0;
    return static_cast<int>(FTree.ChildrenOf(NodeOf(Parent)).size());
}

int TSiteTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant TSiteTreeModel::data(const QModelIndex& Index, int Role) const {
    const TSiteTreeNode* Node = NodeOf(Index);
    if (Node == nullptr)
        return {};
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(Node->Text());
    case Qt::ToolTipRole:
        // Sites of one host may look alike in a narrow tree: the tip tells
        // them apart.
        if (const TSite* Site = Node->Kind() == TNodeKind::Site ? Node->Site() : nullptr)
            return QString::fromStdString(Site->Name() + "\n" + Site->StartURL() + "\n" +
                                          Site->Folder());
        return {};
    case Qt::DecorationRole:
        if (FIconOf) {
            const QIcon Icon = FIconOf(Node);
            if (!Icon.isNull())
                return Icon;
        }
        return {};
    default:
        return {};
    }
}

bool TSiteTreeModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    TSiteTreeNode* Node = NodeOf(Index);
    if (Node == nullptr || Role != Qt::EditRole || !(flags(Index) & Qt::ItemIsEditable))
        return false;
    // The callback changes the tree itself; the tree tells the view.
    return FRename(Node, Value.toString().toStdString());
}

Qt::ItemFlags TSiteTreeModel::flags(const QModelIndex& Index) const {
    const TSiteTreeNode* Node = NodeOf(Index);
    if (Node == nullptr)
        return FDrop ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (FRename && (!FCanRename || FCanRename(Node)))
        Flags |= Qt::ItemIsEditable;
    if (FDrop && FCanDrag && FCanDrag(Node))
        Flags |= Qt::ItemIsDragEnabled;
    if (FDrop && FCanDropOn && FCanDropOn(Node))
        Flags |= Qt::ItemIsDropEnabled;
    return Flags;
}

Qt::DropActions TSiteTreeModel::supportedDropActions() const {
    return FDrop ? Qt::MoveAction : Qt::IgnoreAction;
}

Qt::DropActions TSiteTreeModel::supportedDragActions() const {
    return FDrop ? Qt::MoveAction : Qt::IgnoreAction;
}

QStringList TSiteTreeModel::mimeTypes() const {
    return {NodeMimeType};
}

QMimeData* TSiteTreeModel::mimeData(const QModelIndexList& Indexes) const {
    // One node is dragged at a time: the first one asked for.
    for (const QModelIndex& Index : Indexes)
        if (const TSiteTreeNode* Node = NodeOf(Index)) {
            auto* Data = new QMimeData;
            Data->setData(NodeMimeType, EncodeNode(this, FTree, Node));
            return Data;
        }
    return nullptr;
}

TSiteTreeNode* TSiteTreeModel::DraggedNode(const QMimeData* Data) const {
    if (Data == nullptr || !Data->hasFormat(NodeMimeType))
        return nullptr;
    QDataStream In(Data->data(NodeMimeType));
    quint64 Model = 0;
    QList<qint32> Path;
    In >> Model >> Path;
    if (In.status() != QDataStream::Ok || Model != reinterpret_cast<quintptr>(this) ||
        Path.isEmpty())
        return nullptr;
    TSiteTreeNode* Node = nullptr;
    for (const qint32 Row : Path) {
        const auto& Children = FTree.ChildrenOf(Node);
        if (Row < 0 || Row >= static_cast<int>(Children.size()))
            return nullptr;
        Node = Children[static_cast<std::size_t>(Row)].get();
    }
    return Node;
}

TSiteTreeNode* TSiteTreeModel::DropTarget(int, const QModelIndex& Parent) const {
    // A drop on a node, or between the children of a node, goes to that
    // node; a drop on empty space has no target.
    return NodeOf(Parent);
}

bool TSiteTreeModel::canDropMimeData(const QMimeData* Data, Qt::DropAction Action, int Row, int,
                                     const QModelIndex& Parent) const {
    if (!FDrop || Action != Qt::MoveAction)
        return false;
    const TSiteTreeNode* Source = DraggedNode(Data);
    const TSiteTreeNode* Target = DropTarget(Row, Parent);
    return Source != nullptr && Target != nullptr && Target != Source &&
           !Target->HasAsParent(Source) && (!FCanDropOn || FCanDropOn(Target));
}

bool TSiteTreeModel::dropMimeData(const QMimeData* Data, Qt::DropAction Action, int Row, int,
                                  const QModelIndex& Parent) {
    if (!FDrop || Action != Qt::MoveAction)
        return false;
    TSiteTreeNode* Source = DraggedNode(Data);
    TSiteTreeNode* Target = DropTarget(Row, Parent);
    if (Source == nullptr || Target == nullptr)
        return false;
    // The owner decides, also on a drop onto the dragged node's own subtree
    // (it tells the user why nothing moves). The moved rows are announced
    // by the tree; the view must not remove anything itself, which it
    // would only try through removeRows, left unsupported here.
    FDrop(Source, Target);
    return true;
}

// ---------------------------------------------------------------- observer

void TSiteTreeModel::BeforeInsert(const TSiteTreeNode* Parent, int Index) {
    beginInsertRows(IndexOf(Parent), Index, Index);
}

void TSiteTreeModel::AfterInsert() {
    endInsertRows();
}

void TSiteTreeModel::BeforeRemove(const TSiteTreeNode* Parent, int Index) {
    beginRemoveRows(IndexOf(Parent), Index, Index);
}

void TSiteTreeModel::AfterRemove() {
    endRemoveRows();
}

void TSiteTreeModel::NodeChanged(const TSiteTreeNode* Node) {
    const QModelIndex Index = IndexOf(Node);
    emit dataChanged(Index, Index);
}

void TSiteTreeModel::BeforeReset() {
    beginResetModel();
}

void TSiteTreeModel::AfterReset() {
    endResetModel();
}
