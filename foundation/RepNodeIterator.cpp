/*
 * Walks the items of one repository node by index and keeps the current one as a typed pointer.
 * First and Next set the index and then call Settle, which refreshes the three pointers. The node
 * and variable variants step on until the pointer they want is set or the items run out.
 */
#include "foundation/RepNodeIterator.h"

TRepNodeIterator::TRepNodeIterator(const TRepositoryNode& Node) : FNode(Node) {
    First();
}

void TRepNodeIterator::Settle() {
    // Cleared before the end test, so that no pointer to the last item remains once the walk is
    // done.
    FCurNode = nullptr;
    FCurVariable = nullptr;
    FCurFormatting = nullptr;
    if (IsDone()) {
        return;
    }
    TRepDataNode* item = FNode.Items().Items(FIndex);
    FCurNode = dynamic_cast<TRepositoryNode*>(item);
    FCurVariable = dynamic_cast<TRepVariable*>(item);
    FCurFormatting = dynamic_cast<TNodeFormatting*>(item);
    if (FCurNode == nullptr && FCurVariable == nullptr && FCurFormatting == nullptr) {
        throw ERepositoryError("RepNodeIterator: Unknown Object: " + item->ClassName());
    }
}

void TRepNodeIterator::First() {
    FIndex = 0;
    Settle();
}

void TRepNodeIterator::Next() {
    if (IsDone()) {
        throw ERepositoryError("RepNodeIterator out of bounds error");
    }
    ++FIndex;
    Settle();
}

template <class Wanted> void TRepNodeIterator::SkipTo(Wanted* TRepNodeIterator::*Current) {
    // Running out of items ends the search quietly, whereas calling Next when already done throws.
    while (!IsDone() && this->*Current == nullptr) {
        Next();
    }
}

void TRepNodeIterator::FirstNode() {
    First();
    SkipTo(&TRepNodeIterator::FCurNode);
}

void TRepNodeIterator::NextNode() {
    Next();
    SkipTo(&TRepNodeIterator::FCurNode);
}

void TRepNodeIterator::FirstVariable() {
    First();
    SkipTo(&TRepNodeIterator::FCurVariable);
}

void TRepNodeIterator::NextVariable() {
    Next();
    SkipTo(&TRepNodeIterator::FCurVariable);
}
