/*
 * Checks TSiteList in memory, without site files. Sites are created in the list first and then
 * placed as nodes in two trees: the site tree, made of categories, and the group tree, which files
 * sites under the named schedules they refer to. The tests cover the order of siblings, the lookup
 * and creation of category paths, moves within both trees, numbering and the search for the next
 * site due. Shape() turns a tree into text, so that one comparison covers order, depth and kind of
 * its nodes.
 */
#include "sites/SiteList.h"

#include "tests/sites/SiteListSupport.h"
#include "tests/support/FixedClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Shape;

// Creates a site in the list without placing it in a tree. AddSite, SetName and SetFolder each
// report a change, even when the folder is empty, so one call here makes three reports.
TSite* NamedSite(TSiteList& List, const std::string& Name, const std::string& Folder = {}) {
    TSite* Site = List.AddSite();
    Site->SetName(Name);
    Site->SetFolder(Folder);
    return Site;
}

TEST(SiteList, DefaultCategories) {
    TSiteList List;
    List.AddDefaultCategories();
    // The root and its six categories.
    EXPECT_EQ(List.SiteTree().Count(), 7);
    EXPECT_EQ(Shape(List.SiteTree()), "C Sites\n  C Business\n  C Computers\n  C Finance\n"
                                      "  C Humour\n  C Kids\n  C Software\n");
}

// Siblings are ordered by kind first and then by name without regard to case. The nodes are added
// in mixed order, so that a plain append would fail.
TEST(SiteList, ChildrenAreKeptInKindAndNameOrder) {
    TSiteList List;
    TSiteTree& Tree = List.SiteTree();
    TSiteTreeNode* Root = List.FindOrCreateCategoryPath("\\Sites\\", true);
    List.AddSiteNode(Tree, Root, NamedSite(List, "b site"));
    for (const char* Name : {"Zeta", "alpha", "Beta"})
        List.AddCategoryNode(Tree, Root, nullptr, Name);
    List.AddSiteNode(Tree, Root, NamedSite(List, "A site"));
    List.AddAddedCategoryNode(Root, "zz added");
    List.AddBrowseNode("\\Sites\\", "Welcome", "html/welcome.html");
    // The schedule data makes this a node of kind G. Schedules rank with categories, so Gamma
    // belongs between BETA and Zeta and not in a block of its own.
    List.AddCategoryNode(Tree, Root, std::make_unique<TScheduleNode>(3), "Gamma");
    // An equal name goes after the one that is there.
    TSiteTreeNode* Second = List.AddCategoryNode(Tree, Root, nullptr, "BETA");
    EXPECT_EQ(Shape(Tree), "C Sites\n  B Welcome\n  A zz added\n  C alpha\n  C Beta\n  C BETA\n"
                           "  G Gamma\n  C Zeta\n  S A site\n  S b site\n");
    // Counted among the siblings from 0: Welcome, zz added, alpha, Beta, BETA.
    EXPECT_EQ(Tree.IndexOf(Second), 4);
    EXPECT_EQ(Root->Item(0)->DataAs<TBrowseNode>()->LocalFile, "html/welcome.html");
    EXPECT_EQ(Root->Item(0)->DataAs<TBrowseNode>()->Path, "\\Sites\\");

    // A backslash would split a path: it is shown and stored as "#".
    TSiteTreeNode* Jazz = List.AddCategoryNode(Tree, Root, nullptr, "Music\\Jazz");
    EXPECT_EQ(Jazz->Text(), "Music#Jazz");
    EXPECT_EQ(TSiteList::CategoryPath(Jazz), "\\Sites\\Music#Jazz\\");
    EXPECT_EQ(List.FindCategoryNode("\\Sites\\Music#Jazz\\"), Jazz);
}

