/*
 * Keeps an ordered tree in which each parent owns its children and the tree owns the top level,
 * with a null parent standing for that level. Insert, Move and Delete check their arguments, then
 * change one child list between a before and an after call to the observer. Changes of the whole
 * tree, and those made between BeginUpdate and EndUpdate, are reported as one reset instead.
 * FCount follows whole subtrees, so it must be adjusted wherever nodes enter or leave the tree.
 */
#include "sites/SiteListTree.h"

#include "foundation/Classes2.h"

#include <algorithm>
#include <utility>

namespace {

// Counts Node itself, so a leaf gives 1.
int SubtreeSize(const TSiteTreeNode& Node) {
    int Size = 1;
    for (const auto& Child : Node.Children())
        Size += SubtreeSize(*Child);
    return Size;
}

int PositionIn(const std::vector<std::unique_ptr<TSiteTreeNode>>& List, const TSiteTreeNode* Node) {
    const auto Found = std::find_if(List.begin(), List.end(),
                                    [Node](const auto& Item) { return Item.get() == Node; });
    return Found == List.end() ? -1 : static_cast<int>(Found - List.begin());
}

} // namespace

// ---------------------------------------------------------------- nodes

TSiteTreeNode* TSiteTreeNode::Item(int Index) const {
    CheckListIndex(Index, Count());
    return FChildren[static_cast<std::size_t>(Index)].get();
}

// Node itself does not count as its own parent, which is why Move tests for that case separately.
// Null gives false.
bool TSiteTreeNode::HasAsParent(const TSiteTreeNode* Node) const {
    for (const TSiteTreeNode* Up = FParent; Up != nullptr; Up = Up->FParent)
        if (Up == Node)
            return true;
    return false;
}

TNodeKind TSiteTreeNode::Kind() const {
    if (FSite != nullptr)
        return TNodeKind::Site;
    return FData ? FData->Kind() : TNodeKind::None;
}

// ---------------------------------------------------------------- tree

TSiteTree::~TSiteTree() {
    // The observer gets no reset when the tree ends.
    FObserver = nullptr;
    FTop.clear();
}

TSiteTreeNode* TSiteTree::TopItem(int Index) const {
    CheckListIndex(Index, TopCount());
    return FTop[static_cast<std::size_t>(Index)].get();
}

const std::vector<std::unique_ptr<TSiteTreeNode>>&
TSiteTree::ChildrenOf(const TSiteTreeNode* Parent) const {
    return Parent == nullptr ? FTop : Parent->FChildren;
}

std::vector<std::unique_ptr<TSiteTreeNode>>& TSiteTree::ChildList(TSiteTreeNode* Parent) {
    return Parent == nullptr ? FTop : Parent->FChildren;
}

// Starting at First() and calling this until it returns null visits each node once, parents before
// their children.
TSiteTreeNode* TSiteTree::Next(const TSiteTreeNode* Node) const {
    if (Node == nullptr)
        return nullptr;
    if (!Node->FChildren.empty())
        return Node->FChildren.front().get();
    // Climbs until some level has a later sibling. If A holds B and C, C holds D, and E follows A,
    // then D and C are both last in their lists, and the node after D is E.
    for (const TSiteTreeNode* Up = Node; Up != nullptr; Up = Up->FParent) {
        const auto& Siblings = ChildrenOf(Up->FParent);
        const int At = PositionIn(Siblings, Up);
        if (At >= 0 && At + 1 < static_cast<int>(Siblings.size()))
            return Siblings[static_cast<std::size_t>(At) + 1].get();
    }
    return nullptr;
}

int TSiteTree::IndexOf(const TSiteTreeNode* Node) const {
    return Node == nullptr ? -1 : PositionIn(ChildrenOf(Node->FParent), Node);
}

int TSiteTree::AbsoluteIndex(const TSiteTreeNode* Node) const {
    if (Node == nullptr)
        return -1;
    // The nodes before it: every earlier sibling's subtree and the node of
    // each level above, with their earlier siblings' subtrees.
    int Index = 0;
    // In a tree where A holds B and C, and C holds D, the index of D is 3: one for its parent C,
    // one for the earlier sibling B and one for A.
    for (const TSiteTreeNode* Up = Node; Up != nullptr; Up = Up->FParent) {
        for (const auto& Sibling : ChildrenOf(Up->FParent)) {
            if (Sibling.get() == Up)
                break;
            Index += SubtreeSize(*Sibling);
        }
        if (Up->FParent != nullptr)
            ++Index;
    }
    return Index;
}

