// The sites of the list, their lookups and the group tree.
#include "sites/SiteList.h"

#include "foundation/Classes2.h"
#include "foundation/PathNames.h"
#include "sites/ScheduleList.h"

#include <limits>
#include <utility>

TSiteList::TSiteList() = default;

// The trees, declared after the sites, go first: nothing points at a freed
// site.
TSiteList::~TSiteList() = default;

TSite* TSiteList::Sites(int Index) const {
    CheckListIndex(Index, Count());
    // The list keeps ownership; the pointer is good until the site is deleted or the list's
    // content is replaced.
    return FSites[static_cast<std::size_t>(Index)].get();
}

int TSiteList::IndexOf(const TSite* Site) const {
    for (std::size_t I = 0; I < FSites.size(); ++I)
        if (FSites[I].get() == Site)
            return static_cast<int>(I);
    return -1;
}

TSite* TSiteList::AddSite() {
    return Adopt(std::make_unique<TSite>(this, -1));
}

TSite* TSiteList::AddSite(std::unique_ptr<TSite> Site) {
    return Adopt(std::move(Site));
}

// Takes ownership and overwrites whatever number the site came with, so numbers follow the order
// of adding.
TSite* TSiteList::Adopt(std::unique_ptr<TSite> Site) {
    Site->SetRefNo(FNextRefNo);
    // The counter stops at the largest value, as going past it would be signed overflow. Sites
    // added after that share the number, and FindByRefNo, searching from the end, gives the newest
    // of them.
    if (FNextRefNo < std::numeric_limits<std::int32_t>::max())
        ++FNextRefNo;
    FSites.push_back(std::move(Site));
    TSite* Added = FSites.back().get();
    // The callback holds this list's address. FBuilding is read when a change happens, not when
    // the site is added, so changes made while ReplaceAll builds are not passed on.
    Added->SetOnChange([this](TSite* Changed) {
        if (OnSiteChange && !FBuilding)
            OnSiteChange(this, Changed);
    });
    return Added;
}

void TSiteList::DeleteSite(int Index) {
    TSite* Site = Sites(Index);
    // No node may be left pointing at the freed site.
    for (TSiteTree* Tree : {&FGroupTree, &FSiteTree})
        while (TSiteTreeNode* Node = FindSiteNode(*Tree, Site))
            Tree->Delete(Node);
    // Later sites move down by one index, while their numbers stay the same.
    FSites.erase(FSites.begin() + Index);
}

TSite* TSiteList::FindByRefNo(std::int32_t RefNo) const {
    for (auto It = FSites.rbegin(); It != FSites.rend(); ++It)
        if ((*It)->RefNo() == RefNo)
            return It->get();
    return nullptr;
}

TSite* TSiteList::FindSiteByFolder(std::string_view Folder) const {
    if (Folder.empty())
        return nullptr;
    // Both "/a" and "/a/" find the site whose folder is "/a/". The comparison is exact, including
    // upper and lower case.
    const std::string Wanted = IncludeTrailingSlash(std::string(Folder));
    for (const auto& Site : FSites)
        if (Site->Folder() == Wanted)
            return Site.get();
    return nullptr;
}

TSiteTreeNode* TSiteList::FindSiteNode(const TSiteTree& Tree, const TSite* Site) {
    for (TSiteTreeNode* Node = Tree.First(); Node != nullptr; Node = Tree.Next(Node))
        if (Node->Site() == Site)
            return Node;
    return nullptr;
}

// Gives the site with the earliest next download and puts that time in Time, which is 0 when there
// is none. The time is not compared with the present, so it may lie ahead and the caller decides
// whether to wait.
TSite* TSiteList::NextDueSite(TDateTime& Time) const {
    TSite* Due = nullptr;
    Time = 0;
    for (const auto& Site : FSites) {
        const TDateTime Next = Site->NextDownloadTime();
        if (Site->Running() || Next == 0)
            continue;
        // The null test lets the first candidate in, since no later time is below the starting 0.
        // Equal times keep the site that comes first: with 5, 3 and 3 the second site is returned.
        if (Due == nullptr || Next < Time) {
            Due = Site.get();
            Time = Next;
        }
    }
    return Due;
}

void TSiteList::SetSchedules(TScheduleList* List) {
    FSchedules = List;
    ReserveScheduleNumbers();
    RebuildScheduleTree();
}

