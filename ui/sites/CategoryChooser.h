#pragma once

#include <QComboBox>
#include <QPersistentModelIndex>

class QTreeView;
class TSiteTree;
class TSiteTreeModel;
class TSiteTreeNode;

// A combo box whose list is a site tree: the popup shows the whole tree,
// and the node picked there (at any depth) is the one shown and chosen.
class TCategoryChooser : public QComboBox {
    Q_OBJECT

public:
    TCategoryChooser(TSiteTree& Tree, QWidget* Parent = nullptr);

    // Node becomes the chosen one; null chooses none.
    void SelectNode(const TSiteTreeNode* Node);
    // Null while none is chosen.
    const TSiteTreeNode* SelectedNode() const;
    QTreeView* TreeView() const { return FView; }

    void showPopup() override;
    void hidePopup() override;

private:
    TSiteTreeModel* FModel;
    QTreeView* FView;
    QPersistentModelIndex FSelected;
};
