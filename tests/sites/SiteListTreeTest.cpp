/*
 * Checks TSiteTree by itself, without a list of sites: inserting, moving and deleting nodes, their
 * positions, and the messages an observer gets. Nodes are reached through plain pointers that have
 * to stay valid while the tree changes around them. The observer writes each message down as text,
 * so the whole sequence can be compared at once.
 */
#include "sites/SiteListTree.h"

#include "foundation/Classes2.h"
#include "tests/sites/SiteListSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Shape;

// What a view would hear of the tree.
struct TRecorder : TSiteTreeObserver {
    // Has to be set before the first insertion or reset, since AfterInsert and AfterReset read the
    // count through it.
    const TSiteTree* Tree = nullptr;
    std::vector<std::string> Heard;

    // A null parent means the top level and is written as "top"; the index is the place among the
    // siblings.
    std::string Where(const TSiteTreeNode* Parent, int Index) const {
        return (Parent == nullptr ? std::string("top") : Parent->Text()) + "@" +
               std::to_string(Index);
    }
    void BeforeInsert(const TSiteTreeNode* Parent, int Index) override {
        Heard.push_back("insert " + Where(Parent, Index));
    }
    void AfterInsert() override { Heard.push_back("inserted " + std::to_string(Tree->Count())); }
    void BeforeRemove(const TSiteTreeNode* Parent, int Index) override {
        Heard.push_back("remove " + Where(Parent, Index));
    }
    void AfterRemove() override { Heard.push_back("removed"); }
    void NodeChanged(const TSiteTreeNode* Node) override {
        Heard.push_back("changed " + Node->Text());
    }
    void BeforeReset() override { Heard.push_back("reset"); }
    void AfterReset() override { Heard.push_back("reset done " + std::to_string(Tree->Count())); }
};

// Appends at the end: the number of children the parent has is the next free index. A null parent
// adds a top-level node.
TSiteTreeNode* Add(TSiteTree& Tree, TSiteTreeNode* Parent, const std::string& Text) {
    return Tree.Insert(Parent, static_cast<int>(Tree.ChildrenOf(Parent).size()), Text,
                       std::make_unique<TCategory>());
}

TEST(SiteTree, TreeOrderPositionsAndCounts) {
    TSiteTree Tree;
    TSiteTreeNode* A = Add(Tree, nullptr, "a");
    TSiteTreeNode* A1 = Add(Tree, A, "a1");
    TSiteTreeNode* A11 = Add(Tree, A1, "a11");
    TSiteTreeNode* A2 = Add(Tree, A, "a2");
    TSiteTreeNode* B = Add(Tree, nullptr, "b");
    // A node without data has no kind and shows as "-". Inserted at 0, it pushes a1 and a2 one
    // place on.
    Tree.Insert(A, 0, "a0", nullptr);
    EXPECT_EQ(Shape(Tree), "C a\n  - a0\n  C a1\n    C a11\n  C a2\nC b\n");
    EXPECT_EQ(Tree.Count(), 6);
    const std::vector<const TSiteTreeNode*> Order = {A, A->Item(0), A1, A11, A2, B};
    // The absolute index follows tree order, children before the next sibling, starting at 0.
    for (int I = 0; I < static_cast<int>(Order.size()); ++I)
        EXPECT_EQ(Tree.AbsoluteIndex(Order[static_cast<std::size_t>(I)]), I);
    EXPECT_EQ(Tree.AbsoluteIndex(nullptr), -1);
    EXPECT_EQ(Tree.IndexOf(A2), 2);
    EXPECT_EQ(Tree.IndexOf(B), 1);
    EXPECT_TRUE(A11->HasAsParent(A));
    EXPECT_FALSE(A->HasAsParent(A11));

    // A node keeps its place in memory when it moves.
    Tree.Move(A1, B, 0);
    EXPECT_EQ(Shape(Tree), "C a\n  - a0\n  C a2\nC b\n  C a1\n    C a11\n");
    // The subtree travels with its node, and the pointers taken before the move are still good.
    EXPECT_EQ(A11->Parent(), A1);
    EXPECT_EQ(A1->Parent(), B);
    // A node can go neither below one of its own descendants nor below itself, as that would close
    // a loop of parents.
    EXPECT_THROW(Tree.Move(B, A11, 0), EListError);
    EXPECT_THROW(Tree.Move(B, B, 0), EListError);
    // Among its own siblings a place is counted without the node.
    Tree.Move(A->Item(0), A, 1);
    // Without a0 the only sibling is a2 at place 0, so place 1 is behind it.
    EXPECT_EQ(Shape(Tree), "C a\n  C a2\n  - a0\nC b\n  C a1\n    C a11\n");

    Tree.Delete(B);
    // Deleting b takes a1 and a11 with it: 6 - 3 leaves a, a2 and a0.
    EXPECT_EQ(Tree.Count(), 3);
    EXPECT_EQ(Tree.Next(A->Item(1)), nullptr);
    EXPECT_THROW(Tree.TopItem(1), EListError);
}

TEST(SiteTree, AViewHearsEachChangeAndOneResetPerUpdate) {
    TSiteTree Tree;
    TRecorder View;
    View.Tree = &Tree;
    Tree.SetObserver(&View);
    TSiteTreeNode* A = Add(Tree, nullptr, "a");
    TSiteTreeNode* B = Add(Tree, nullptr, "b");
    Add(Tree, A, "a1");
    Tree.Move(A->Item(0), B, 0);
    Tree.SetText(B, "B");
    Tree.Delete(A);
    // From here to the matching EndUpdate the observer hears one reset and no single changes. The
    // inner pair adds nothing, as the outermost one counts.
    Tree.BeginUpdate();
    Add(Tree, nullptr, "c");
    Tree.BeginUpdate();
    Tree.SetExpanded(B, true);
    Tree.EndUpdate();
    Add(Tree, nullptr, "d");
    Tree.EndUpdate();
    TSiteTree Other;
    Tree.Swap(Other);
    Tree.Clear();
    // A move is heard as a removal followed by an insertion. The update ends with 4 nodes: B, a1,
    // c and d. Swap and Clear together add a single reset that ends at 0, because the tree swapped
    // in was empty.
    EXPECT_EQ(View.Heard,
              (std::vector<std::string>{
                  "insert top@0", "inserted 1", "insert top@1", "inserted 2", "insert a@0",
                  "inserted 3", "remove a@0", "removed", "insert b@0", "inserted 3", "changed B",
                  "remove top@0", "removed", "reset", "reset done 4", "reset", "reset done 0"}));
    EXPECT_EQ(Shape(Other), "C B\n  C a1\nC c\nC d\n");
    // The node went over to the other tree as it was, with the state set during the update.
    EXPECT_TRUE(B->Expanded());
}

} // namespace