TEST(SiteList, CategoryPaths) {
    TSiteList List;
    TSiteTree& Tree = List.SiteTree();
    // An empty path names no node, so nothing is made even though creation is allowed.
    EXPECT_EQ(List.FindOrCreateCategoryPath("", true), nullptr);
    EXPECT_EQ(List.FindCategoryNode("\\Sites\\"), nullptr);
    // The root is made for its own path, and for the first part of any path
    // in an empty tree.
    TSiteTreeNode* Root = List.FindOrCreateCategoryPath("\\sites\\", true);
    ASSERT_NE(Root, nullptr);
    // The root gets its fixed spelling, not the one used in the path.
    EXPECT_EQ(Root->Text(), "Sites");
    TSiteTreeNode* Jazz = List.FindOrCreateCategoryPath("\\Sites\\Music\\Jazz\\", true);
    EXPECT_EQ(TSiteList::CategoryPath(Jazz), "\\Sites\\Music\\Jazz\\");
    // When finding or creating, the outer backslashes may be left out; the same node comes back.
    EXPECT_EQ(List.FindOrCreateCategoryPath("Sites\\Music\\Jazz", true), Jazz);
    // Without categories-only the later parts are added categories.
    TSiteTreeNode* Added = List.FindOrCreateCategoryPath("\\Sites\\Music\\Tips\\", false);
    EXPECT_EQ(Added->Kind(), TNodeKind::AddedCategory);
    // A second call finds the added category and does not make a twin.
    EXPECT_EQ(List.FindOrCreateCategoryPath("\\Sites\\Music\\Tips\\", false), Added);
    // The first part is looked up at the top level.
    TSiteTreeNode* Other = List.FindOrCreateCategoryPath("\\Web\\", true);
    // "Web" does not match the existing root, so it becomes a second root and not a child of
    // Sites.
    EXPECT_EQ(Other->Parent(), nullptr);
    // A path through a category of another kind takes that node: no second
    // node of its name is made.
    EXPECT_EQ(Shape(Tree), "C Sites\n  C Music\n    A Tips\n    C Jazz\nC Web\n");

    // FindCategoryNode is stricter than FindOrCreateCategoryPath. The case of the root does not
    // matter but that of later parts does; the last backslash may be missing but not the first.
    // Added categories such as Tips, and roots other than Sites, are not found.
    const struct {
        const char* Path;
        const TSiteTreeNode* Node;
    } Finds[] = {
        {"\\Sites\\", Root},
        {"\\SITES\\Music\\Jazz\\", Jazz},
        {"\\Sites\\Music\\Jazz", Jazz},
        {"\\Sites\\music\\", nullptr},
        {"\\Sites\\Music\\Tips\\", nullptr},
        {"\\Web\\", nullptr},
        {"Sites\\Music\\", nullptr},
    };
    for (const auto& Find : Finds)
        EXPECT_EQ(List.FindCategoryNode(Find.Path), Find.Node) << Find.Path;
}

// A browse entry is identified by its category and its name, ignoring case. Adding it again
// replaces the local file and keeps the node and its first spelling.
TEST(SiteList, BrowseEntriesAreReusedByName) {
    TSiteList List;
    List.AddDefaultCategories();
    TSiteTreeNode* Help = List.AddBrowseNode("\\Help\\", "Manual", "html/a.html");
    // The path given does not start at the root, so it is taken as lying below it.
    EXPECT_EQ(TSiteList::CategoryPath(Help->Parent()), "\\Sites\\Help\\");
    EXPECT_EQ(Help->Parent()->Kind(), TNodeKind::AddedCategory);
    EXPECT_EQ(List.AddBrowseNode("\\Sites\\Help\\", "MANUAL", "html/b.html"), Help);
    EXPECT_EQ(Help->DataAs<TBrowseNode>()->LocalFile, "html/b.html");
    EXPECT_EQ(Help->Text(), "Manual");
}

