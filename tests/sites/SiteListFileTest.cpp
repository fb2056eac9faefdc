/*
 * Checks how a site list, with its tree of categories, sites and browse nodes, is written to the
 * sites file and read back. The tests build a list in code or write a file by hand, load it and
 * compare the text dump of the tree that Shape gives, which shows kind, depth and order at once.
 * Others make a load or a save fail and check what the list in memory, the file and its backup
 * still hold. The log's file name and the table of file calls are global, so the fixture puts both
 * back after each test.
 */
#include "sites/SiteList.h"

#include "foundation/Logging.h"
#include "platform/SafeFile.h"
#include "sites/WebAction.h"
#include "tests/sites/SiteListSupport.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ErrorMessage;
using testsupport::ReadFileText;
using testsupport::Shape;
using testsupport::WriteFileText;

// The destructor restores the global state, so a test that ends early through an ASSERT does not
// leave a failing file call or its log file to the next one.
class SiteListFile : public ::testing::Test {
protected:
    // Folder is declared further down, but members are initialised before this body runs, so it is
    // ready here.
    SiteListFile() { GetLog().SetFileName(Folder + "Log.log"); }
    ~SiteListFile() override {
        GetLog().SetFileName("");
        platform::CurrentSafeFileCalls() = RealCalls;
    }

    static std::string Log() { return ReadFileText(GetLog().FileName()); }

    // The name also becomes the host of the start address, so it should be a plain word. With an
    // empty Path the site is in the list but is not placed in the tree here.
    TSite* AddSite(TSiteList& List, const std::string& Path, const std::string& Name,
                   const std::string& Folder) {
        TSite* Site = List.AddSite();
        Site->SetName(Name);
        Site->SetFolder(Folder);
        Site->SetStartURL("http://" + Name + ".test/");
        if (!Path.empty())
            List.AddSiteByPath(Path, Site);
        return Site;
    }

    // A copy by value, taken before the test body can replace an entry of the table.
    const platform::SafeFileCalls RealCalls = platform::CurrentSafeFileCalls();
    const std::string Folder = testsupport::MakeTempFolder("data");
    const std::string File = Folder + "Sites.dat";
    // SaveToFile is given only File and works out this name itself, so the two must keep the same
    // stem.
    const std::string Backup = Folder + "Sites.bak";
};

// The stored secrets (post data, web-action values, passwords) are written
// under a fresh nonce each time: the same value, other bytes.
std::string WithoutNonces(std::string Text) {
    // Replaces what follows each mark with a star, so that protected:v1:Ab3= and protected:v1:Zk9=
    // compare equal. Two different secrets come out equal too, so a test that cares about the
    // value has to read it from the site.
    const std::string Mark = "protected:v1:";
    const auto Base64 = [](char C) {
        // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can
        // be.
        return std::isalnum(static_cast<unsigned char>(C)) != 0 || C == '+' || C == '/' || C == '=';
    };
    // The next search starts one past the mark, behind the star that was just put in, so the same
    // mark is not found again.
    for (std::size_t At = Text.find(Mark); At != std::string::npos;
         At = Text.find(Mark, At + Mark.size() + 1)) {
        std::size_t End = At + Mark.size();
        // The value ends at the first character outside the Base64 alphabet, such as the closing
        // quote of the attribute.
        while (End < Text.size() && Base64(Text[End]))
            ++End;
        Text.replace(At + Mark.size(), End - At - Mark.size(), "*");
    }
    return Text;
}

// The tag does not depend on the site's number: the round trip test compares tags of sites whose
// numbers have changed.
std::string TagOf(const TSite& Site) {
    std::string Text;
    Site.WriteTag(Text);
    return WithoutNonces(Text);
}

