/*
 * Runs the page builder and the active list against a real site list and history, reached through
 * the two adapters, and checks the facts those adapters hand out. The fixture ties its parts
 * together by one shared command manager; a test adds sites, fills the history, then builds a page
 * and searches its text. The sites must be in their final state before a page is built, since the
 * checks read the file that build wrote.
 */
#include "engine/SiteAdapters.h"

#include "engine/GrabberCommands.h"
#include "engine/InAppRSS.h"
#include "engine/MainSupport.h"
#include "engine/MetaManager.h"
#include "foundation/DateTime.h"
#include "foundation/Logging.h"
#include "sites/SiteHistory.h"
#include "sites/SiteList.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A real site list and history behind the pages and the active list.
class SiteAdapters : public ::testing::Test {
protected:
    SiteAdapters() {
        GetLog().SetFileName(testsupport::CurrentHome() + "Log.log");
        // Without the variable the templates are looked up relative to the working directory.
        const char* Resources = std::getenv("TARNWICK_RESOURCES");
        Meta.SetTemplateDir(std::string(Resources != nullptr ? Resources : "resources") + "/html/");
        Meta.SetOutputFile(testsupport::MakeTempFolder("data") + "html/welcome.html");
        Meta.SetHistory(&Recent);
        // Messages are collected here so that Build can fail on them.
        Manager.OnShowMessage = [this](const std::string& Text) { Shown.push_back(Text); };
        List.AddDefaultCategories();
    }
    // The log outlives the fixture, so it must let go of the file in this test's home.
    ~SiteAdapters() override { GetLog().SetFileName(""); }

    TSite* AddSite(const std::string& Name, TSiteAction LastAction, TDateTime LastUpdate) {
        TSite* Site = List.AddSite();
        Site->SetName(Name);
        Site->SetFolder(testsupport::CurrentHome() + Name);
        Site->SetLastAction(LastAction);
        Site->SetLastUpdate(LastUpdate);
        List.AddSiteByPath("\\Sites\\Kids\\", Site);
        return Site;
    }

    std::string Build(const std::string& Name) {
        Meta.BuildPage(Name, nullptr);
        // Shown.front() is evaluated only when the check fails, so an empty list is never read.
        EXPECT_TRUE(Shown.empty()) << Shown.front();
        return testsupport::ReadFileText(Meta.OutputFile());
    }

    static bool Has(const std::string& Page, const std::string& Text) {
        return Page.find(Text) != std::string::npos;
    }

    // The order of these members matters: the later ones are constructed with references to the
    // earlier ones and are destroyed before them.
    TSiteList List;
    TSiteHistory History{testsupport::CurrentHome() + "history.dat", 50, List};
    TSiteListAdapter Sites{List};
    TSiteHistoryAdapter Recent{History};
    TCommandManager Manager;
    TMetaManager Meta{Manager};
    // The news feed answers the start page's question about news.
    TInAppRSS News{[] {
                       // The settings are built in place because News needs them, folder included,
                       // when it is constructed.
                       TNewsFeedSettings Settings;
                       Settings.Folder = testsupport::MakeTempFolder("news");
                       return Settings;
                   }(),
                   Manager};
    TGrabberManager Grabber{Manager};
    std::vector<std::string> Shown;
};