// MoveNode takes the target before the source and returns the moved source, or null when it
// refuses.
TEST(SiteList, MovingNodes) {
    TSiteList List;
    List.AddDefaultCategories();
    TSiteTree& Tree = List.SiteTree();
    TSiteTreeNode* Business = List.FindCategoryNode("\\Sites\\Business\\");
    TSiteTreeNode* Kids = List.FindCategoryNode("\\Sites\\Kids\\");
    TSiteTreeNode* Shop = List.AddSiteNode(Tree, Business, NamedSite(List, "Shop"));
    TSiteTreeNode* Games = List.AddCategoryNode(Tree, Kids, nullptr, "Games");
    TSiteTreeNode* Toys = List.AddSiteNode(Tree, Games, NamedSite(List, "Toys"));
    TSiteTreeNode* Welcome = List.AddBrowseNode("\\Sites\\", "Welcome", "w.html");

    // Onto a site: beside it; onto a category: into it, in order.
    EXPECT_EQ(List.MoveNode(Tree, Shop, Games), Games);
    // Toys leaves Games, which has itself just moved into Business, and lands after Shop by name.
    EXPECT_EQ(List.MoveNode(Tree, Business, Toys), Toys);
    EXPECT_EQ(Shape(Tree), "C Sites\n  B Welcome\n  C Business\n    C Games\n    S Shop\n"
                           "    S Toys\n  C Computers\n  C Finance\n  C Humour\n  C Kids\n"
                           "  C Software\n");
    // A category path is worked out from the parents, so it follows the move.
    EXPECT_EQ(TSiteList::CategoryPath(Games), "\\Sites\\Business\\Games\\");

    // Taken after the two moves above, since the refused ones rely on Games and Shop both being in
    // Business.
    const std::string Before = Shape(Tree);
    // Not onto itself or below itself, not onto a browse entry, not without
    // both nodes.
    TSiteTreeNode* Root = Tree.First();
    // Shop as a target stands for the category it is in, so moving Business there would put it
    // into itself. Games lies below both Business and the root, which rules out those two moves.
    const struct {
        TSiteTreeNode* Target;
        TSiteTreeNode* Source;
    } Refused[] = {{Business, Business}, {Games, Business}, {Shop, Business}, {Games, Root},
                   {Welcome, Shop},      {nullptr, Shop},   {Kids, nullptr}};
    for (const auto& Move : Refused)
        EXPECT_EQ(List.MoveNode(Tree, Move.Target, Move.Source), nullptr);
    EXPECT_EQ(Shape(Tree), Before);
}

TEST(SiteList, MovingASiteInTheGroupTreeChangesItsSchedule) {
    testsupport::TTestSchedules Schedules;
    Schedules.Add("Daily");
    // The number is kept because sites refer to a schedule by RefNo, not by name or position.
    const std::int32_t Weekly = Schedules.Add("Weekly")->RefNo;
    TSiteList List;
    TSite* Site = NamedSite(List, "News");
    Site->SetScheduleRefNo(0);
    // Setting the schedules also builds the group tree, so the site has to have its schedule by
    // now.
    List.SetSchedules(&Schedules.List);
    EXPECT_EQ(Shape(List.GroupTree()), "G Daily\n  S News\nG Weekly\n");
    TSiteTreeNode* Node = TSiteList::FindSiteNode(List.GroupTree(), Site);
    // Top item 1 is Weekly. The drop does more than move the node: it also writes the number of
    // that schedule into the site.
    EXPECT_EQ(List.MoveNode(List.GroupTree(), List.GroupTree().TopItem(1), Node), Node);
    EXPECT_EQ(Site->ScheduleRefNo(), Weekly);
    EXPECT_EQ(Shape(List.GroupTree()), "G Daily\nG Weekly\n  S News\n");
    // In the site tree a site keeps its schedule.
    List.AddDefaultCategories();
    // The same site now has a node in each tree, and a move in one does not have to mean anything
    // for the other.
    TSiteTreeNode* InSites = List.AddSiteNode(List.SiteTree(), List.SiteTree().First(), Site);
    List.MoveNode(List.SiteTree(), List.FindCategoryNode("\\Sites\\Kids\\"), InSites);
    EXPECT_EQ(Site->ScheduleRefNo(), Weekly);
}

