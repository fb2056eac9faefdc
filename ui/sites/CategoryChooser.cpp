#include "ui/sites/CategoryChooser.h"

#include "ui/controls/SiteTreeModel.h"

#include <QTreeView>

TCategoryChooser::TCategoryChooser(TSiteTree& Tree, QWidget* Parent)
    : QComboBox(Parent), FModel(new TSiteTreeModel(Tree, this)), FView(new QTreeView(this)) {
    FView->setHeaderHidden(true);
    FView->setItemsExpandable(true);
    setModel(FModel);
    setView(FView);
    // The tree fills after the box is made: a new tree chooses nothing yet.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { SelectNode(nullptr); });
}

void TCategoryChooser::SelectNode(const TSiteTreeNode* Node) {
    const QModelIndex Index = FModel->IndexOf(Node);
    FSelected = Index;
    // A combo box shows a row of its root: the chosen node's parent.
    setRootModelIndex(Index.parent());
    setCurrentIndex(Index.isValid() ? Index.row() : -1);
}

const TSiteTreeNode* TCategoryChooser::SelectedNode() const {
    return FSelected.isValid() ? FModel->NodeOf(FSelected) : nullptr;
}

void TCategoryChooser::showPopup() {
    setRootModelIndex(QModelIndex());
    FView->expandAll();
    if (FSelected.isValid())
        FView->setCurrentIndex(FSelected);
    QComboBox::showPopup();
}

void TCategoryChooser::hidePopup() {
    const QModelIndex Picked = FView->currentIndex();
    QComboBox::hidePopup();
    SelectNode(Picked.isValid() ? FModel->NodeOf(Picked) : SelectedNode());
}
