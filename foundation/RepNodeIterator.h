#pragma once

#include "foundation/RepositoryNode.h"

// Walks the items of one node in their order. Exactly one of CurNode,
// CurVariable and CurFormatting is set for the current item; none once the
// walk is done. A new iterator stands on the first item.
class TRepNodeIterator {
public:
    explicit TRepNodeIterator(const TRepositoryNode& Node);

    bool IsDone() const { return FIndex >= FNode.Items().Count(); }
    TRepositoryNode* CurNode() const { return FCurNode; }
    TRepVariable* CurVariable() const { return FCurVariable; }
    TNodeFormatting* CurFormatting() const { return FCurFormatting; }

    void First();
    // Raises "RepNodeIterator out of bounds error" when already done.
    void Next();
    // To the first, or the next, node; variable.
    void FirstNode();
    void NextNode();
    void FirstVariable();
    void NextVariable();

private:
    // Sets the current item; raises "RepNodeIterator: Unknown Object: " and
    // the class name for an item of another class.
    void Settle();
    template <class Wanted> void SkipTo(Wanted* TRepNodeIterator::*Current);

    const TRepositoryNode& FNode;
    int FIndex = 0;
    TRepositoryNode* FCurNode = nullptr;
    TRepVariable* FCurVariable = nullptr;
    TNodeFormatting* FCurFormatting = nullptr;
};