// Weekly is added first and has number 0, Daily has number 1. The tree orders them by name, so its
// positions differ from the schedule numbers.
TEST(SiteList, GroupTree) {
    testsupport::TTestSchedules Schedules;
    Schedules.Add("Weekly");
    Schedules.Add("Daily");
    TSiteList List;
    NamedSite(List, "Zoo")->SetScheduleRefNo(1);
    NamedSite(List, "Own plan");
    NamedSite(List, "Art")->SetScheduleRefNo(1);
    // No group tree without schedules.
    List.RebuildScheduleTree();
    EXPECT_EQ(List.GroupTree().Count(), 0);
    List.SetSchedules(&Schedules.List);
    // "Own plan" refers to no named schedule and is therefore missing.
    EXPECT_EQ(Shape(List.GroupTree()), "G Daily\n  S Art\n  S Zoo\nG Weekly\n");

    TSite* Later = NamedSite(List, "Later");
    // Number 0 is Weekly.
    Later->SetScheduleRefNo(0);
    List.AddSiteToScheduleTree(Later);
    // A schedule renamed since the tree was built gets a category of its
    // name, unless nodes may not be made.
    Schedules.List.Items(1)->Name = "Every day";
    TSite* Renamed = NamedSite(List, "Renamed");
    Renamed->SetScheduleRefNo(1);
    // With false, a missing group is not created: no node is called "Every day" yet, so the site
    // is left out.
    List.AddSiteToScheduleTree(Renamed, false);
    List.AddSiteToScheduleTree(NamedSite(List, "No plan"));
    EXPECT_EQ(Shape(List.GroupTree()), "G Daily\n  S Art\n  S Zoo\nG Weekly\n  S Later\n");
    // The new group is a plain category (C) and not a schedule node (G). The old Daily node keeps
    // its name and its sites, as the tree is not rebuilt here.
    List.AddSiteToScheduleTree(Renamed);
    EXPECT_EQ(Shape(List.GroupTree()),
              "G Daily\n  S Art\n  S Zoo\nC Every day\n  S Renamed\nG Weekly\n  S Later\n");
}

// FillCategoryTree copies just the categories into another tree and returns the position, in tree
// order, of the one to select, or -1 if there is none.
TEST(SiteList, FillCategoryTree) {
    TSiteList List;
    TSiteTree Other;
    EXPECT_EQ(List.FillCategoryTree(Other, nullptr, nullptr), -1);
    List.AddDefaultCategories();
    TSiteTreeNode* Kids = List.FindCategoryNode("\\Sites\\Kids\\");
    TSiteTreeNode* Games = List.AddCategoryNode(List.SiteTree(), Kids, nullptr, "Games");
    TSite* Site = NamedSite(List, "Toys");
    List.AddSiteNode(List.SiteTree(), Games, Site);
    List.AddBrowseNode("\\Sites\\Help\\", "Manual", "m.html");
    // Has to be gone after the fill, which replaces the content of the target tree.
    Other.Insert(nullptr, 0, "stale", nullptr);

    // The site is in Games. Counted from 0: Sites, Business, Computers, Finance, Humour, Kids,
    // Games. The added category Help, its browse entry and the site itself are not copied, and the
    // copies carry no data, hence the dashes.
    EXPECT_EQ(List.FillCategoryTree(Other, Site, nullptr), 6);
    EXPECT_EQ(Shape(Other), "- Sites\n  - Business\n  - Computers\n  - Finance\n  - Humour\n"
                            "  - Kids\n    - Games\n  - Software\n");
    // A node that is given takes precedence over the category of the site: Kids is at 5.
    EXPECT_EQ(List.FillCategoryTree(Other, Site, Kids), 5);
    EXPECT_EQ(List.FillCategoryTree(Other, nullptr, List.SiteTree().First()), 0);
    // A site without a node in the site tree gives nothing to select.
    EXPECT_EQ(List.FillCategoryTree(Other, NamedSite(List, "No node"), nullptr), -1);
}