TEST_F(SiteListFile, ATreeOfCategoriesSitesFiltersStartAddressesAndWebActionsRoundTrips) {
    TSiteList List;
    List.AddDefaultCategories();
    List.FindOrCreateCategoryPath("\\Sites\\Computers\\Linux\\Kernel\\", true);
    // A backslash separates the parts of a path, so the one in this name is turned into a number
    // sign. The site added below under this category has to use that form in its path.
    List.AddCategoryNode(List.SiteTree(), List.SiteTree().First(), nullptr, "Say \"hi\"\\there");
    // Neither Help nor Guides exists yet. They are made on the way as added categories, which the
    // dump marks with A instead of C.
    List.AddBrowseNode("\\Sites\\Help\\Guides\\", "Manual", "html/manual.html");
    List.AddBrowseNode("\\Sites\\", "Welcome", "html/welcome.html");

    TSite* Kernel = AddSite(List, "\\Sites\\Computers\\Linux\\Kernel\\", "kernel", "/s/Kernel/");
    // This is the second start address. The first came from SetStartURL in AddSite.
    TStartURL* Login = Kernel->StartURLs().Add();
    Login->SetURL("http://kernel.test/login");
    Login->SetPostData("user=me&pass=secret");
    Login->SetIsLoginURL(true);
    // The start address refers to its web action by name, and the action may be added later, as it
    // is here.
    Login->WebActionName = "Log in";
    auto Filler = std::make_unique<TWAFormFiller>();
    Filler->Name = "Log in";
    Filler->URL = "http://kernel.test/form";
    Filler->Add("pass", "secret");
    Kernel->WebActionList().Add(std::move(Filler));
    // The second value holds both kinds of quote, so neither kind can simply be put around it in
    // the file.
    for (const auto& [Kind, Value] : {std::pair{TFilterKind::Exclude, "zip"},
                                      std::pair{TFilterKind::Required, "it's \"here\""}}) {
        auto Item = std::make_unique<TFilterItem>();
        Item->Kind = Kind;
        Item->Field = TFilterField::Extension;
        Item->Value = Value;
        Kernel->FilterList().Add(std::move(Item));
    }
    Kernel->SetAdvancedFiltering(true);
    // The numbers stand for the two filters added above, counted from 1.
    Kernel->SetAdvancedExpression("1 and not 2");
    Kernel->SetPassword("login secret");
    // The shop is added before the bank, but the tree puts sites of one category in order of name,
    // so the bank is written and read first.
    AddSite(List, "\\Sites\\Business\\", "shop", "/s/Shop/");
    AddSite(List, "\\Sites\\Business\\", "Bank", "/s/Bank/");
    AddSite(List, "\\Sites\\Say \"hi\"#there\\", "quoted", "/s/Quoted/");

    List.SaveToFile(File);
    const std::string Saved = ReadFileText(File);
    TSiteList Loaded;
    Loaded.LoadFromFile(File);
    Loaded.SaveToFile(Folder + "Again.dat");
    // The file is compared with a save of what was read from it, so anything lost or moved on the
    // way shows up. Nonces differ between the two saves and have to be masked.
    EXPECT_EQ(WithoutNonces(ReadFileText(Folder + "Again.dat")), WithoutNonces(Saved));

    EXPECT_EQ(Shape(Loaded.SiteTree()), Shape(List.SiteTree()));
    // Each level is indented by two spaces. C is a category, A an added one, B a browse node and S
    // a site. Under one parent, browse nodes come first, then added categories, then plain ones,
    // each group by name.
    EXPECT_EQ(Shape(Loaded.SiteTree()),
              "C Sites\n  B Welcome\n  A Help\n    A Guides\n      B Manual\n  C Business\n"
              "    S Bank\n    S shop\n  C Computers\n    C Linux\n      C Kernel\n"
              "        S kernel\n  C Finance\n  C Humour\n  C Kids\n  C Say \"hi\"#there\n"
              "    S quoted\n  C Software\n");
    // The sites come back in the order of the tree, numbered in that order.
    ASSERT_EQ(Loaded.Count(), List.Count());
    const std::vector<std::string> Order = {"Bank", "shop", "kernel", "quoted"};
    for (int I = 0; I < Loaded.Count(); ++I) {
        const TSite& Read = *Loaded.Sites(I);
        EXPECT_EQ(Read.Name(), Order[static_cast<std::size_t>(I)]);
        EXPECT_EQ(Read.RefNo(), I);
        // Matched by folder because the numbers have moved: the kernel site was 0 in List and is 2
        // in Loaded.
        EXPECT_EQ(TagOf(Read), TagOf(*List.FindSiteByFolder(Read.Folder())));
    }
    const TSite& Read = *Loaded.Sites(2);
    EXPECT_EQ(Read.Path(), "\\Sites\\Computers\\Linux\\Kernel\\");
    // The comparisons above mask secrets, so the password, the post data and the form value are
    // checked here in plain form.
    EXPECT_EQ(Read.Password(), "login secret");
    ASSERT_EQ(Read.StartURLs().Count(), 2);
    EXPECT_EQ(Read.StartURLs().Items(1)->PostData(), "user=me&pass=secret");
    // Compares pointers: the name must lead to the action owned by the site that was read.
    EXPECT_EQ(Read.StartURLs().Items(1)->GetWebAction(), Read.WebActionList().Items(0));
    // A cast to a reference throws when the action came back as another type, which fails the
    // test.
    const auto& ReadFiller = dynamic_cast<const TWAFormFiller&>(*Read.WebActionList().Items(0));
    EXPECT_EQ(ReadFiller.Values, std::vector<std::string>{"secret"});
    ASSERT_EQ(Read.FilterList().Count(), 2);
    EXPECT_EQ(Read.FilterList().Items(1)->Value, "it's \"here\"");
}

