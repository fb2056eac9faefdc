#include "engine/MetaManager.h"
#include "engine/pool/TransferStatus.h"
#include "sites/SiteHistory.h"
#include "sites/SiteListTree.h"
#include "tests/ui/content/ContentFixture.h"
#include "ui/content/StoredFileOpening.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using testsupport::ContentFixture;
using testsupport::FixtureFiles;
using Names = std::vector<std::string>;

class PanelBack : public ::testing::Test, public ContentFixture {};

// The exact rows of the three grids for the fixture site, and the browser
// on its root page.
TEST_F(PanelBack, FillsTheGridsFromTheStoredList) {
    TSite* Site = MakeSite("one", FixtureFiles());
    // The tabs show at once; the grids fill once the list is in.
    Panel.ShowSite(Site, true, false, ntSiteTree);
    EXPECT_TRUE(Panel.FileListLoading());
    EXPECT_FALSE(Area.NewBrowseStatusBar->currentMessage().isEmpty());
    EXPECT_TRUE(Area.NewPages->isTabVisible(Area.NewPages->indexOf(Area.NewErrors)));
    Show(Site);
    EXPECT_TRUE(Area.NewBrowseStatusBar->currentMessage().isEmpty());
    EXPECT_EQ(Shown(*Area.NewFilesGrid),
              (Names{"big.mp4", "blank", "index.html", "new.png", "page2.html"}));
    EXPECT_EQ(Shown(*Area.NewFilesGrid, 3)[0], Site->Folder());
    EXPECT_EQ(Shown(*Area.WhatsNewGrid), (Names{"index.html", "new.png"}));
    EXPECT_EQ(Shown(*Area.ErrorsGrid), (Names{"http://one.test/missing.html"}));
    TUltimateGrid& Errors = *Area.ErrorsGrid;
    EXPECT_EQ(Errors.Cells(1, 0)->AsInteger(), 404);
    std::string DisplayName, Description;
    GetDownloadStateText(TDownloadState::Failed, 404, 0, DisplayName, Description);
    EXPECT_EQ(Errors.Cells(2, 0)->AsString(), Description);
    EXPECT_EQ(Errors.Rows(0)->SpanText.AsString(), "Failed");
    EXPECT_EQ(Errors.SpanTextIndent(), 40);

    EXPECT_EQ(Navigated.back(), Site->Folder() + "index.html");
    EXPECT_EQ(Panel.CurrentPage(), ppBrowser);
    EXPECT_EQ(Panel.CurrentSite, Site);
    for (QWidget* Hidden : {Area.NewSites, Area.NewInfo, Area.NewLinks, Area.NewSpecial}) {
        EXPECT_FALSE(Area.NewPages->isTabVisible(Area.NewPages->indexOf(Hidden)));
    }
}

// The status line under the pane shows no link of the site left.
TEST_F(PanelBack, AnotherSiteClearsTheStatusLine) {
    TSite* One = MakeSite("one", FixtureFiles());
    TSite* Two = MakeSite("two", FixtureFiles());
    Show(One);
    auto* Status = Area.NewBrowseStatusBar->findChild<QLabel*>(QStringLiteral("StatusPanel"));
    ASSERT_NE(Status, nullptr);
    Status->setText(QStringLiteral("http://one.test/page2.html"));
    Show(One);
    EXPECT_EQ(Status->text(), "http://one.test/page2.html");
    Show(Two);
    EXPECT_TRUE(Status->text().isEmpty());
}

// A grid with nothing to list shows no selected cell on its blank line.
TEST_F(PanelBack, AnEmptyGridShowsNoSelection) {
    TSite* Empty = MakeSite("empty", {});
    Show(Empty);
    for (TUltimateGrid* Grid : {Area.NewFilesGrid, Area.WhatsNewGrid, Area.ErrorsGrid}) {
        EXPECT_EQ(Grid->VisibleRowCount(), 0);
        EXPECT_EQ(Grid->GetDisplaySelection().Top, -1);
    }
    TSite* Full = MakeSite("full", FixtureFiles());
    Show(Full);
    EXPECT_EQ(Area.NewFilesGrid->GetDisplaySelection().Top, 0);
}

