/*
 * Moves to the next or previous site, root page or file, and enables the actions that do so.
 * SiteAfter finds the neighbouring site without changing anything, so the same search serves both
 * the enabled state and the move in NextSite. NavigationType decides which order is walked:
 * history, one of two trees, or the list of sites. For a MultiPages site its root pages come
 * first, with RootIndex as the position, and the walk goes on to another site when they run out.
 */
#include "foundation/Exception.h"
#include "sites/DiskFileList.h"
#include "sites/Site.h"
#include "sites/SiteHistory.h"
#include "sites/SiteList.h"
#include "sites/SiteListTree.h"
#include "ui/content/PanelBack.h"
#include "ui/controls/UltimateGrid.h"

#include <QAction>

namespace {

// The node before Node in tree order.
TSiteTreeNode* PreviousNode(const TSiteTree& Tree, const TSiteTreeNode* Node) {
    TSiteTreeNode* Before = nullptr;
    // The tree is walked from its start, so each step back costs as much as the nodes before it.
    // The first node has none before it and gives null.
    for (TSiteTreeNode* At = Tree.First(); At != nullptr && At != Node; At = Tree.Next(At)) {
        Before = At;
    }
    return Before;
}

void Enable(QAction* Action, bool Value) {
    // An action that was not set is skipped, which lets UpdateActions name them all without tests.
    if (Action != nullptr) {
        Action->setEnabled(Value);
    }
}

} // namespace

// The site Next (or Previous) site would go to, with the sites grid's stored
// row resp. the tree node it comes from; null when there is none.
TSite* TPanelBack::SiteAfter(bool Previous, int* Row, TSiteTreeNode** Node) const {
    switch (NavigationType) {
    case ntNone:
        return nullptr;
    case ntSiteHistory:
        // A current site that is not in the history has no neighbours there.
        if (FSiteHistory == nullptr || FSiteHistory->IndexOfSite(CurrentSite) < 0) {
            return nullptr;
        }
        return Previous ? FSiteHistory->PreviousSite(CurrentSite)
                        : FSiteHistory->NextSite(CurrentSite);
    case ntSiteTree:
    case ntScheduleTree: {
        if (FSiteList == nullptr || !OnGetSelectedNode) {
            return nullptr;
        }
        TSiteTreeNode* Selected = nullptr;
        // The handler takes a non-const sender, hence the cast. Selected stays null when nothing
        // is selected.
        OnGetSelectedNode(const_cast<TPanelBack*>(this), Selected);
        if (Selected == nullptr) {
            return nullptr;
        }
        const TSiteTree& Tree =
            NavigationType == ntSiteTree ? FSiteList->SiteTree() : FSiteList->GroupTree();
        // Nodes without a site are stepped over: from site A, with a plain node and then site B
        // after it, the next site is B.
        for (TSiteTreeNode* At = Previous ? PreviousNode(Tree, Selected) : Tree.Next(Selected);
             At != nullptr; At = Previous ? PreviousNode(Tree, At) : Tree.Next(At)) {
            if (At->Site() != nullptr) {
                if (Node != nullptr) {
                    *Node = At;
                }
                return At->Site();
            }
        }
        return nullptr;
    }
    case ntSitesList: {
        // The order the list was filled in, whatever the grid's sort.
        if (!FNewSitesGrid) {
            return nullptr;
        }
        const int Selected = FNewSitesGrid->GetSelection().Top;
        const int Target = Previous ? Selected - 1 : Selected + 1;
        // There is no wrapping round: with five rows and row 4 selected, next would be row 5 and
        // gives null. Without a selection there is no neighbour either.
        if (Selected < 0 || Target < 0 || Target >= FNewSitesGrid->DataRowCount()) {
            return nullptr;
        }
        if (Row != nullptr) {
            *Row = Target;
        }
        // The Tag holds the address that FillSitesGrid put there.
        return reinterpret_cast<TSite*>(FNewSitesGrid->Rows(Target)->Tag);
    }
    default:
        throw Exception(Previous ? "Unknown NavigationType in HavePrevSite"
                                 : "Unknown NavigationType in HaveNextSite");
    }
}