// Added categories may hold categories and stand anywhere in the tree; what is
// read is written back and read again unchanged.
TEST_F(SiteListFile, TreesWithAddedCategoriesAnywhereReadBackAsWritten) {
    using TBuild = void (*)(TSiteList&, TSite&);
    // The builders are plain function pointers, so the lambdas capture nothing and get the list
    // and the site as arguments.
    const std::pair<std::string, TBuild> Cases[] = {
        {"a category inside an added category",
         [](TSiteList& L, TSite& Site) {
             // The first node is the root Sites that AddDefaultCategories made.
             TSiteTreeNode* Added = L.AddAddedCategoryNode(L.SiteTree().First(), "Extra");
             TSiteTreeNode* Inner = L.AddCategoryNode(L.SiteTree(), Added, nullptr, "Inner");
             L.AddSiteNode(L.SiteTree(), Inner, &Site);
         }},
        {"an added category inside a category",
         [](TSiteList& L, TSite& Site) {
             TSiteTreeNode* Cat = L.FindCategoryNode("\\Sites\\Kids\\");
             TSiteTreeNode* Added = L.AddAddedCategoryNode(Cat, "Games");
             L.AddSiteNode(L.SiteTree(), Added, &Site);
             // A path does not tell added categories from plain ones, so this one finds the Games
             // node made above and creates no second one.
             L.AddBrowseNode("\\Sites\\Kids\\Games\\", "Guide", "g.html");
         }},
        {"an added category at the top level",
         [](TSiteList& L, TSite& Site) {
             // Without a parent node the category stands at the top, beside Sites.
             TSiteTreeNode* Top = L.AddAddedCategoryNode(nullptr, "Top");
             TSiteTreeNode* Inner = L.AddAddedCategoryNode(Top, "Below");
             L.AddSiteNode(L.SiteTree(), Inner, &Site);
         }},
        {"added and plain categories nested by turns",
         [](TSiteList& L, TSite& Site) {
             TSiteTreeNode* A = L.AddAddedCategoryNode(L.SiteTree().First(), "A");
             TSiteTreeNode* B = L.AddCategoryNode(L.SiteTree(), A, nullptr, "B");
             TSiteTreeNode* C = L.AddAddedCategoryNode(B, "C");
             L.AddCategoryNode(L.SiteTree(), C, nullptr, "D");
             // The site goes into B, the middle of the chain, so that it has the category C beside
             // it and categories both above and below.
             L.AddSiteNode(L.SiteTree(), B, &Site);
         }},
    };
    for (const auto& [Name, Build] : Cases) {
        TSiteList List;
        List.AddDefaultCategories();
        TSite* Site = List.AddSite();
        Site->SetName("placed");
        Site->SetFolder("/s/Placed/");
        Build(List, *Site);
        List.SaveToFile(File);
        const std::string Saved = ReadFileText(File);
        TSiteList Loaded;
        Loaded.LoadFromFile(File);
        EXPECT_EQ(Shape(Loaded.SiteTree()), Shape(List.SiteTree())) << Name;
        // This overwrites the file that was just read, which is why its text was put in Saved
        // beforehand.
        Loaded.SaveToFile(File);
        EXPECT_EQ(ReadFileText(File), Saved) << Name;
    }
}