// Widths, order and sort of a grid come back with the next window.
TEST_F(PanelBack, GridLayoutsComeBack) {
    {
        TContentArea Earlier;
        TPanelBack EarlierPanel;
        EarlierPanel.BrowserFactory = Panel.BrowserFactory;
        HandToPanel(Earlier, EarlierPanel);
        Earlier.ErrorsGrid->SetColWidths(2, 150);
        Earlier.ErrorsGrid->SetSortCol(1);
        Earlier.ErrorsGrid->SetSortType(stDescending);
    }
    TContentArea Later;
    TPanelBack LaterPanel;
    LaterPanel.BrowserFactory = Panel.BrowserFactory;
    HandToPanel(Later, LaterPanel);
    EXPECT_EQ(Later.ErrorsGrid->ColWidths(2), 150);
    EXPECT_EQ(Later.ErrorsGrid->SortCol(), 1);
    EXPECT_EQ(Later.ErrorsGrid->SortType(), stDescending);
    EXPECT_EQ(Later.ErrorsGrid->ColTitle(2), "Reason");
    EXPECT_EQ(Later.NewFilesGrid->ColWidths(3), 217);
}

// A site whose root file is missing shows its files tab; an empty list
// leaves the grids empty.
TEST_F(PanelBack, SiteWithoutRootFileShowsItsFiles) {
    TSite* Site = MakeSite("empty", {});
    Show(Site);
    EXPECT_EQ(Panel.CurrentPage(), ppFiles);
    EXPECT_TRUE(Navigated.empty());
    EXPECT_EQ(Area.NewFilesGrid->DataRowCount(), 0);
    EXPECT_EQ(Area.ErrorsGrid->DataRowCount(), 0);
}

TEST_F(PanelBack, FiltersKeepTheRowsOfTheirTypes) {
    Show(MakeSite("one", FixtureFiles()));
    const std::vector<std::pair<int, Names>> Cases{
        {ftAll, {"big.mp4", "blank", "index.html", "new.png", "page2.html"}},
        {ftText, {"index.html", "page2.html"}},
        {ftGraphics, {"new.png"}},
        {ftMultimedia, {"big.mp4"}},
        {ftOther, {"blank"}},
        {ftTextAndGraphics, {"index.html", "new.png", "page2.html"}},
        {ftStartPages, {"index.html", "page2.html"}},
    };
    for (const auto& [Filter, Expected] : Cases) {
        Area.NewFilesFileTypes->setCurrentIndex(Filter);
        EXPECT_EQ(Shown(*Area.NewFilesGrid), Expected) << "filter " << Filter;
    }
    Area.WhatsNewFileTypes->setCurrentIndex(ftGraphics);
    EXPECT_EQ(Shown(*Area.WhatsNewGrid), Names{"new.png"});
}

