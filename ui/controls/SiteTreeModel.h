#pragma once

#include "sites/SiteListTree.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>
#include <string>

// A Qt item model over a site tree, for a QTreeView. The model follows the
// tree as its observer, so every change made to the tree (by the site list
// or anyone else) reaches the view; the tree must outlive the model or be
// left by it first (the model stops observing when destroyed).
//
// The model is read-only until its owner hands it callbacks: a rename
// callback makes labels editable, a drop callback makes nodes draggable
// within the same model. What may be renamed, dragged or dropped on is the
// owner's rule, given as predicates.
class TSiteTreeModel : public QAbstractItemModel, private TSiteTreeObserver {
    Q_OBJECT
public:
    // The image of a node; an empty icon shows none.
    using TIconOf = std::function<QIcon(const TSiteTreeNode* Node)>;
    using TNodeTest = std::function<bool(const TSiteTreeNode* Node)>;
    // A finished label edit; returns false to keep the old text.
    using TRename = std::function<bool(TSiteTreeNode* Node, const std::string& Text)>;
    // Source dropped on Target (both of this model's tree).
    using TDrop = std::function<void(TSiteTreeNode* Source, TSiteTreeNode* Target)>;

    explicit TSiteTreeModel(TSiteTree& Tree, QObject* Parent = nullptr);
    ~TSiteTreeModel() override;

    TSiteTree& Tree() const { return FTree; }
    // The node of Index; null for the invisible root.
    TSiteTreeNode* NodeOf(const QModelIndex& Index) const;
    // The index of Node; invalid for null.
    QModelIndex IndexOf(const TSiteTreeNode* Node) const;

    void SetIconOf(TIconOf Value);
    // Labels of nodes for which CanRename holds (all when empty) become
    // editable once Rename is set.
    void SetRename(TRename Rename, TNodeTest CanRename = {});
    // Nodes for which CanDrag holds can be dragged, and dropped on a node
    // for which CanDropOn holds; Drop does the move.
    void SetDragDrop(TDrop Drop, TNodeTest CanDrag, TNodeTest CanDropOn);
    // Asks the view for new images (after the images changed).
    void RefreshIcons();

    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
    QModelIndex parent(const QModelIndex& Index) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& Indexes) const override;
    bool canDropMimeData(const QMimeData* Data, Qt::DropAction Action, int Row, int Column,
                         const QModelIndex& Parent) const override;
    bool dropMimeData(const QMimeData* Data, Qt::DropAction Action, int Row, int Column,
                      const QModelIndex& Parent) override;

    // The dragged node named by Data, when Data came from this model and
    // the node still lives; null otherwise.
    TSiteTreeNode* DraggedNode(const QMimeData* Data) const;

private:
    void BeforeInsert(const TSiteTreeNode* Parent, int Index) override;
    void AfterInsert() override;
    void BeforeRemove(const TSiteTreeNode* Parent, int Index) override;
    void AfterRemove() override;
    void NodeChanged(const TSiteTreeNode* Node) override;
    void BeforeReset() override;
    void AfterReset() override;

    TSiteTreeNode* DropTarget(int Row, const QModelIndex& Parent) const;

    TSiteTree& FTree;
    TIconOf FIconOf;
    TRename FRename;
    TNodeTest FCanRename;
    TDrop FDrop;
    TNodeTest FCanDrag;
    TNodeTest FCanDropOn;
};