// Files whose top is not the one root "Sites" (hand-edited, or older) read
// into their own tree and keep it through saves.
TEST_F(SiteListFile, CategoriesBesideOrInsteadOfTheRootKeepTheirPlace) {
    // Backslashes are doubled inside a quoted value of the file, and C++ doubles them once more:
    // four in the source are two in the file and one in the path. Names are matched by exact case,
    // so SiTes becomes a second top category beside Sites. A category without a name is called
    // Unnamed.
    const struct {
        const char* Name;
        std::string Text;
        std::string Tree;
    } Cases[] = {
        {"another first category",
         "<sites><category name=\"Mine\"></category>"
         "<site name=\"a\" folder=\"/s/a/\" path=\"\\\\Mine\\\\\"></site></sites>",
         "C Mine\n  S a\n"},
        {"a category beside the root",
         "<sites><category name=\"Archive\" path=\"\"></category>"
         "<category name=\"Kids\" path=\"\\\\Sites\\\\\"></category>"
         "<site name=\"a\" folder=\"/s/a/\" path=\"\\\\Archive\\\\\"></site></sites>",
         "C Archive\n  S a\nC Sites\n  C Kids\n"},
        {"a nameless first category",
         "<sites><category name=\"\"><site name=\"a\" folder=\"/s/a/\"></site></category>"
         "<category name=\"Sites\"><site name=\"b\" folder=\"/s/b/\"></site></category></sites>",
         "C Sites\n  S b\nC Unnamed\n  S a\n"},
        // A site at the top is written without a path: what the tags before
        // it named must not draw it into a category.
        {"a site at the top after nested nameless categories",
         "<sites><category name=\"\"><category name=\"\"></category></category>"
         "<site name=\"a\" folder=\"/s/a/\"></site></sites>",
         "C Unnamed\n  C Unnamed\nS a\n"},
        {"a site at the top and nested categories",
         "<sites><site name=\"a\" folder=\"/s/a/\"></site>"
         "<category name=\"A\"><category name=\"B\"></category></category></sites>",
         "C A\n  C B\nS a\n"},
        {"a category named like the root in another case",
         "<sites><category name=\"Sites\" path=\"\"></category>"
         "<category name=\"News\" path=\"\\\\Sites\\\\\"></category>"
         "<site name=\"a\" folder=\"/s/a/\" path=\"\\\\SiTes\\\\X\\\\\"></site></sites>",
         "C Sites\n  C News\nC SiTes\n  C X\n    S a\n"},
        {"a site at the top and an added category",
         "<sites><site name=\"a\" folder=\"/s/a/\"></site><category name=\"Sites\"></category>"
         "<addedcategory name=\"x\" path=\"\\\\Sites\\\\\"></addedcategory></sites>",
         "C Sites\n  A x\nS a\n"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        WriteFileText(File, C.Text);
        TSiteList List;
        List.LoadFromFile(File);
        EXPECT_EQ(Shape(List.SiteTree()), C.Tree);
        // List is saved twice without a change in between, so the second round shows that saving
        // does not alter the tree it writes.
        for (int Save = 0; Save < 2; ++Save) {
            List.SaveToFile(File);
            TSiteList Again;
            Again.LoadFromFile(File);
            EXPECT_EQ(Shape(Again.SiteTree()), C.Tree) << ReadFileText(File);
        }
    }
}

TEST_F(SiteListFile, TheLinesOfTheFile) {
    TSiteList List;
    // News is asked for as a plain category, while Help is made only because the browse node needs
    // it. That is why one is written as category and the other as addedcategory.
    List.FindOrCreateCategoryPath("\\Sites\\News\\", true);
    List.AddBrowseNode("\\Sites\\Help\\", "Manual", "html/manual.html");
    List.SaveToFile(File);
    // The root Sites gets no line of its own. It comes back when a path that begins with it is
    // read.
    EXPECT_EQ(ReadFileText(File),
              "<sites>\r\n"
              "<addedcategory name=\"Help\" path=\"\\\\Sites\\\\\"></addedcategory>\r\n"
              "<browsenode name=\"Manual\" path=\"\\\\Sites\\\\Help\\\\\" "
              "localfile=\"html/manual.html\"></browsenode>\r\n"
              "<category name=\"News\" path=\"\\\\Sites\\\\\"></category>\r\n"
              "</sites>\r\n");
    // An empty tree, and one of the root alone, write no node.
    TSiteList Empty;
    Empty.SaveToFile(File);
    EXPECT_EQ(ReadFileText(File), "<sites>\r\n</sites>\r\n");
    // The first save's file is kept as the backup, named by its stem.
    EXPECT_EQ(ReadFileText(Backup), "<sites>\r\n"
                                    "<addedcategory name=\"Help\" path=\"\\\\Sites\\\\\">"
                                    "</addedcategory>\r\n"
                                    "<browsenode name=\"Manual\" path=\"\\\\Sites\\\\Help\\\\\" "
                                    "localfile=\"html/manual.html\"></browsenode>\r\n"
                                    "<category name=\"News\" path=\"\\\\Sites\\\\\"></category>\r\n"
                                    "</sites>\r\n");
    EXPECT_FALSE(fs::exists(Folder + "Sites.tmp"));
}

TEST_F(SiteListFile, AFileThatFailsHalfwayLeavesTheListAsItWas) {
    const std::string Good =
        "<sites>\r\n<category name=\"News\" path=\"\\\\Sites\\\\\"></category>\r\n"
        "<site name=\"kept\" folder=\"/s/kept/\"></site>\r\n</sites>\r\n";
    // Each begins with a site that reads well.
    const std::string First = "<sites><site name=\"first\" folder=\"/s/first/\"></site>";
    // The last case has no filter items, so the expression fails at its number 1 before its
    // missing right side matters.
    const struct {
        std::string Text;
        std::string Error;
    } Cases[] = {
        {First + "<mystery></mystery></sites>", "Unknown tag: mystery"},
        {"<sites><filteritem kind=Exclude></filteritem></sites>",
         "FilterItem found when not inside a site"},
        {First + "<category name=\"open\">", "Error: Site file contains unclosed tags"},
        {First + "</category></sites>", "Error in Sites File: Closing found but tag isn't open"},
        {First + "<site name=\"c\" webaction=\"TNoSuchAction\"></site></sites>",
         "Unknown WebAction type: TNoSuchAction"},
        {First + "<site name=\"d\" advancedfiltering=yes advancedexpression=\"1 and\"></site>"
                 "</sites>",
         "Undeclared filter: \"1\""},
    };
    TSiteList List;
    WriteFileText(File, Good);
    List.LoadFromFile(File);
    const std::string Before = Shape(List.SiteTree());
    // All the cases run against the same list, so it has to survive one failure after another.
    for (const auto& Case : Cases) {
        WriteFileText(File, Case.Text);
        EXPECT_EQ(ErrorMessage([&] { List.LoadFromFile(File); }), Case.Error) << Case.Text;
        EXPECT_EQ(Shape(List.SiteTree()), Before) << Case.Text;
        ASSERT_EQ(List.Count(), 1);
        EXPECT_EQ(List.Sites(0)->Name(), "kept");
        // The kept site has number 0. The sites read before the failure must not have used up any
        // numbers.
        EXPECT_EQ(List.NextRefNo(), 1);
        // The list reads strictly again.
        EXPECT_TRUE(List.Strict());
    }
    // A missing file is an error and not an empty list, so a caller can tell the two apart.
    EXPECT_EQ(ErrorMessage([&] { List.LoadFromFile(Folder + "none.dat"); }),
              "File not found: " + Folder + "none.dat");
}

TEST_F(SiteListFile, ReadingTheSitesFile) {
    testsupport::TTestSchedules Schedules;
    Schedules.Add("Daily");
    TSiteList List;
    List.SetSchedules(&Schedules.List);
    std::vector<TSite*> Changed;
    // Set before the load, so that a notification sent while reading would be caught. None is
    // expected.
    List.OnSiteChange = [&](TSiteList*, TSite* Site) { Changed.push_back(Site); };
    // Also covers the looser forms that are accepted: sitetree as the outer tag, tag and attribute
    // names in any case, and values in single quotes or without quotes.
    WriteFileText(
        File, "<sitetree>\r\n"
              "<category name=\"News\" path=\"\\\\Sites\\\\\">\r\n"
              // Inside an open category, a site without a path goes there.
              "<site name=\"inside\" folder=\"/s/in/\" schedulerefno=\"0\"></site>\r\n"
              "</category>\r\n"
              // Attributes no site reads are ignored in the sites file.
              "<site name=\"again\" folder=\"/s/in\" newer=\"1\"></site>\r\n"
              "<site name=\"Other\" folder=\"/s/In/\" path=\"\\\\Sites\\\\Deep\\\\Er\\\\\">"
              "</site>\r\n"
              "<infopointer name=\"info\"></infopointer>\r\n"
              "<FilterItem Kind=Exclude Field=Extension Match=Equal Value='zip'></FilterItem>\r\n"
              "</sitetree>\r\n");
    List.LoadFromFile(File);
    // The second tag of a folder reads that site again; folders differing in
    // case are two sites.
    ASSERT_EQ(List.Count(), 3);
    // The folders /s/in/ and /s/in are the same once the closing slash is added, so the second tag
    // renames site 0. Four tags therefore make three sites.
    EXPECT_EQ(List.Sites(0)->Name(), "again");
    EXPECT_EQ(List.Sites(0)->RefNo(), 0);
    EXPECT_EQ(List.Sites(1)->Name(), "Other");
    EXPECT_EQ(List.Sites(2)->Name(), "info");
    // An information entry leaves the filter items to the site before it.
    EXPECT_EQ(List.Sites(1)->FilterList().Count(), 1);
    // Once its category has closed, an entry without a path is back where
    // it was before that category (here the top), not at the category's path.
    // A site read again keeps its place and shows its new name.
    EXPECT_EQ(Shape(List.SiteTree()), "C Sites\n  C Deep\n    C Er\n      S Other\n  C News\n"
                                      "    S again\nS info\n");
    EXPECT_EQ(Shape(List.GroupTree()), "G Daily\n");
    EXPECT_TRUE(Changed.empty());
    // The file was writable. The same load from a file without write permission marks its sites
    // read-only.
    EXPECT_FALSE(List.Sites(0)->ReadOnly());
}

// After a restart the schedules file no longer holds a deleted group, but a
// site may still name it: a new group must not take that number.
TEST_F(SiteListFile, ANewScheduleNeverTakesANumberASiteStillNames) {
    // The site names schedule 4, which is in neither of the schedule lists below. A new schedule
    // given that number would silently become this site's schedule.
    WriteFileText(File, "<sitetree>\r\n"
                        "<site name=\"a\" folder=\"/s/a/\" schedulerefno=\"4\"></site>\r\n"
                        "</sitetree>\r\n");
    {
        // Schedules read first, then the sites file.
        testsupport::TTestSchedules Schedules;
        Schedules.Add("Daily");
        TSiteList List;
        List.SetSchedules(&Schedules.List);
        List.LoadFromFile(File);
        // One past the 4 the site names, although Daily is the only schedule in the list.
        EXPECT_EQ(Schedules.Add("New")->RefNo, 5);
    }
    {
        // The sites file read before the schedules are set.
        testsupport::TTestSchedules Schedules;
        TSiteList List;
        List.LoadFromFile(File);
        // Here the sites are already loaded, so setting the schedules has to take their numbers
        // into account as well.
        List.SetSchedules(&Schedules.List);
        EXPECT_EQ(Schedules.Add("New")->RefNo, 5);
    }
}

TEST_F(SiteListFile, SitesOfAReadOnlyFileKeepTheirOwnFilesAndFollowTheTree) {
    WriteFileText(File, "<sites>\r\n<category name=\"News\" path=\"\\\\Sites\\\\\"></category>\r\n"
                        "<site name=\"locked\" folder=\"" +
                            Folder +
                            "locked/\" path=\"\\\\Sites\\\\News\\\\\" refno=\"1\"></site>\r\n"
                            "</sites>\r\n");
    // Taking away write permission is what makes the sites of this file read-only.
    fs::permissions(File, fs::perms::owner_read | fs::perms::group_read);
    TSiteList List;
    List.LoadFromFile(File);
    TSite* Locked = List.Sites(0);
    EXPECT_TRUE(Locked->ReadOnly());
    EXPECT_TRUE(Locked->WriteOwnFile());
    TSite* Free = AddSite(List, "\\Sites\\News\\", "free", Folder + "free/");
    Free->SetWriteOwnFile(true);
    // Saved under another name, since File itself has no write permission.
    List.SaveToFile(Folder + "Out.dat");
    const std::string Text = ReadFileText(Folder + "Out.dat");
    // The free site was added later but comes first, because the order follows the tree and not
    // the numbers.
    EXPECT_LT(Text.find("<site name=\"free\""), Text.find("<site name=\"locked\""));
    EXPECT_LT(Text.find("<category name=\"News\""), Text.find("<site name=\"free\""));
    // The flag to write an own file is set for this site too, but a read-only site gets neither
    // file nor folder.
    EXPECT_FALSE(fs::exists(Folder + "locked/"));
    EXPECT_EQ(Locked->Path(), "\\Sites\\News\\");

    // The own file holds the site alone; once its copy's data folder is
    // there, a save puts it back when it is gone.
    const std::string Own = Folder + "free/Siteloom/Siteloom.dat";
    std::string Tag;
    Free->WriteTag(Tag);
    EXPECT_EQ(WithoutNonces(ReadFileText(Own)), WithoutNonces(Tag));
    // A successful write clears the flag, so the next save restores the file because its folder is
    // there, not because it was asked to.
    EXPECT_FALSE(Free->WriteOwnFile());
    fs::remove(Own);
    List.SaveToFile(Folder + "Out.dat");
    EXPECT_EQ(WithoutNonces(ReadFileText(Own)), WithoutNonces(Tag));
}

TEST_F(SiteListFile, AFailedSaveKeepsThePreviousFile) {
    TSiteList List;
    List.AddDefaultCategories();
    TSite* Site = AddSite(List, "\\Sites\\Kids\\", "toys", Folder + "toys/");
    List.SaveToFile(File);
    const std::string Saved = ReadFileText(File);
    // Makes the list differ from the saved file, so that a save that went through would show.
    AddSite(List, "\\Sites\\Kids\\", "games", Folder + "games/");

    // The new file cannot be written.
    platform::CurrentSafeFileCalls().Write = [](std::FILE*, std::string_view) { return false; };
    EXPECT_EQ(ErrorMessage([&] { List.SaveToFile(File); }),
              "Unable to write the sites file " + File);
    platform::CurrentSafeFileCalls() = RealCalls;
    EXPECT_EQ(ReadFileText(File), Saved);

    // A site that cannot be written: the file would lose it, so it stays as
    // it was; the own files of the other sites are written all the same.
    Site->SetPassword("secret");
    // Site 1 is the games site. Its own file must be written by the same call that fails over the
    // password of the other site.
    List.Sites(1)->SetWriteOwnFile(true);
    // A plain file takes the place of the configuration folder, so nothing can be stored below
    // that path, and protecting the password fails.
    fs::remove_all(testsupport::CurrentHome() + ".config/Brackwater");
    WriteFileText(testsupport::CurrentHome() + ".config/Brackwater", "");
    // A search backwards from position 0 can only match at the start, so this tests how the
    // message begins and leaves the rest open.
    EXPECT_EQ(ErrorMessage([&] { List.SaveToFile(File); }).rfind("Cannot protect the password", 0),
              0U);
    EXPECT_EQ(ReadFileText(File), Saved);
    EXPECT_TRUE(fs::exists(Folder + "games/Siteloom/Siteloom.dat"));

    // An own file that cannot be written costs only that file.
    Site->SetPassword("");
    // The password is empty again, so the sites file can be written and only the own file stands
    // in the way.
    Site->SetWriteOwnFile(true);
    fs::create_directories(Folder + "toys");
    WriteFileText(Folder + "toys/Siteloom", "a file where the folder goes");
    EXPECT_EQ(ErrorMessage([&] { List.SaveToFile(File); }),
              "Unable to create the folder " + Folder + "toys/Siteloom/");
    // The games site was not in the earlier file, so finding it proves that the sites file was
    // replaced in spite of the error.
    EXPECT_NE(ReadFileText(File).find("<site name=\"games\""), std::string::npos);
    // The flag stays set after a failure, so a later save tries again.
    EXPECT_TRUE(Site->WriteOwnFile());
    // A site without a folder has no own file and no error.
    Site->SetFolder("");
    EXPECT_EQ(ErrorMessage([&] { List.SaveToFile(File); }), "(no error)");
}

TEST_F(SiteListFile, ADamagedSitesFileFallsBackToItsBackup) {
    const std::string Good = "<sites><category name=\"Good\" path=\"\\\\Sites\\\\\"></category>"
                             "<site name=\"a\" folder=\"/s/a/\" path=\"\\\\Sites\\\\Good\\\\\">"
                             "</site></sites>";
    const std::string Spare = "<sites><category name=\"Spare\" path=\"\\\\Sites\\\\\"></category>"
                              "</sites>";
    // Its category reads well before the site with the unknown action fails, so a half-read tree
    // would show up as Half in the dump.
    const std::string Damaged = "<sites><category name=\"Half\" path=\"\\\\Sites\\\\\"></category>"
                                "<site name=\"b\" webaction=\"TOdd\"></site></sites>";
    // Reads without an error but holds no node. That counts as a failure when there is a backup to
    // turn to.
    const std::string NoNodes = "<sites></sites>";
    const std::optional<std::string> None;
    // An absent text means the file does not exist. With neither file present nothing has failed,
    // as on a first start, while a missing sites file beside a backup counts as failed. The backup
    // fails only when it is there and cannot be read.
    const struct {
        std::optional<std::string> Sites;
        std::optional<std::string> Backup;
        TSitesFileSource Source;
        bool SitesFailed;
        bool BackupFailed;
        std::string Shape;
        std::string Log;
    } Cases[] = {
        {Good, Spare, TSitesFileSource::SitesFile, false, false, "C Sites\n  C Good\n    S a\n",
         ""},
        {Good, None, TSitesFileSource::SitesFile, false, false, "C Sites\n  C Good\n    S a\n", ""},
        {Damaged, Spare, TSitesFileSource::Backup, true, false, "C Sites\n  C Spare\n",
         "Read Site.dat: Unknown WebAction type: TOdd\r\n"
         "Sites file not read; its backup was read instead: " +
             Backup + "\r\n"},
        {NoNodes, Spare, TSitesFileSource::Backup, true, false, "C Sites\n  C Spare\n",
         "Sites file not read; its backup was read instead: " + Backup + "\r\n"},
        {None, Spare, TSitesFileSource::Backup, true, false, "C Sites\n  C Spare\n",
         "Sites file not read; its backup was read instead: " + Backup + "\r\n"},
        {Damaged, Damaged, TSitesFileSource::None, true, true, "",
         "Read Site.dat: Unknown WebAction type: TOdd\r\n"
         "Read Site.BAK: Unknown WebAction type: TOdd\r\n"},
        {Damaged, None, TSitesFileSource::None, true, false, "",
         "Read Site.dat: Unknown WebAction type: TOdd\r\n"},
        {None, None, TSitesFileSource::None, false, false, "", ""},
    };
    for (const auto& Case : Cases) {
        // Both files go first, since an earlier case may have left its own, and a good load also
        // writes the backup.
        fs::remove(File);
        fs::remove(Backup);
        if (Case.Sites)
            WriteFileText(File, *Case.Sites);
        if (Case.Backup)
            WriteFileText(Backup, *Case.Backup);
        // Emptied for each case, because the log is compared as a whole.
        WriteFileText(GetLog().FileName(), "");
        TSiteList List;
        const TSitesFileLoad Result = List.LoadWithBackup(File, Backup);
        const std::string Name = Case.Sites.value_or("-") + " / " + Case.Backup.value_or("-");
        EXPECT_EQ(Result.Source, Case.Source) << Name;
        EXPECT_EQ(Result.SitesFileFailed, Case.SitesFailed) << Name;
        // The error text is filled in exactly when the sites file failed, even where the log has
        // no reason to give, as for a missing file.
        EXPECT_EQ(Result.SitesFileFailed, !Result.Error.empty()) << Name;
        EXPECT_EQ(Result.BackupFailed, Case.BackupFailed) << Name;
        EXPECT_EQ(Shape(List.SiteTree()), Case.Shape) << Name;
        EXPECT_EQ(Log(), Case.Log) << Name;
        // Nothing of a damaged file is kept.
        for (int I = 0; I < List.Count(); ++I)
            EXPECT_NE(List.Sites(I)->Name(), "b") << Name;
        // A file that loaded becomes the backup.
        if (Result.Source == TSitesFileSource::SitesFile) {
            EXPECT_EQ(ReadFileText(Backup), *Case.Sites) << Name;
        } else if (Case.Backup) {
            // A backup that was read, or that failed to read, is left as it was, so a damaged
            // sites file does not replace it.
            EXPECT_EQ(ReadFileText(Backup), *Case.Backup) << Name;
        }
    }
}

} // namespace