// Return on a file grid opens the selected file like a double click; a
// file of the list outside the site folder is never opened.
TEST_F(PanelBack, OpeningAFileStaysInsideTheSiteFolder) {
    TSite* Site = MakeSite("one", FixtureFiles());
    Show(Site);
    Area.NewPages->setCurrentWidget(Area.NewFiles);
    Navigated.clear();
    Area.NewFilesGrid->SetStoredSelection({0, 1, 0, 1});
    QKeyEvent Return(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(Area.NewFilesGrid, &Return);
    EXPECT_EQ(Navigated, Names{Site->Folder() + "new.png"});
    EXPECT_EQ(Panel.CurrentPage(), ppBrowser);

    Area.NewPages->setCurrentWidget(Area.NewFiles);
    Navigated.clear();
    Area.NewFilesGrid->Cells(3, 1)->SetAsString(Site->Folder() + "../");
    Panel.OpenSelectedFile();
    EXPECT_TRUE(Navigated.empty());
}

// With the browser off a stored file goes to the user's opener; one the
// desktop would run opens its folder instead.
TEST(StoredFileTarget, NeverHandsOutAProgram) {
    const std::string Folder = testsupport::MakeTempFolder("opened") + "/site/";
    std::filesystem::create_directories(Folder + "sub");
    for (const char* Name : {"page.html", "sub/run.desktop", "sub/tool"}) {
        testsupport::WriteFileText(Folder + Name, "x");
    }
    std::filesystem::permissions(Folder + "sub/tool", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    struct Case {
        std::string Path;
        bool Inside;
        std::string Expected;
    };
    const std::vector<Case> Cases{
        {Folder + "page.html", false, Folder + "page.html"},
        {Folder + "sub/run.desktop", false, Folder + "sub/"},
        {Folder + "sub/tool", false, Folder + "sub/"},
        {Folder + "sub/tool", true, Folder + "sub/tool"},
        {Folder + "../other/page.html", false, ""},
        {"/etc/passwd", true, ""},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(StoredFileTarget(C.Path, Folder, C.Inside), C.Expected) << C.Path;
    }
}

// Next and Previous site over every navigation type.
class PanelWalk : public PanelBack {
protected:
    PanelWalk() {
        Root = Sites.FindOrCreateCategoryPath("\\Sites\\", true);
        for (const char* Name : {"a", "b", "c"}) {
            TSite* Site = MakeSite(Name, {{"index.html", "text/html", TDownloadState::Success, true,
                                           false, TFileFlag::RootFile}});
            Sites.AddSiteNode(Sites.SiteTree(), Root, Site);
            Listed.push_back(Site);
        }
        Multi = MakeSite("multi", FixtureFiles(), TSiteType::MultiPages);
        Sites.AddSiteNode(Sites.SiteTree(), Root, Multi);
        Panel.OnGetSelectedNode = [this](TPanelBack*, TSiteTreeNode*& Node) { Node = Selected; };
        Panel.OnSelectNode = [this](TPanelBack*, TSiteTreeNode* Node) { Selected = Node; };
    }

    TSiteTreeNode* NodeOf(TSite* Site) { return TSiteList::FindSiteNode(Sites.SiteTree(), Site); }
    void Step(bool Previous) {
        Panel.NextSite(Previous);
        testsupport::RunEventLoopUntil([&] { return !Panel.FileListLoading(); });
    }

    TSiteTreeNode* Root;
    std::vector<TSite*> Listed;
    TSite* Multi;
    TSiteTreeNode* Selected = nullptr;
};

TEST_F(PanelWalk, SiteTreeAndMultiPagesRootPages) {
    Selected = NodeOf(Listed[2]);
    Show(Listed[2]);
    EXPECT_TRUE(Panel.HaveNextSite());
    EXPECT_TRUE(Area.acNextSite->isEnabled());
    // Into the MultiPages site: its first root page, then its second.
    Navigated.clear();
    Step(false);
    EXPECT_EQ(Panel.CurrentSite, Multi);
    EXPECT_EQ(Selected, NodeOf(Multi));
    EXPECT_EQ(Navigated, Names{Multi->Folder() + "index.html"});
    EXPECT_TRUE(Area.acNextSite->isEnabled());
    Step(false);
    EXPECT_EQ(Navigated.back(), Multi->Folder() + "page2.html");
    EXPECT_EQ(Panel.RootIndex, 6);
    EXPECT_FALSE(Panel.HaveNextSite());
    EXPECT_FALSE(Area.acNextSite->isEnabled());
    // Back through its first root page to c.
    Step(true);
    EXPECT_EQ(Navigated.back(), Multi->Folder() + "index.html");
    Step(true);
    EXPECT_EQ(Panel.CurrentSite, Listed[2]);
    EXPECT_EQ(Selected, NodeOf(Listed[2]));
    // Entered backwards, a MultiPages site opens at its last root page.
    Navigated.clear();
    Panel.ShowNode(NodeOf(Multi), true, true, ntSiteTree);
    testsupport::RunEventLoopUntil([&] { return !Panel.FileListLoading(); });
    EXPECT_EQ(Navigated, Names{Multi->Folder() + "page2.html"});
}

TEST_F(PanelWalk, HistorySitesListAndNone) {
    TSiteHistory History(DataFolder + "history.dat", 10, Sites);
    for (TSite* Site : Listed) {
        History.Add(*Site, nullptr, 46000.0);
    }
    Panel.SetSiteHistory(&History);
    // History: newest first, so c, b, a.
    Show(Listed[1], false, ntSiteHistory);
    EXPECT_TRUE(Panel.HaveNextSite());
    EXPECT_TRUE(Panel.HavePrevSite());
    Step(false);
    EXPECT_EQ(Panel.CurrentSite, Listed[0]);
    EXPECT_FALSE(Panel.HaveNextSite());
    Step(true);
    Step(true);
    EXPECT_EQ(Panel.CurrentSite, Listed[2]);
    EXPECT_FALSE(Panel.HavePrevSite());

    // The sites list walks in the order it was filled, whatever the sort.
    Panel.ShowNode(Root, true, false, ntSitesList);
    EXPECT_EQ(Panel.CurrentPage(), ppSites);
    EXPECT_EQ(Panel.NavigationType, ntSitesList);
    Area.NewSitesGrid->SetSortType(stDescending);
    Area.NewSitesGrid->SetStoredSelection({0, 0, 0, 0});
    ASSERT_EQ(Panel.SelectedListSite(), Listed[0]);
    ASSERT_EQ(Area.NewSitesGrid->GetDisplaySelection().Top, 3);
    EXPECT_FALSE(Panel.HavePrevSite());
    Panel.NextSite(false);
    EXPECT_EQ(Panel.CurrentSite, Listed[1]);
    EXPECT_EQ(Panel.NavigationType, ntSitesList);

    Panel.NavigationType = ntNone;
    EXPECT_FALSE(Panel.HaveNextSite());
    EXPECT_FALSE(Panel.HavePrevSite());
    Panel.NavigationType = 7;
    EXPECT_THROW(
        {
            try {
                Panel.HaveNextSite();
            } catch (const std::exception& Error) {
                EXPECT_STREQ(Error.what(), "Unknown NavigationType in HaveNextSite");
                throw;
            }
        },
        std::exception);
    EXPECT_THROW(Panel.HavePrevSite(), std::exception);
}

// List Next and Previous walk the file grid last left for the browser;
// with the browser alone stepping back they never do.
TEST_F(PanelBack, ListNextFollowsTheLastFileGrid) {
    TSite* Site = MakeSite("one", FixtureFiles());
    Show(Site);
    Area.NewPages->setCurrentWidget(Area.NewFiles);
    Panel.UpdateActions();
    EXPECT_FALSE(Area.acListNext->isEnabled());
    Area.NewFilesGrid->SetDisplaySelection({0, 0, 0, 0});
    // The user opens the first row by its hot link.
    emit Area.NewFilesGrid->OnHotLink(Area.NewFilesGrid, 0, Area.NewFilesGrid->Store().IndexMap(0));
    EXPECT_EQ(Panel.LastFileGrid, ppFiles);
    EXPECT_EQ(Panel.CurrentPage(), ppBrowser);
    EXPECT_TRUE(Area.acListNext->isEnabled());
    EXPECT_FALSE(Area.acListPrev->isEnabled());
    EXPECT_TRUE(Area.acBack->isEnabled() == false && Area.acStop->isEnabled());
    Navigated.clear();
    Area.acListNext->trigger();
    EXPECT_EQ(Navigated, Names{Site->Folder() + "blank"});
    EXPECT_TRUE(Area.acListPrev->isEnabled());

    Panel.SetNavigateBrowserOnly(true);
    Panel.LastFileGrid = ppNone;
    Area.NewPages->setCurrentWidget(Area.NewWhatsNew);
    emit Area.WhatsNewGrid->OnHotLink(Area.WhatsNewGrid, 0, 0);
    EXPECT_EQ(Panel.LastFileGrid, ppNone);
    EXPECT_FALSE(Area.acListNext->isEnabled());
}

// A removed site leaves no row behind in the sites grid: a double click
// or Next site afterwards reaches nothing that was freed.
TEST_F(PanelWalk, RemovedSiteLeavesTheSitesGrid) {
    Panel.ShowNode(Root, true, false, ntSitesList);
    ASSERT_EQ(Area.NewSitesGrid->DataRowCount(), 4);
    Area.NewSitesGrid->SetStoredSelection({0, 0, 0, 0});
    Panel.SiteRemoved(Listed[1]);
    Sites.DeleteSite(Sites.IndexOf(Listed[1]));
    EXPECT_EQ(Shown(*Area.NewSitesGrid), (Names{"a", "c", "multi"}));
    EXPECT_EQ(Panel.ListedNode, nullptr);
    Panel.NextSite(false);
    EXPECT_EQ(Panel.CurrentSite, Listed[2]);
}

// The page commands the panel answers, with their errors.
TEST_F(PanelBack, ViewSiteCommands) {
    TSite* Site = MakeSite("one", FixtureFiles());
    const std::string Id = std::to_string(Site->RefNo());
    std::vector<TSite*> Viewed;
    Panel.OnViewSite = [&](TPanelBack*, TSite* S) { Viewed.push_back(S); };
    std::vector<std::string> Shown;
    CommandManager().OnShowMessage = [&](const std::string& Text) { Shown.push_back(Text); };
    struct Case {
        std::string Address;
        std::string Error; // empty: runs
        int Page = ppBrowser;
        int Navigation = ntSiteTree;
    };
    const std::vector<Case> Cases{
        {"app://viewsite?siteid=" + Id + "&tab=errors&filetypes=Text", "", ppErrors},
        {"app://viewsite?siteid=" + Id + "&navtype=sitehistory&tab=Files", "", ppFiles,
         ntSiteHistory},
        {"app://viewsite?siteid=" + Id + "&navtype=SiteHistory", "", ppBrowser, ntSiteTree},
        {"app://viewsite?tab=files", "SiteID must be specified in call to ViewSite"},
        {"app://viewsite?siteid=" + Id + "&foo=1", "Unknown parameter: 'foo'"},
        {"app://viewsite?siteid=" + Id + "&tab=links", "Unknown panel page: 'links'"},
        {"app://viewsite?siteid=" + Id + "&filetypes=other", "Unknown file type: 'other'"},
        {"app://viewsite?siteid=99", "Unknown SiteID: '99'"},
        {"app://showwelcomepage?id=7", "ShowWelcomePage command must specify a Page parameter."},
    };
    for (const Case& C : Cases) {
        Shown.clear();
        Viewed.clear();
        CommandManager().ExecuteCommand(C.Address);
        testsupport::RunEventLoopUntil([&] { return !Panel.FileListLoading(); });
        if (!C.Error.empty()) {
            ASSERT_EQ(Shown.size(), 1u) << C.Address;
            EXPECT_TRUE(Shown[0].ends_with(": " + C.Error)) << Shown[0];
            continue;
        }
        EXPECT_TRUE(Shown.empty()) << C.Address;
        EXPECT_EQ(Viewed, std::vector<TSite*>{Site});
        EXPECT_EQ(Panel.CurrentPage(), C.Page) << C.Address;
        EXPECT_EQ(Panel.NavigationType, C.Navigation) << C.Address;
    }
    // The first case filtered both file grids to text.
    CommandManager().ExecuteCommand("app://viewsite?siteid=" + Id + "&tab=whatsnew&filetypes=Text");
    testsupport::RunEventLoopUntil([&] { return !Panel.FileListLoading(); });
    EXPECT_EQ(Area.WhatsNewFileTypes->currentIndex(), ftText);
    EXPECT_EQ(ContentFixture::Shown(*Area.WhatsNewGrid), Names{"index.html"});
    CommandManager().OnShowMessage = nullptr;
}

// A running site shows the status page; its end shows its content.
TEST_F(PanelBack, RunningSiteShowsTheStatusPage) {
    TSite* Site = MakeSite("one", FixtureFiles());
    Site->SetRunning(true);
    Panel.ShowSite(Site, true, false, ntSiteTree);
    EXPECT_EQ(Panel.CurrentPage(), ppSpecial);
    EXPECT_EQ(Area.NewPages->tabText(Area.NewPages->indexOf(Area.NewSpecial)), "Active");
    EXPECT_EQ(Navigated, Names{ProgramFolder + "html/active.html"});
    EXPECT_TRUE(std::filesystem::is_regular_file(ProgramFolder + "html/active.html"));
    Site->SetRunning(false);
    Panel.SiteDone(Site, true);
    testsupport::RunEventLoopUntil([&] { return !Panel.FileListLoading(); });
    EXPECT_EQ(Panel.CurrentPage(), ppBrowser);
    EXPECT_EQ(Panel.CurrentSite, Site);
}

} // namespace

namespace {

// The command hook runs a command only for the program's own page asking
// in its main frame; every other command address is cancelled unrun.
TEST_F(PanelBack, CommandHookRunsOnlyWhatTheOwnPageAsks) {
    const std::string Own = DataFolder + "html/welcome.html";
    CommandManager().AddOwnPage(Own);
    std::vector<std::string> Ran;
    struct TRecorder {
        std::vector<std::string>* Ran;
        void Request(TCommandManager&, TCommand& Command, bool& Handled, std::string&) {
            Ran->push_back(Command.Name());
            Handled = true;
        }
    } Recorder{&Ran};
    CommandManager().AddHandler(TCommandRequestEvent::Of<&TRecorder::Request>(&Recorder));
    struct Case {
        std::string URL;
        std::string PageURL;
        bool Runs;
        bool Cancel;
    };
    const std::vector<Case> Cases{
        {"app://probe", "file://" + Own, true, true},
        {"APP://probe", "file://" + Own, true, true},
        {"app://probe", "http://127.0.0.1:8080/page.html", false, true},
        {"app://probe", "file:///home/user/Sites/copy/index.html", false, true},
        {"app://probe", "", false, true},
        {"file://" + Own, "", false, false},
    };
    for (const Case& C : Cases) {
        Ran.clear();
        TBeforeNavigate2Args Args;
        Args.URL = C.URL;
        Args.PageURL = C.PageURL;
        Panel.CommandHook(Args);
        EXPECT_EQ(Ran.size(), C.Runs ? 1u : 0u) << C.URL << " from " << C.PageURL;
        EXPECT_EQ(Args.Cancel, C.Cancel) << C.URL << " from " << C.PageURL;
    }
    // The panel's own navigation to a page it built is never a command.
    Panel.OwnNavigationPending = true;
    TBeforeNavigate2Args Args;
    Args.URL = "app://probe";
    Args.PageURL = "file://" + Own;
    Panel.CommandHook(Args);
    EXPECT_TRUE(Ran.empty());
    EXPECT_FALSE(Panel.OwnNavigationPending);
    // An address that cannot be read is reported.
    Args.URL = "app://probe?x";
    Panel.CommandHook(Args);
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0], "Error executing application command 'Attribute must have a value'");
    CommandManager().RemoveHandler(TCommandRequestEvent::Of<&TRecorder::Request>(&Recorder));
    CommandManager().RemoveOwnPage(Own);
}