TEST_F(SiteAdapters, TheStartAndHistoryPagesShowTheRealSites) {
    // The cast drops the time of day, so Today + 0.5 is noon and shows as "12:00pm" below.
    const TDateTime Today = static_cast<int>(Now());
    TSite* Jazz = AddSite("Jazz & Blues", TSiteAction::Update, Today + 0.5);
    Jazz->SetNewPages(2);
    Jazz->SetChangedPages(1);
    TSite* Recipes = AddSite("Recipes", TSiteAction::ContinueStrip, Today - 1);
    TSite* Paused = AddSite("Paused <one>", TSiteAction::Strip, Today - 3);
    TSite* Gone = AddSite("Gone", TSiteAction::Strip, Today - 2);
    History.Add(*Gone, nullptr, Today - 2);
    History.Add(*Recipes, nullptr, Today - 1);
    History.Add(*Jazz, nullptr, Today + 0.5);
    // The history entry was added first and now refers to a site no longer in the list; the page
    // must leave it out. Gone must not be used after this.
    List.DeleteSite(List.IndexOf(Gone));

    // The page builder knows only Manager, so the list has to be attached to it before the page is
    // built.
    TActiveList Active(Sites, Manager, testsupport::CurrentHome() + "active.dat");
    Active.AddSite(*Paused);
    Active.AddSite(*Jazz);
    // Both sites are in the active list, but a running one must not be offered for resuming.
    Jazz->SetRunning(true);

    const std::string Page = Build("welcome");
    EXPECT_TRUE(Has(Page, "<td>Paused &lt;one&gt;</td><td class=\"action\"><a href=\"app://"
                          "resumepaused?id=" +
                              std::to_string(Paused->RefNo()) + "\">Resume</a></td>"));
    // The cell markup matters here: the name itself does appear on the page, in bold, as a history
    // entry.
    EXPECT_FALSE(Has(Page, "<td>Jazz &amp; Blues</td>"));
    EXPECT_TRUE(Has(Page, "<b>Jazz &amp; Blues</b> was updated."));
    EXPECT_TRUE(Has(Page, "<b>Recipes</b> was resumed."));
    EXPECT_TRUE(Has(Page, "Today<br>12:00pm"));
    // The sum for Jazz: 2 new and 1 changed.
    EXPECT_TRUE(Has(Page, "3 new or changed pages"));
    // The newest entry comes first, although it was added to the history last.
    EXPECT_LT(Page.find("Jazz &amp; Blues</b>"), Page.find("Recipes</b>"));
    EXPECT_TRUE(Has(Page, "<input type=\"hidden\" name=\"siteid\" value=\"" +
                              std::to_string(Recipes->RefNo()) + "\">"));
    EXPECT_FALSE(Has(Page, "Gone"));

    EXPECT_TRUE(Has(Build("history"), "<b>Recipes</b> was resumed."));

    EXPECT_TRUE(Active.RemoveSite(*Paused));
    // A second removal finds nothing and says so.
    EXPECT_FALSE(Active.RemoveSite(*Paused));
    // The file already holds the remaining site without a separate save: one RefNo, ended by CR
    // LF.
    EXPECT_EQ(testsupport::ReadFileText(Active.FileName()), std::to_string(Jazz->RefNo()) + "\r\n");
}

TEST_F(SiteAdapters, FactsOfASite) {
    TSite* Site = AddSite("News", TSiteAction::ContinueUpdate, 39194.5);
    Site->SetIconFile("/icons/news.png");
    Site->SetNewPages(4);
    Site->SetChangedPages(5);
    const std::optional<TSiteFacts> Facts = Sites.FindByRefNo(Site->RefNo());
    ASSERT_TRUE(Facts);
    EXPECT_EQ(Facts->RefNo, Site->RefNo());
    EXPECT_EQ(Facts->Name, "News");
    EXPECT_FALSE(Facts->Running);
    // Exact comparison works because a half has an exact binary form.
    EXPECT_EQ(Facts->LastUpdate, 39194.5);
    // The facts carry the action as a plain number, so renumbering ContinueUpdate would fail here.
    EXPECT_EQ(Facts->LastAction, 4);
    EXPECT_EQ(Facts->NewPages, 4);
    EXPECT_EQ(Facts->ChangedPages, 5);
    EXPECT_EQ(Facts->IconFile, "/icons/news.png");
    // The list holds a single site, so the next number belongs to none.
    EXPECT_FALSE(Sites.FindByRefNo(Site->RefNo() + 1));
    EXPECT_EQ(Recent.Count(), 0);
    // An index outside the history gives an empty result, whether past the end, as here, or
    // negative, as below.
    EXPECT_FALSE(Recent.GetSite(0));
    History.Add(*Site, nullptr, 1);
    EXPECT_EQ(Recent.GetSite(0)->Name, "News");
    EXPECT_FALSE(Recent.GetSite(-1));
}

} // namespace
