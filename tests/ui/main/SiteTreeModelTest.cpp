/*
 * Exercises the Qt item model that presents a TSiteTree, with no view attached: tests change the
 * tree and read the result through the model, or call the model and look at what reaches the tree
 * or the owner's callbacks. The model is bound to its tree for life, so each test declares the
 * tree first and the model is destroyed before it. Renaming and dropping are decided by callbacks
 * the owner installs, and here the callbacks stand in for that owner.
 */
#include "ui/controls/SiteTreeModel.h"

#include "sites/SiteListNodes.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Appends by using the current child count as the insert position; a null Parent adds a top-level
// node. The returned pointer is only for reference and must not be used once the node is deleted.
TSiteTreeNode* AddCategory(TSiteTree& Tree, TSiteTreeNode* Parent, const std::string& Name) {
    return Tree.Insert(Parent, static_cast<int>(Tree.ChildrenOf(Parent).size()), Name,
                       std::make_unique<TCategory>());
}

// The model stays consistent with the tree (checked by Qt's own model
// tester after every signal) through each kind of change the tree makes.
TEST(SiteTreeModel, FollowsEveryChangeOfTheTree) {
    TSiteTree Tree;
    TSiteTreeNode* Root = AddCategory(Tree, nullptr, "Sites");
    TSiteTreeNode* News = AddCategory(Tree, Root, "News");
    TSiteTreeNode* Sport = AddCategory(Tree, Root, "Sport");
    TSiteTreeModel Model(Tree);
    // Fatal mode aborts the whole test program at the first inconsistency instead of failing one
    // expectation. The tester is attached before the changes below so that it sees their signals.
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    TSiteTreeNode* Daily = AddCategory(Tree, News, "Daily");
    AddCategory(Tree, Daily, "Morning");
    ASSERT_EQ(Model.rowCount(Model.IndexOf(News)), 1);

    // Daily takes its child Morning along, so News drops from one row to none while the moved node
    // still reports one.
    Tree.Move(Daily, Sport, 0);
    EXPECT_EQ(Model.rowCount(Model.IndexOf(News)), 0);
    const QModelIndex Moved = Model.index(0, 0, Model.IndexOf(Sport));
    EXPECT_EQ(Model.NodeOf(Moved), Daily);
    EXPECT_EQ(Model.parent(Moved), Model.IndexOf(Sport));
    EXPECT_EQ(Model.rowCount(Moved), 1);

    // Created after the move, so the count covers the rename alone. Moved is still valid then,
    // because a rename leaves rows where they are.
    QSignalSpy Changed(&Model, &QAbstractItemModel::dataChanged);
    Tree.SetText(Daily, "Weekly");
    ASSERT_EQ(Changed.count(), 1);
    EXPECT_EQ(Changed.at(0).at(0).value<QModelIndex>(), Moved);
    EXPECT_EQ(Model.data(Moved).toString(), QStringLiteral("Weekly"));

    // A reload: the site list builds a fresh tree and swaps it in.
    TSiteTree Fresh;
    TSiteTreeNode* Other = AddCategory(Fresh, nullptr, "Other");
    AddCategory(Fresh, Other, "Ü-Seiten");
    QSignalSpy Reset(&Model, &QAbstractItemModel::modelReset);
    // The swap exchanges contents, so Other now belongs to Tree, while Root, News, Sport and Daily
    // went to Fresh. The model must announce this as one reset.
    Tree.Swap(Fresh);
    EXPECT_EQ(Reset.count(), 1);
    ASSERT_EQ(Model.rowCount(), 1);
    EXPECT_EQ(Model.data(Model.index(0, 0, Model.index(0, 0))).toString(),
              QStringLiteral("Ü-Seiten"));

    // Other was the only top-level node and takes its child with it, leaving no rows.
    Tree.Delete(Other);
    EXPECT_EQ(Model.rowCount(), 0);
    Tree.BeginUpdate();
    AddCategory(Tree, nullptr, "A");
    AddCategory(Tree, nullptr, "B");
    Tree.EndUpdate();
    EXPECT_EQ(Model.rowCount(), 2);
}