// Building command pages: the name gets ".mhtml", the attributes of the
// request become the page's, and the stored ones change only with the
// name, so Refresh after a second request of the same page rebuilds it with
// the first request's attributes.
TEST_F(PanelBack, CommandPagesKeepTheirFirstAttributes) {
    const std::string Templates = testsupport::MakeTempFolder("pages") + "/";
    testsupport::WriteFileText(Templates + "feedlist.mhtml", "<p>id <?insertvar name=id></p>");
    TMetaManager Meta;
    Meta.SetTemplateDir(Templates);
    Panel.SetMetaManager(&Meta);
    Panel.ShowWelcome();
    CommandManager().ExecuteCommand("app://showwelcomepage?page=feedlist&id=7");
    EXPECT_EQ(Panel.PageName, "feedlist");
    EXPECT_EQ(Panel.CurrentPage(), ppWelcome);
    EXPECT_EQ(Navigated.back(), Meta.OutputFile());
    EXPECT_EQ(testsupport::ReadFileText(Meta.OutputFile()), "<p>id 7</p>");
    ASSERT_EQ(Panel.PageAttributes.Count(), 2);
    EXPECT_EQ(Panel.PageAttributes.Attrs(0)->Name(), "page");

    CommandManager().ExecuteCommand("app://showwelcomepage?page=feedlist&id=8");
    EXPECT_EQ(testsupport::ReadFileText(Meta.OutputFile()), "<p>id 8</p>");
    Area.acRefresh->trigger();
    EXPECT_EQ(testsupport::ReadFileText(Meta.OutputFile()), "<p>id 7</p>");
    EXPECT_TRUE(Area.acHome->isEnabled());
    EXPECT_FALSE(Area.acStop->isEnabled());
}

} // namespace

namespace {

// The window may free its content area before the panel.
TEST(PanelBackLifetime, AreaMayGoFirst) {
    std::vector<std::string> Navigated;
    auto Area = std::make_unique<TContentArea>();
    TPanelBack Panel;
    Panel.BrowserFactory = [&](QWidget* Parent) {
        return std::make_unique<testsupport::TRecordingControl>(Parent, Navigated);
    };
    HandToPanel(*Area, Panel);
    Panel.Realign();
    ASSERT_NE(Panel.MainBrowser(), nullptr);
    Area.reset();
    EXPECT_EQ(Panel.MainBrowser(), nullptr);
    EXPECT_EQ(Panel.StatusBrowser(), nullptr);
}

} // namespace
