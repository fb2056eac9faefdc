// The category tree: paths, the order of a node's children, and moving
// nodes.
#include "sites/SiteList.h"

#include "platform/ByteText.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::string_view RootName = "Sites";
constexpr std::string_view RootPath = "\\Sites\\";
constexpr std::string_view UnnamedCategory = "Unnamed";

// The group a node of Kind is sorted in among its siblings.
int Rank(TNodeKind Kind) {
    switch (Kind) {
    case TNodeKind::Browse:
        return 0;
    case TNodeKind::AddedCategory:
        return 1;
    case TNodeKind::Site:
        return 3;
    default:
        return 2;
    }
}

// Below, equal to or above 0 as A sorts before, with or after B, ignoring
// ASCII case.
int CompareNames(std::string_view A, std::string_view B) {
    const std::size_t Length = std::min(A.size(), B.size());
    for (std::size_t I = 0; I < Length; ++I) {
        const auto X = static_cast<unsigned char>(platform::AsciiLower(A[I]));
        const auto Y = static_cast<unsigned char>(platform::AsciiLower(B[I]));
        if (X != Y)
            return X < Y ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

bool StartsWithNoCase(std::string_view Text, std::string_view Prefix) {
    return Text.size() >= Prefix.size() &&
           platform::AsciiSameText(Text.substr(0, Prefix.size()), Prefix);
}

// The non-empty parts of Path between backslashes, each given to Take until
// it returns false; false then.
template <typename Function> bool ForEachPart(std::string_view Path, Function Take) {
    while (!Path.empty()) {
        const std::size_t End = std::min(Path.find('\\'), Path.size());
        if (End > 0 && !Take(Path.substr(0, End)))
            return false;
        Path.remove_prefix(std::min(End + 1, Path.size()));
    }
    return true;
}

// The child of Parent (the top level for null) named Name exactly whose kind
// is one of Kinds; null when none.
template <std::size_t N>
TSiteTreeNode* ChildNamed(const TSiteTree& Tree, const TSiteTreeNode* Parent, std::string_view Name,
                          const std::array<TNodeKind, N>& Kinds) {
    for (const auto& Child : Tree.ChildrenOf(Parent))
        if (Child->Text() == Name &&
            std::find(Kinds.begin(), Kinds.end(), Child->Kind()) != Kinds.end())
            return Child.get();
    return nullptr;
}

constexpr std::array<TNodeKind, 2> CategoryKinds = {TNodeKind::Category, TNodeKind::Schedule};
constexpr std::array<TNodeKind, 1> AddedCategoryKinds = {TNodeKind::AddedCategory};
constexpr std::array<TNodeKind, 1> PlainCategoryKinds = {TNodeKind::Category};
constexpr std::array<TNodeKind, 3> AnyCategoryKinds = {TNodeKind::Category, TNodeKind::Schedule,
                                                       TNodeKind::AddedCategory};

// A category name as it is shown and stored: a "\" would split the path,
// and an empty name could not be named in one.
std::string CategoryName(std::string Name) {
    std::replace(Name.begin(), Name.end(), '\\', '#');
    return Name.empty() ? std::string(UnnamedCategory) : Name;
}

} // namespace

int TSiteList::InsertIndex(const TSiteTree& Tree, const TSiteTreeNode* Parent, TNodeKind Kind,
                           const std::string& Name, const TSiteTreeNode* Skip) {
    const int Wanted = Rank(Kind);
    int Index = 0;
    for (const auto& Child : Tree.ChildrenOf(Parent)) {
        if (Child.get() == Skip)
            continue;
        const int Have = Rank(Child->Kind());
        if (Have > Wanted || (Have == Wanted && CompareNames(Child->Text(), Name) > 0))
            break;
        ++Index;
    }
    return Index;
}

void TSiteList::AddDefaultCategories() {
    TSiteTreeNode* Root = AddCategoryNode(FSiteTree, nullptr, nullptr, std::string(RootName));
    for (const char* Name : {"Business", "Computers", "Finance", "Humour", "Kids", "Software"})
        AddCategoryNode(FSiteTree, Root, nullptr, Name);
}

std::string TSiteList::CategoryPath(const TSiteTreeNode* Node) {
    std::vector<const std::string*> Names;
    for (; Node != nullptr; Node = Node->Parent())
        Names.push_back(&Node->Text());
    std::string Path = Names.empty() ? "" : "\\";
    for (auto It = Names.rbegin(); It != Names.rend(); ++It) {
        Path += **It;
        Path += '\\';
    }
    return Path;
}

TSiteTreeNode* TSiteList::FindCategoryNode(std::string_view Path) const {
    if (!StartsWithNoCase(Path, RootPath))
        return nullptr;
    TSiteTreeNode* Node = RootCategory();
    if (Node == nullptr)
        return nullptr;
    const bool Found = ForEachPart(Path.substr(RootPath.size()), [&](std::string_view Part) {
        Node = ChildNamed(FSiteTree, Node, Part, PlainCategoryKinds);
        return Node != nullptr;
    });
    return Found ? Node : nullptr;
}

// An empty path gives null; "\Sites\" (ignoring case) the root, made first
// in an empty tree. Otherwise the path is walked part by part from the top
// level: in an empty tree the first part makes the root "Sites" and takes
// it; the first part, and every part when CategoriesOnly is set, is a
// category (or schedule) child, made as a category when missing; the later
// parts without CategoriesOnly are added categories, made when missing. The
// last node reached is the result.
TSiteTreeNode* TSiteList::RootCategory() const {
    // Only the category the paths name as "\Sites\": a tree may hold other
    // categories at its top, and they are kept as they are.
    for (const auto& Node : FSiteTree.ChildrenOf(nullptr))
        if (Node->Kind() == TNodeKind::Category && platform::AsciiSameText(Node->Text(), RootName))
            return Node.get();
    return nullptr;
}

// A written path names the nodes it passes through whatever their kind: a
// part is looked up among the kind asked for first, then among every kind
// of category, and made (of the kind asked for) only when missing, so a path
// through an added category never makes a second node of its name.
TSiteTreeNode* TSiteList::FindOrCreateCategoryPath(std::string_view Path, bool CategoriesOnly) {
    if (Path.empty())
        return nullptr;
    const auto Root = [this] {
        TSiteTreeNode* Node = RootCategory();
        return Node != nullptr
                   ? Node
                   : AddCategoryNode(FSiteTree, nullptr, nullptr, std::string(RootName));
    };
    if (platform::AsciiSameText(Path, RootPath)) {
        // Beside the root, a top category may be named like it in another
        // case: the path names the one of its exact name.
        TSiteTreeNode* Exact =
            ChildNamed(FSiteTree, nullptr, Path.substr(1, RootName.size()), CategoryKinds);
        return Exact != nullptr ? Exact : Root();
    }
    if (Path.front() == '\\')
        Path.remove_prefix(1);
    TSiteTreeNode* Node = nullptr;
    bool FirstPart = true;
    ForEachPart(Path, [&](std::string_view Part) {
        const bool Plain = FirstPart || CategoriesOnly;
        TSiteTreeNode* Child = Plain ? ChildNamed(FSiteTree, Node, Part, CategoryKinds)
                                     : ChildNamed(FSiteTree, Node, Part, AddedCategoryKinds);
        if (Child == nullptr)
            Child = ChildNamed(FSiteTree, Node, Part, AnyCategoryKinds);
        if (Child == nullptr && FirstPart && FSiteTree.ChildrenOf(nullptr).empty())
            Child = Root();
        if (Child == nullptr)
            Child = Plain ? AddCategoryNode(FSiteTree, Node, nullptr, std::string(Part))
                          : AddAddedCategoryNode(Node, std::string(Part));
        Node = Child;
        FirstPart = false;
        return true;
    });
    return Node;
}

TSiteTreeNode* TSiteList::AddCategoryNode(TSiteTree& Tree, TSiteTreeNode* Parent,
                                          std::unique_ptr<TNode> Data, std::string Name) {
    if (!Data)
        Data = std::make_unique<TCategory>();
    Name = CategoryName(std::move(Name));
    const int Index = InsertIndex(Tree, Parent, Data->Kind(), Name);
    return Tree.Insert(Parent, Index, std::move(Name), std::move(Data));
}

TSiteTreeNode* TSiteList::AddAddedCategoryNode(TSiteTreeNode* Parent, std::string Name,
                                               std::unique_ptr<TNode> Data) {
    if (!Data)
        Data = std::make_unique<TAddedCategory>();
    Name = CategoryName(std::move(Name));
    const int Index = InsertIndex(FSiteTree, Parent, Data->Kind(), Name);
    return FSiteTree.Insert(Parent, Index, std::move(Name), std::move(Data));
}

TSiteTreeNode* TSiteList::AddBrowseNode(std::string Path, const std::string& Name,
                                        std::string LocalFile) {
    if (!StartsWithNoCase(Path, "\\Sites"))
        Path.insert(0, "\\Sites");
    TSiteTreeNode* Parent = FindOrCreateCategoryPath(Path, false);
    for (const auto& Child : FSiteTree.ChildrenOf(Parent)) {
        if (Child->Kind() == TNodeKind::Browse && platform::AsciiSameText(Child->Text(), Name)) {
            Child->DataAs<TBrowseNode>()->LocalFile = std::move(LocalFile);
            return Child.get();
        }
    }
    auto Data = std::make_unique<TBrowseNode>();
    Data->LocalFile = std::move(LocalFile);
    Data->Name = Name;
    Data->Path = std::move(Path);
    const int Index = InsertIndex(FSiteTree, Parent, TNodeKind::Browse, Name);
    return FSiteTree.Insert(Parent, Index, Name, std::move(Data));
}

TSiteTreeNode* TSiteList::AddSiteNode(TSiteTree& Tree, TSiteTreeNode* Parent, TSite* Site) {
    const int Index = InsertIndex(Tree, Parent, TNodeKind::Site, Site->Name());
    return Tree.Insert(Parent, Index, Site->Name(), nullptr, Site);
}

TSiteTreeNode* TSiteList::AddSiteByPath(std::string_view Path, TSite* Site) {
    TSiteTreeNode* Parent = FindOrCreateCategoryPath(Path, true);
    return Parent == nullptr ? nullptr : AddSiteNode(FSiteTree, Parent, Site);
}

TSiteTreeNode* TSiteList::MoveNode(TSiteTree& Tree, TSiteTreeNode* Target, TSiteTreeNode* Source) {
    if (Target == nullptr || Source == nullptr)
        return nullptr;
    const TNodeKind Kind = Target->Kind();
    if (Kind != TNodeKind::Category && Kind != TNodeKind::Site && Kind != TNodeKind::Schedule)
        return nullptr;
    TSiteTreeNode* NewParent = Kind == TNodeKind::Site ? Target->Parent() : Target;
    // A node cannot become its own child or grandchild: it would be copied
    // into itself without end, or lost with its subtree.
    if (NewParent == Source || (NewParent != nullptr && NewParent->HasAsParent(Source)))
        return nullptr;
    if (&Tree == &FGroupTree && Source->Site() != nullptr && NewParent != nullptr) {
        if (const auto* Schedule = NewParent->DataAs<TScheduleNode>())
            Source->Site()->SetScheduleRefNo(Schedule->ScheduleRefNo);
    }
    Tree.Move(Source, NewParent,
              InsertIndex(Tree, NewParent, Source->Kind(), Source->Text(), Source));
    return Source;
}

int TSiteList::FillCategoryTree(TSiteTree& Other, const TSite* Site,
                                const TSiteTreeNode* CategoryNode) const {
    const TSiteTreeNode* Wanted = CategoryNode;
    if (Wanted == nullptr && Site != nullptr)
        if (const TSiteTreeNode* SiteNode = FindSiteNode(FSiteTree, Site))
            Wanted = SiteNode->Parent();
    const TSiteTreeNode* WantedCopy = nullptr;
    const auto Copy = [&](const auto& Self, const TSiteTreeNode* From,
                          TSiteTreeNode* Parent) -> void {
        TSiteTreeNode* To = Other.Insert(Parent, static_cast<int>(Other.ChildrenOf(Parent).size()),
                                         From->Text(), nullptr);
        if (From == Wanted)
            WantedCopy = To;
        for (const auto& Child : From->Children())
            if (Child->Kind() == TNodeKind::Category)
                Self(Self, Child.get(), To);
    };
    Other.BeginUpdate();
    Other.Clear();
    for (const auto& Top : FSiteTree.ChildrenOf(nullptr))
        if (Top->Kind() == TNodeKind::Category)
            Copy(Copy, Top.get(), nullptr);
    Other.EndUpdate();
    return Other.AbsoluteIndex(WantedCopy);
}