// Until SetRename is called, even a category is read-only and setData returns false.
TEST(SiteTreeModel, EditsOnlyWhatTheOwnerAllowsAndLetsItRename) {
    TSiteTree Tree;
    TSiteTreeNode* Root = AddCategory(Tree, nullptr, "Sites");
    TSiteTreeNode* Browse = Tree.Insert(Root, 0, "Help", std::make_unique<TBrowseNode>());
    TSiteTreeModel Model(Tree);
    EXPECT_FALSE(Model.flags(Model.IndexOf(Root)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Model.setData(Model.IndexOf(Root), QStringLiteral("X")));

    // The first callback carries out the rename, the second says which nodes may be edited. The
    // new text of Root below therefore comes from the callback's own SetText.
    Model.SetRename(
        [&](TSiteTreeNode* Node, const std::string& Text) {
            Tree.SetText(Node, Text);
            return true;
        },
        [](const TSiteTreeNode* Node) { return Node->Kind() == TNodeKind::Category; });
    EXPECT_FALSE(Model.flags(Model.IndexOf(Browse)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Model.setData(Model.IndexOf(Browse), QStringLiteral("X")));
    EXPECT_EQ(Browse->Text(), "Help");
    EXPECT_TRUE(Model.setData(Model.IndexOf(Root), QStringLiteral("Mine")));
    EXPECT_EQ(Root->Text(), "Mine");
}

// Drag data names a node of this model's tree only; a drop is refused on
// the dragged node and below it, and on nodes the owner rules out, but a
// drop that arrives anyway is still the owner's to answer.
TEST(SiteTreeModel, DragAndDropStaysWithinItsOwnTree) {
    TSiteTree Tree;
    TSiteTreeNode* Root = AddCategory(Tree, nullptr, "Sites");
    TSiteTreeNode* A = AddCategory(Tree, Root, "A");
    TSiteTreeNode* AChild = AddCategory(Tree, A, "A1");
    TSiteTreeNode* B = AddCategory(Tree, Root, "B");
    TSiteTreeNode* Browse = Tree.Insert(Root, 2, "Help", std::make_unique<TBrowseNode>());
    TSiteTreeModel Model(Tree);
    TSiteTree OtherTree;
    AddCategory(OtherTree, nullptr, "Sites");
    TSiteTreeModel OtherModel(OtherTree);

    std::vector<std::pair<TSiteTreeNode*, TSiteTreeNode*>> Drops;
    const auto DropOnCategories = [](const TSiteTreeNode* Node) {
        return Node->Kind() == TNodeKind::Category;
    };
    Model.SetDragDrop([&](TSiteTreeNode* S, TSiteTreeNode* T) { Drops.emplace_back(S, T); },
                      DropOnCategories, DropOnCategories);
    // Nothing may be dropped through the second model, so its callback fails the test if it runs.
    OtherModel.SetDragDrop([&](TSiteTreeNode*, TSiteTreeNode*) { FAIL(); }, DropOnCategories,
                           DropOnCategories);

    // The caller owns what mimeData returns, hence the unique_ptr.
    std::unique_ptr<QMimeData> Data(Model.mimeData({Model.IndexOf(A)}));
    ASSERT_TRUE(Data);
    EXPECT_EQ(Model.DraggedNode(Data.get()), A);
    EXPECT_EQ(OtherModel.DraggedNode(Data.get()), nullptr);

    // Root is accepted although it is already A's parent; Browse is refused by the predicate,
    // since it isn't a category.
    const struct {
        TSiteTreeNode* Target;
        bool Accepted;
    } Cases[] = {{B, true}, {Root, true}, {A, false}, {AChild, false}, {Browse, false}};
    for (const auto& Case : Cases)
        EXPECT_EQ(
            Model.canDropMimeData(Data.get(), Qt::MoveAction, -1, 0, Model.IndexOf(Case.Target)),
            Case.Accepted)
            << Case.Target->Text();
    EXPECT_FALSE(Model.canDropMimeData(Data.get(), Qt::MoveAction, -1, 0, {}));
    EXPECT_FALSE(
        OtherModel.canDropMimeData(Data.get(), Qt::MoveAction, -1, 0, OtherModel.index(0, 0)));

    // canDropMimeData refused AChild above, yet the drop itself reaches the callback and returns
    // true. The one without a valid target returns false and records nothing, which leaves a
    // single entry in Drops.
    EXPECT_TRUE(Model.dropMimeData(Data.get(), Qt::MoveAction, -1, 0, Model.IndexOf(AChild)));
    EXPECT_FALSE(Model.dropMimeData(Data.get(), Qt::MoveAction, -1, 0, {}));
    ASSERT_EQ(Drops.size(), 1U);
    EXPECT_EQ(Drops[0], std::make_pair(A, AChild));

    // Drag data of a node that is gone since names nothing.
    Tree.Delete(A);
    Tree.Delete(B);
    Tree.Delete(Browse);
    EXPECT_EQ(Model.DraggedNode(Data.get()), nullptr);
}

} // namespace