void TSiteList::ReserveScheduleNumbers() {
    if (FSchedules == nullptr)
        return;
    // The number is passed on even when the list holds no such schedule; only negative numbers,
    // which stand for no named schedule, are left out.
    for (const auto& Site : FSites)
        if (Site->ScheduleRefNo() >= 0)
            FSchedules->ReserveRefNo(Site->ScheduleRefNo());
}

// Builds the tree anew: first a top node for each schedule, then each site under the node with its
// schedule number. A site whose number matches no node does not appear. With no schedule list the
// tree ends up empty.
void TSiteList::RebuildScheduleTree() {
    FGroupTree.BeginUpdate();
    FGroupTree.Clear();
    if (FSchedules != nullptr) {
        for (int I = 0; I < FSchedules->Count(); ++I) {
            const TSchedule* Schedule = FSchedules->Items(I);
            AddCategoryNode(FGroupTree, nullptr, std::make_unique<TScheduleNode>(Schedule->RefNo),
                            Schedule->Name);
        }
        for (const auto& Site : FSites) {
            for (const auto& Node : FGroupTree.TopLevel()) {
                const auto* Data = Node->DataAs<TScheduleNode>();
                if (Data != nullptr && Data->ScheduleRefNo == Site->ScheduleRefNo()) {
                    AddSiteNode(FGroupTree, Node.get(), Site.get());
                    break;
                }
            }
        }
    }
    FGroupTree.EndUpdate();
}

void TSiteList::AddSiteToScheduleTree(TSite* Site, bool CreateNodes) {
    const TSchedule* Schedule = Site->GetSchedule();
    // An empty tree stays empty, even when CreateNodes is set.
    if (Schedule == nullptr || FGroupTree.Count() == 0)
        return;
    TSiteTreeNode* Parent = nullptr;
    for (const auto& Node : FGroupTree.TopLevel()) {
        // Matches by the shown name, unlike RebuildScheduleTree, which goes by number. A node
        // created below gets no schedule data, so its text is all it can be found by.
        if (Node->Text() == Schedule->Name) {
            Parent = Node.get();
            break;
        }
    }
    if (Parent == nullptr && !CreateNodes)
        return;
    if (Parent == nullptr)
        Parent = AddCategoryNode(FGroupTree, nullptr, nullptr, Schedule->Name);
    // The site is not looked for first, so calling this twice for one site gives it two nodes.
    AddSiteNode(FGroupTree, Parent, Site);
}

// Replaces the whole content by what Build adds to this list, or leaves the former content in
// place when Build throws. Numbering starts again at 0, so a number or pointer kept from before
// must not be used for the new sites.
void TSiteList::ReplaceAll(const std::function<void()>& Build) {
    struct TContent {
        std::vector<std::unique_ptr<TSite>> Sites;
        TSiteTree SiteTree;
        TSiteTree GroupTree;
        std::int32_t NextRefNo = 0;
    };
    // The views hear of one reset of each tree, whichever list ends up in it.
    struct TUpdating {
        TSiteList& List;
        bool Strict;
        explicit TUpdating(TSiteList& L) : List(L), Strict(L.FStrict) {
            List.FSiteTree.BeginUpdate();
            List.FGroupTree.BeginUpdate();
            List.FBuilding = true;
        }
        // Runs on success and on failure alike. Updating is declared before Old, so it is
        // destroyed after it: the discarded sites are already gone when the updates end. FStrict
        // returns to its earlier value even if Build changed it.
        ~TUpdating() {
            List.FBuilding = false;
            List.FStrict = Strict;
            List.FGroupTree.EndUpdate();
            List.FSiteTree.EndUpdate();
        }
    } Updating(*this);
    const auto Exchange = [this](TContent& Other) {
        // The four belong together, as the trees point at the sites and the counter continues
        // their numbers. Exchanging a second time restores the first state.
        FSites.swap(Other.Sites);
        FSiteTree.Swap(Other.SiteTree);
        FGroupTree.Swap(Other.GroupTree);
        std::swap(FNextRefNo, Other.NextRefNo);
    };
    // The current list is kept aside; the new one is built in its place, so
    // that its sites belong to this list from the start.
    TContent Old;
    Exchange(Old);
    try {
        Build();
    } catch (...) {
        // Puts the former list back and leaves the half-built one in Old, which frees it as the
        // exception leaves.
        Exchange(Old);
        throw;
    }
    // The old trees point at the old sites: they go first (TContent's
    // members are destroyed in reverse order).
}