TSiteTreeNode* TSiteTree::Insert(TSiteTreeNode* Parent, int Index, std::string Text,
                                 std::unique_ptr<TNode> Data, TSite* Site) {
    auto& List = ChildList(Parent);
    // One more than the size, because inserting at the very end is allowed.
    CheckListIndex(Index, static_cast<int>(List.size()) + 1);
    // The constructor is private to the node and its friend, so std::make_unique cannot be used.
    std::unique_ptr<TSiteTreeNode> Node(new TSiteTreeNode);
    Node->FText = std::move(Text);
    Node->FParent = Parent;
    Node->FSite = Site;
    if (Site == nullptr)
        Node->FData = std::move(Data);
    TSiteTreeNode* Inserted = Node.get();
    // Asked once, so that the before and after calls come as a pair.
    const bool Notify = Notifying();
    if (Notify)
        FObserver->BeforeInsert(Parent, Index);
    List.insert(List.begin() + Index, std::move(Node));
    ++FCount;
    if (Notify)
        FObserver->AfterInsert();
    return Inserted;
}

// Takes Node out of its list and passes its ownership to the caller. FCount and the node's FParent
// stay as they were: Move sets a new parent, and Delete lowers the count.
std::unique_ptr<TSiteTreeNode> TSiteTree::Detach(TSiteTreeNode* Node) {
    auto& List = ChildList(Node->FParent);
    const int At = PositionIn(List, Node);
    CheckListIndex(At, static_cast<int>(List.size()));
    const bool Notify = Notifying();
    if (Notify)
        FObserver->BeforeRemove(Node->FParent, At);
    std::unique_ptr<TSiteTreeNode> Taken = std::move(List[static_cast<std::size_t>(At)]);
    List.erase(List.begin() + At);
    if (Notify)
        FObserver->AfterRemove();
    return Taken;
}

void TSiteTree::Move(TSiteTreeNode* Node, TSiteTreeNode* NewParent, int Index) {
    if (NewParent == Node || (NewParent != nullptr && NewParent->HasAsParent(Node)))
        throw EListError("A node cannot be moved below itself");
    // Checked before Detach, since a failure after it would free the whole subtree. The index is
    // counted without Node: among three children, a move under the same parent accepts 0 to 2, and
    // a move in from another parent accepts 0 to 3.
    CheckListIndex(Index, static_cast<int>(ChildList(NewParent).size()) +
                              (Node->FParent == NewParent ? 0 : 1));
    std::unique_ptr<TSiteTreeNode> Taken = Detach(Node);
    Taken->FParent = NewParent;
    auto& List = ChildList(NewParent);
    const bool Notify = Notifying();
    if (Notify)
        FObserver->BeforeInsert(NewParent, Index);
    List.insert(List.begin() + Index, std::move(Taken));
    if (Notify)
        FObserver->AfterInsert();
}

void TSiteTree::Delete(TSiteTreeNode* Node) {
    // Measured first, because the subtree is gone after the next statement.
    const int Size = SubtreeSize(*Node);
    // The node is freed only after Detach has made both observer calls, so it still exists during
    // them.
    Detach(Node).reset();
    FCount -= Size;
}

void TSiteTree::Clear() {
    if (FTop.empty())
        return;
    BeginUpdate();
    FTop.clear();
    FCount = 0;
    EndUpdate();
}

// The node keeps its position; a caller that sorts by text has to move it as well.
void TSiteTree::SetText(TSiteTreeNode* Node, std::string Text) {
    Node->FText = std::move(Text);
    if (Notifying())
        FObserver->NodeChanged(Node);
}

void TSiteTree::SetExpanded(TSiteTreeNode* Node, bool Value) {
    Node->FExpanded = Value;
    if (Notifying())
        FObserver->NodeChanged(Node);
}

void TSiteTree::Swap(TSiteTree& Other) {
    BeginUpdate();
    Other.BeginUpdate();
    // Exchanging the lists is enough, because nodes hold no pointer to their tree and top-level
    // nodes have a null parent. FUpdating and FObserver stay with their own tree.
    std::swap(FTop, Other.FTop);
    std::swap(FCount, Other.FCount);
    Other.EndUpdate();
    EndUpdate();
}

void TSiteTree::BeginUpdate() {
    // Calls may be nested; only the outermost one announces the reset.
    if (FUpdating++ == 0 && FObserver != nullptr)
        FObserver->BeforeReset();
}

void TSiteTree::EndUpdate() {
    // An EndUpdate without a BeginUpdate is ignored. Set the observer outside such a pair, or it
    // hears AfterReset without the BeforeReset.
    if (FUpdating > 0 && --FUpdating == 0 && FObserver != nullptr)
        FObserver->AfterReset();
}
