#pragma once

#include "sites/SiteListNodes.h"

#include <memory>
#include <string>
#include <vector>

class TSite;
class TSiteTree;

// One node of a site tree: its text, what it stands for (a site, or node
// data it owns) and its children in order.
class TSiteTreeNode {
public:
    TSiteTreeNode(const TSiteTreeNode&) = delete;
    TSiteTreeNode& operator=(const TSiteTreeNode&) = delete;

    const std::string& Text() const { return FText; }
    // Null for a top-level node.
    TSiteTreeNode* Parent() const { return FParent; }
    int Count() const { return static_cast<int>(FChildren.size()); }
    TSiteTreeNode* Item(int Index) const;
    const std::vector<std::unique_ptr<TSiteTreeNode>>& Children() const { return FChildren; }
    // True when Node is this node's parent, grandparent, ...
    bool HasAsParent(const TSiteTreeNode* Node) const;

    // Site when the node holds a site, else the kind of its data, else None.
    TNodeKind Kind() const;
    // The site the node stands for; null for any other node.
    TSite* Site() const { return FSite; }
    // The node's own data; null for a site node and a node without data.
    TNode* Data() const { return FData.get(); }
    template <class T> T* DataAs() const { return dynamic_cast<T*>(FData.get()); }

    bool Expanded() const { return FExpanded; }

private:
    friend class TSiteTree;
    TSiteTreeNode() = default;

    std::string FText;
    TSiteTreeNode* FParent = nullptr;
    std::vector<std::unique_ptr<TSiteTreeNode>> FChildren;
    std::unique_ptr<TNode> FData;
    TSite* FSite = nullptr;
    bool FExpanded = false;
};

// Told of every change of a tree in the order a Qt item model announces
// them: each insertion and removal of one node (with its subtree) before and
// after it happens, a change of a node's text or state after it, and a
// change of the whole tree as a reset around it.
class TSiteTreeObserver {
public:
    virtual ~TSiteTreeObserver() = default;
    virtual void BeforeInsert(const TSiteTreeNode* Parent, int Index) = 0;
    virtual void AfterInsert() = 0;
    virtual void BeforeRemove(const TSiteTreeNode* Parent, int Index) = 0;
    virtual void AfterRemove() = 0;
    virtual void NodeChanged(const TSiteTreeNode* Node) = 0;
    virtual void BeforeReset() = 0;
    virtual void AfterReset() = 0;
};

// A tree of nodes as a tree view shows it: top-level nodes, each with
// children. Plain data with no view of its own; a view follows it through
// its observer. Nodes stay where they are in memory while they live, also
// when moved.
class TSiteTree {
public:
    TSiteTree() = default;
    ~TSiteTree();
    TSiteTree(const TSiteTree&) = delete;
    TSiteTree& operator=(const TSiteTree&) = delete;

    // Every node of the tree, at any depth.
    int Count() const { return FCount; }
    int TopCount() const { return static_cast<int>(FTop.size()); }
    TSiteTreeNode* TopItem(int Index) const;
    const std::vector<std::unique_ptr<TSiteTreeNode>>& TopLevel() const { return FTop; }
    // The first node in tree order; null for an empty tree.
    TSiteTreeNode* First() const { return FTop.empty() ? nullptr : FTop.front().get(); }
    // The node after Node in tree order (its first child, else its next
    // sibling, else the next sibling of the nearest parent that has one).
    TSiteTreeNode* Next(const TSiteTreeNode* Node) const;
    // The position of Node among its siblings; -1 for null.
    int IndexOf(const TSiteTreeNode* Node) const;
    // The position of Node in tree order; -1 for null.
    int AbsoluteIndex(const TSiteTreeNode* Node) const;
    // The children of Parent, or the top-level nodes for null.
    const std::vector<std::unique_ptr<TSiteTreeNode>>&
    ChildrenOf(const TSiteTreeNode* Parent) const;

    // A new node before position Index among the children of Parent (null:
    // at the top level). It holds Site when that is given, else Data.
    TSiteTreeNode* Insert(TSiteTreeNode* Parent, int Index, std::string Text,
                          std::unique_ptr<TNode> Data, TSite* Site = nullptr);
    // Moves Node with everything below it before position Index among the
    // children of NewParent (counted without Node). NewParent must not be
    // Node or below it.
    void Move(TSiteTreeNode* Node, TSiteTreeNode* NewParent, int Index);
    // Frees Node and everything below it.
    void Delete(TSiteTreeNode* Node);
    void Clear();
    void SetText(TSiteTreeNode* Node, std::string Text);
    void SetExpanded(TSiteTreeNode* Node, bool Value);
    // Exchanges every node with Other (the observers stay), as one reset of
    // each.
    void Swap(TSiteTree& Other);

    // Between the first BeginUpdate and its matching EndUpdate the observer
    // hears of one reset around all the changes, instead of each.
    void BeginUpdate();
    void EndUpdate();

    TSiteTreeObserver* Observer() const { return FObserver; }
    void SetObserver(TSiteTreeObserver* Value) { FObserver = Value; }

private:
    std::vector<std::unique_ptr<TSiteTreeNode>>& ChildList(TSiteTreeNode* Parent);
    std::unique_ptr<TSiteTreeNode> Detach(TSiteTreeNode* Node);
    bool Notifying() const { return FObserver != nullptr && FUpdating == 0; }

    std::vector<std::unique_ptr<TSiteTreeNode>> FTop;
    int FCount = 0;
    int FUpdating = 0;
    TSiteTreeObserver* FObserver = nullptr;
};