TEST(SiteList, NumbersAndLookups) {
    TSiteList List;
    std::vector<std::pair<TSiteList*, TSite*>> Changes;
    List.OnSiteChange = [&](TSiteList* Sender, TSite* Site) { Changes.emplace_back(Sender, Site); };
    TSite* Upper = NamedSite(List, "Upper", "/x/Site");
    TSite* Lower = NamedSite(List, "Lower", "/x/site/");
    TSite* Third = NamedSite(List, "No folder");
    EXPECT_EQ(Upper->RefNo(), 0);
    EXPECT_EQ(Third->RefNo(), 2);
    EXPECT_EQ(List.NextRefNo(), 3);
    // Numbering, naming and placing each raise the change.
    EXPECT_EQ(Changes.size(), 9U);
    // The last report comes from placing the third site, whose folder is empty.
    EXPECT_EQ(Changes.back(), std::make_pair(&List, Third));

    EXPECT_EQ(List.FindByRefNo(1), Lower);
    EXPECT_EQ(List.FindByRefNo(3), nullptr);
    // Folders are compared exactly: on Linux these are two sites.
    EXPECT_EQ(List.FindSiteByFolder("/x/Site/"), Upper);
    EXPECT_EQ(List.FindSiteByFolder("/x/Site"), Upper);
    EXPECT_EQ(List.FindSiteByFolder("/x/site"), Lower);
    EXPECT_EQ(List.FindSiteByFolder("/x/SITE/"), nullptr);
    // An empty folder matches nothing, although the third site has one.
    EXPECT_EQ(List.FindSiteByFolder(""), nullptr);

    // Deleting a site leaves no node pointing at it.
    testsupport::TTestSchedules Schedules;
    Schedules.Add("Daily");
    Lower->SetScheduleRefNo(0);
    List.SetSchedules(&Schedules.List);
    List.AddDefaultCategories();
    List.AddSiteNode(List.SiteTree(), List.SiteTree().First(), Lower);
    // The argument is an index, not a reference number; here both are 1 and mean Lower.
    List.DeleteSite(1);
    EXPECT_EQ(List.Count(), 2);
    EXPECT_EQ(List.IndexOf(Third), 1);
    EXPECT_EQ(Shape(List.GroupTree()), "G Daily\n");
    // The default categories alone: the node of the deleted site is gone from this tree too.
    EXPECT_EQ(List.SiteTree().Count(), 7);
    // The gap left by number 1 is not filled again.
    EXPECT_EQ(List.AddSite()->RefNo(), 3);
}

TEST(SiteList, NextDueSite) {
    // With the clock fixed at midnight on 10 April, the 12th, 15th and 20th all lie ahead in the
    // same month.
    testsupport::FixedClock Clock(EncodeDateTime(2007, 4, 10, 0, 0, 0, 0));
    TSiteList List;
    // Starts at -1 to show that the call sets it to 0 when no site is due.
    TDateTime Time = -1;
    EXPECT_EQ(List.NextDueSite(Time), nullptr);
    EXPECT_EQ(Time, 0);
    // On the day of the month at 10:00, or not planned (day 0).
    const auto Planned = [&](const std::string& Name, int Day) {
        TSite* Site = NamedSite(List, Name);
        // Minutes after midnight: 600 / 60 gives 10:00.
        Site->SetSchTime(600);
        Site->SetSchDate(Day);
        Site->SetSchWhen(Day == 0 ? 1 : 3);
        return Site;
    };
    Planned("never", 0);
    Planned("twentieth", 20);
    TSite* First = Planned("fifteenth", 15);
    Planned("fifteenth too", 15);
    // Its day comes before the 15th, so it would win if running sites were not passed over.
    Planned("twelfth, running", 12)->SetRunning(true);
    TSite* Due = List.NextDueSite(Time);
    // Two sites are due at the same moment; the one added first is returned.
    EXPECT_EQ(Due, First);
    EXPECT_EQ(Time, EncodeDateTime(2007, 4, 15, 10, 0, 0, 0));
}

} // namespace