bool TPanelBack::HaveNextSite() const {
    return SiteAfter(false, nullptr, nullptr) != nullptr;
}

bool TPanelBack::HavePrevSite() const {
    return SiteAfter(true, nullptr, nullptr) != nullptr;
}

// Tries the root pages of the current site first and only then another site. Previous chooses the
// direction for both.
void TPanelBack::NextSite(bool Previous) {
    const bool MultiPages =
        CurrentSite != nullptr && CurrentSite->SiteType() == TSiteType::MultiPages;
    // Going back needs a known position, because a backward search from -1 would start at the end
    // of the list. With root pages at 0 and 4, next goes from 0 to 4; the following step finds
    // none, sets -1 and moves on to the next site.
    RootIndex =
        MultiPages && (RootIndex >= 0 || !Previous) ? NextRootIndex(RootIndex, Previous) : -1;
    if (RootIndex >= 0) {
        OpenRootFile(RootIndex);
        return;
    }
    int Row = -1;
    TSiteTreeNode* Node = nullptr;
    // Copied before the handler below runs, so ShowNode or ShowSite gets the kind of walk that
    // found the site even if the handler changes NavigationType.
    const int Navigation = NavigationType;
    TSite* Site = SiteAfter(Previous, &Row, &Node);
    if (Site == nullptr) {
        return;
    }
    if (Navigation == ntSiteTree || Navigation == ntScheduleTree) {
        if (OnSelectNode) {
            OnSelectNode(this, Node);
        }
        ShowNode(Node, true, Previous, Navigation);
    } else {
        if (Navigation == ntSitesList) {
            // Moves the selection along, since the next step in this list starts from the selected
            // row.
            FNewSitesGrid->SetStoredSelection({0, Row, 0, Row});
        }
        ShowSite(Site, true, Previous, Navigation);
    }
}

// Steps through the lines as displayed, with sorting and filter applied, while OpenStoredRow needs
// a stored row; IndexMap translates between them.
void TPanelBack::ListNext(bool Previous) {
    TUltimateGrid* Grid = GridOfPage(LastFileGrid);
    if (Grid == nullptr) {
        return;
    }
    const int Line = Grid->GetDisplaySelection().Top + (Previous ? -1 : 1);
    if (Line < 0 || Line >= Grid->VisibleRowCount()) {
        return;
    }
    Grid->SetDisplaySelection({0, Line, 0, Line});
    SkipNextLeave = true;
    OpenStoredRow(Grid, Grid->Store().IndexMap(Line));
    LeaveView();
}

// Must be called after a change of page, site, selection or list, as it works from their state at
// that moment.
void TPanelBack::UpdateActions() {
    const int Page = CurrentPage();
    const bool OnBrowser = Page == ppBrowser;
    if (OnBrowser) {
        // On the browser page, back and forward are left to NavStateChanged; on other pages both
        // are switched off here.
        NavStateChanged();
    } else {
        Enable(FacBack, false);
        Enable(FacFwd, false);
    }
    Enable(FacStop, OnBrowser);
    Enable(FacPrint, OnBrowser);
    const bool Reload = OnBrowser || (Page == ppWelcome && BrowserAvailable);
    Enable(FacRefresh, Reload);
    Enable(FacHome, Reload);

    const bool MultiPages =
        CurrentSite != nullptr && CurrentSite->SiteType() == TSiteType::MultiPages;
    const bool NextRoot = MultiPages && NextRootIndex(RootIndex, false) >= 0;
    // The same condition as in NextSite: without a current root page there is no way back among
    // them.
    const bool PrevRoot = MultiPages && RootIndex >= 0 && NextRootIndex(RootIndex, true) >= 0;
    if (TUltimateGrid* Grid = GridOfPage(LastFileGrid)) {
        const int Line = Grid->GetDisplaySelection().Top;
        Enable(FacListNext, NextRoot || (Line >= 0 && Line < Grid->VisibleRowCount() - 1));
        Enable(FacListPrev, PrevRoot || Line > 0);
    } else {
        Enable(FacListNext, false);
        Enable(FacListPrev, false);
    }
    Enable(FacNextSite, NextRoot || HaveNextSite());
    Enable(FacPrevSite, PrevRoot || HavePrevSite());
}
