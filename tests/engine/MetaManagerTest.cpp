#include "engine/MetaManager.h"
#include "engine/GrabberCommands.h"
#include "engine/InAppRSS.h"
#include "engine/MainSupport.h"

#include "foundation/DateTime.h"
#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "tests/engine/SiteFixture.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include "sites/SiteHistory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class MetaManager : public ::testing::Test {
protected:
    MetaManager() {
        Meta.SetTemplateDir(Templates);
        Meta.SetOutputFile(Output);
        Manager.OnShowMessage = [this](const std::string& Text) { Shown.push_back(Text); };
    }

    // Builds a template of the given text and gives the page.
    std::string Build(const std::string& Text, const TTag* Request = nullptr) {
        testsupport::WriteFileText(Templates + "page.mhtml", Text);
        Meta.BuildPage("page", Request);
        return testsupport::ReadFileText(Output);
    }

    const std::string Templates = testsupport::MakeTempFolder("html");
    const std::string Output = testsupport::MakeTempFolder("data") + "html/welcome.html";
    TCommandManager Manager;
    TMetaManager Meta{Manager};
    testsupport::TTestSites Sites;
    std::vector<std::string> Shown;
};

TEST_F(MetaManager, BuildsNamedTemplatesIntoTheOutputFile) {
    testsupport::WriteFileText(Templates + "welcome.mhtml", "first");
    Meta.BuildPage("welcome", nullptr);
    EXPECT_EQ(Meta.LastPage(), Templates + "welcome.mhtml");
    EXPECT_EQ(testsupport::ReadFileText(Output), "first");
    // An empty name builds the last page again.
    testsupport::WriteFileText(Templates + "welcome.mhtml", "second");
    Meta.BuildPage("", nullptr);
    EXPECT_EQ(testsupport::ReadFileText(Output), "second");

    std::filesystem::create_directories(Templates + "sub");
    testsupport::WriteFileText(Templates + "sub/x.htm", "sub page");
    Meta.BuildPage("sub/x.htm", nullptr);
    EXPECT_EQ(Meta.LastPage(), Templates + "sub/x.htm");
    Meta.BuildPage(Templates + "welcome", nullptr);
    EXPECT_EQ(testsupport::ReadFileText(Output), "second");
    // No backup or scratch file is left beside the page.
    EXPECT_EQ(std::distance(
                  std::filesystem::directory_iterator(std::filesystem::path(Output).parent_path()),
                  std::filesystem::directory_iterator()),
              1);
}

TEST_F(MetaManager, PageNamesStayInTheTemplateFolder) {
    testsupport::WriteFileText(Templates + "welcome.mhtml", "start");
    Meta.BuildPage("welcome", nullptr);
    const std::string outside = testsupport::CurrentHome() + "secret.mhtml";
    testsupport::WriteFileText(outside, "secret");
    const struct {
        std::string Name;
        std::string Error;
    } cases[] = {
        {"../secret", "Error processing file: ../secret \"The page is not in the template "
                      "folder\"."},
        {outside,
         "Error processing file: " + outside + " \"The page is not in the template folder\"."},
        {"sub/../../secret.mhtml", "Error processing file: sub/../../secret.mhtml \"The page "
                                   "is not in the template folder\"."},
        {"missing", "Error processing file: " + Templates +
                        "missing.mhtml \"File not found: " + Templates + "missing.mhtml\"."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testsupport::ErrorMessage([&] { Meta.BuildPage(c.Name, nullptr); }), c.Error);
    }
    // The last good page and its output stay.
    EXPECT_EQ(Meta.LastPage(), Templates + "welcome.mhtml");
    EXPECT_EQ(testsupport::ReadFileText(Output), "start");
}

TEST_F(MetaManager, AFailingTemplateLeavesThePageAsItWas) {
    EXPECT_EQ(Build("good"), "good");
    EXPECT_EQ(testsupport::ErrorMessage([&] { Build("half<?ifquery command=x>"); }),
              "Error processing file: " + Templates + "page.mhtml \"Unterminated If\".");
    EXPECT_EQ(testsupport::ReadFileText(Output), "good");
    TMetaManager fresh(Manager);
    EXPECT_EQ(testsupport::ErrorMessage([&] { fresh.BuildPage("", nullptr); }),
              "Error processing file:  \"No page was built before\".");
}

TEST_F(MetaManager, RequestAttributesArePageVariables) {
    TCommand request;
    request.ReadURL("app://showwelcomepage?page=feeddetails&id=5", true);
    EXPECT_EQ(Build("<?insertvar name=page>/<?insertvar name=id>", &request), "feeddetails/5");

    // Other questions go to the handlers, named by the question.
    struct TFeed {
        std::string Seen;
        void Handle(TCommandManager&, TCommand& Command, bool& Handled, std::string& Result) {
            if (Command.Name() == "feeditemtitle") {
                Seen = Command.Name() + " id=" + Command.FindAttr("id")->Value().AsString();
                Handled = true;
                Result = "Title";
            }
        }
    } feed;
    Manager.AddHandler(TCommandRequestEvent::Of<&TFeed::Handle>(&feed));
    request.ReadURL("app://showwelcomepage?page=feeditem&id=7", true);
    EXPECT_EQ(Build("<?insertquery command=FeedItemTitle id=%id%>", &request), "Title");
    EXPECT_EQ(feed.Seen, "feeditemtitle id=7");
    EXPECT_EQ(Build("[<?insertquery command=nobody>]"), "[]");
    EXPECT_EQ(Shown, (std::vector<std::string>{"No handler found for command 'nobody'"}));
    // A tag whose first attribute is not "command" is not asked.
    EXPECT_EQ(Build("[<?insertquery id=1 command=feeditemtitle>]"), "[]");
    Manager.RemoveHandler(TCommandRequestEvent::Of<&TFeed::Handle>(&feed));
}

TEST_F(MetaManager, OwnQuestions) {
    ShowDeals = true;
    EXPECT_EQ(Build("<?insertquery command=sitequerystring>|<?insertquery command=adverts>|"
                    "<?insertquery command=showdeals>"),
              "?v=" + ProgramVersion + "|F|T");
    ShowDeals = false;
    EXPECT_EQ(Build("<?insertquery command=ShowDeals>"), "F");
    EXPECT_TRUE(Shown.empty());
}

TEST_F(MetaManager, HistoryIsWalkedOnceWithItsFacts) {
    const std::string icon = testsupport::CurrentHome() + "icon.png";
    testsupport::WriteFileText(icon, "png");
    const TDateTime today = static_cast<int>(Now());
    auto& first = Sites.Add(3, "Jazz <&> Blues");
    first.LastUpdate = today + 13.0 / 24 + 5.0 / 1440;
    first.LastAction = 1;
    first.NewPages = 4;
    first.ChangedPages = 2;
    first.IconFile = icon;
    auto& second = Sites.Add(8, "Recipes");
    second.LastUpdate = today - 1 + 9.0 / 24;
    second.LastAction = 4;
    second.IconFile = testsupport::CurrentHome() + "gone.png";
    Sites.Add(11, "Fresh").LastAction = 0;
    Sites.History = {3, 99, 8, 11};
    Meta.SetHistory(&Sites);

    const std::string row = "<?insertquery command=currenthistory attr=siteid>:"
                            "<?insertquery command=currenthistory attr=name>,"
                            "<?insertquery command=currenthistory attr=date>,"
                            "<?insertquery command=currenthistory attr=time>,"
                            "<?insertquery command=currenthistory attr=wasupdated>"
                            "<?insertquery command=currenthistory attr=wasresumed>"
                            "<?insertquery command=currenthistory attr=wasstripped>,"
                            "<?insertquery command=currenthistory attr=newpagecount>,"
                            "<?insertquery command=currenthistory attr=haveicon>"
                            "<?insertquery command=currenthistory>"
                            "<?insertquery command=currenthistory attr=unknown>\n";
    const std::string page = Build("<?insertquery command=havehistory>\n"
                                   "<?command command=firsthistory>"
                                   "<?whilequery command=morehistory>" +
                                   row + "<?command command=nexthistory><?endwhile>");
    EXPECT_EQ(page, "T\n"
                    "3:Jazz &lt;&amp;&gt; Blues,Today,1:05pm,TFF,6,T\n"
                    // The history holds a site that was deleted since.
                    ":,,,,,\n"
                    "8:Recipes,Yesterday,9:00am,FTF,0,F\n"
                    // Never downloaded: no date, rather than the zero date.
                    "11:Fresh,,,FFT,0,F\n");
    EXPECT_EQ(Build("<?command command=firsthistory><?insertquery command=currenthistory "
                    "attr=icon>"),
              icon);

    Sites.History.clear();
    EXPECT_EQ(Build("<?insertquery command=havehistory><?insertquery command=morehistory>"), "FF");
    Meta.SetHistory(nullptr);
    EXPECT_EQ(Build("<?insertquery command=havehistory><?insertquery command=currenthistory "
                    "attr=name>"),
              "F");
}

TEST_F(MetaManager, TheOutputIsAnOwnPage) {
    EXPECT_TRUE(Manager.IsOwnPage("file://" + Output));
    {
        TMetaManager other(Manager);
        other.SetOutputFile(Templates + "other.html");
        EXPECT_TRUE(Manager.IsOwnPage("file://" + Templates + "other.html"));
    }
    EXPECT_FALSE(Manager.IsOwnPage("file://" + Templates + "other.html"));
    EXPECT_TRUE(Manager.IsOwnPage("file://" + Output));
}

// The shipped start and history pages, built with a site list, a history, an
// active list and a grabbed address.
class ShippedPages : public MetaManager {
protected:
    ShippedPages() {
        const char* resources = std::getenv("TARNWICK_RESOURCES");
        Meta.SetTemplateDir(std::string(resources != nullptr ? resources : "resources") + "/html/");
    }

    std::string BuildPage(const std::string& Name) {
        Meta.BuildPage(Name, nullptr);
        const std::string page = testsupport::ReadFileText(Output);
        EXPECT_EQ(page.find("<?"), std::string::npos) << "a command was left in the page";
        EXPECT_EQ(page.find("Error opening file"), std::string::npos);
        EXPECT_EQ(page.find("###TEMPLATEDIR###"), std::string::npos);
        EXPECT_TRUE(Shown.empty()) << Shown.front();
        return page;
    }

    static bool Has(const std::string& Page, const std::string& Text) {
        return Page.find(Text) != std::string::npos;
    }

    // The news feed answers the start page's question about news.
    TInAppRSS News{[] {
                       TNewsFeedSettings Settings;
                       Settings.Folder = testsupport::MakeTempFolder("news");
                       return Settings;
                   }(),
                   Manager};
};

TEST_F(ShippedPages, StartPageWithPausedSitesGrabbedAddressAndHistory) {
    Sites.Add(2, "Paused <one>");
    Sites.Add(5, "Still running").Running = true;
    auto& news = Sites.Add(7, "News & Views");
    news.LastUpdate = static_cast<int>(Now()) + 0.5;
    news.LastAction = 1;
    news.NewPages = 3;
    auto& recipes = Sites.Add(9, "Recipes");
    recipes.LastUpdate = static_cast<int>(Now()) - 1;
    recipes.LastAction = 2;
    Sites.History = {7, 9};
    Meta.SetHistory(&Sites);
    TActiveList active(Sites, Manager, testsupport::CurrentHome() + "active.dat");
    active.AddRefNo(2);
    active.AddRefNo(5);
    struct TOneBrowser : TBrowserAddressSource {
        bool Available() const override { return true; }
        std::vector<TTopLevelWindow> TopLevelWindows() override {
            return {{"Shop - Mozilla Firefox", "MozillaWindowClass"}};
        }
        std::optional<std::string> Request(std::string_view, std::string_view, std::string_view,
                                           int) override {
            return "\"http://shop.example/?a=1&b=\\\"x\\\"\",\"Shop\",\"\"";
        }
    };
    TGrabberManager grabber(Manager, [] { return std::make_unique<TOneBrowser>(); });

    const std::string page = BuildPage("welcome");
    EXPECT_TRUE(Has(page, "<h2>Paused Sites</h2>"));
    EXPECT_TRUE(Has(page, "<td>Paused &lt;one&gt;</td><td class=\"action\"><a "
                          "href=\"app://resumepaused?id=2\">Resume</a></td>"));
    EXPECT_FALSE(Has(page, "Still running"));
    EXPECT_TRUE(Has(page, "Paused sites (1)"));
    EXPECT_TRUE(Has(page, "href=\"app://editpausedsites\""));
    EXPECT_TRUE(Has(page, "<form action=\"app://addsite\" method=\"get\">"));
    EXPECT_TRUE(Has(page, "name=\"url\" size=\"50\" value=\"http://shop.example/?a=1&amp;b=\\\">"));
    EXPECT_TRUE(Has(page, "<b>News &amp; Views</b> was updated."));
    EXPECT_TRUE(Has(page, "<b>Recipes</b> was resumed."));
    EXPECT_TRUE(Has(page, "Today<br>12:00pm"));
    EXPECT_TRUE(Has(page, "Yesterday<br>12:00am"));
    EXPECT_TRUE(Has(page, "3 new or changed pages"));
    EXPECT_TRUE(Has(page, "<input type=\"hidden\" name=\"siteid\" value=\"7\">"));
    EXPECT_TRUE(Has(page, "<input type=\"hidden\" name=\"siteid\" value=\"9\">"));
    EXPECT_TRUE(Has(page, "href=\"" + Meta.TemplateDir() + "styles.css\""));
    EXPECT_LT(page.find("News &amp; Views"), page.find("Recipes"));
}

TEST_F(ShippedPages, StartPageOfAFreshInstallation) {
    TActiveList active(Sites, Manager, testsupport::CurrentHome() + "active.dat");
    TGrabberManager grabber(Manager, DesktopBrowserAddressSource);
    Meta.SetHistory(&Sites);
    const std::string page = BuildPage("welcome");
    EXPECT_FALSE(Has(page, "Paused Sites"));
    EXPECT_FALSE(Has(page, "Paused sites ("));
    EXPECT_TRUE(Has(page, "name=\"url\" size=\"50\">"));
    EXPECT_TRUE(Has(page, "The sites you download will be listed here"));
}

TEST_F(ShippedPages, HistoryPageListsTheRecentDownloads) {
    TActiveList active(Sites, Manager, testsupport::CurrentHome() + "active.dat");
    Sites.Add(4, "Old site").LastAction = 0;
    Sites.History = {4};
    Meta.SetHistory(&Sites);
    const std::string page = BuildPage("history");
    EXPECT_TRUE(Has(page, "<title>Recent Downloads - Tarnwick</title>"));
    EXPECT_TRUE(Has(page, "<b>Old site</b> was downloaded."));
    EXPECT_TRUE(Has(page, "<option value=\"viewsite\">Browse</option>"));
    EXPECT_FALSE(Has(page, "Add a New Site"));
}

// Each line says what its own run did, at the time that run ended (not the
// time of the site's last finished download).
TEST_F(ShippedPages, HistoryLinesSayWhatTheirRunDidAndWhen) {
    TActiveList active(Sites, Manager, testsupport::CurrentHome() + "active.dat");
    struct TCase {
        TRunOutcome Outcome;
        std::uint8_t LastAction;
        const char* Text;
    };
    const TCase Cases[] = {
        {TRunOutcome::Completed, 0, "was downloaded."},
        {TRunOutcome::Completed, 1, "was updated."},
        {TRunOutcome::CompletedWithErrors, 1,
         "was updated, with errors: some files could not be fetched."},
        {TRunOutcome::Paused, 0, "was stopped by you before it was complete. Resume carries on."},
        {TRunOutcome::ServerStopped, 1,
         "paused itself: its server stopped answering. Resume carries on."},
        {TRunOutcome::Failed, 0,
         "failed before it was complete (the status window lists the errors)."},
        {TRunOutcome::Interrupted, 1,
         "was stopped when the program was closed. Resume carries on."},
    };
    const TDateTime Today = static_cast<int>(Now());
    int RefNo = 20;
    for (const TCase& Case : Cases) {
        auto& Site = Sites.Add(RefNo, "Site " + std::to_string(RefNo));
        Site.LastAction = Case.LastAction;
        Site.Outcome = static_cast<std::uint8_t>(Case.Outcome);
        // The last finished download was two days ago; this run ended today.
        Site.LastUpdate = Today - 2 + 0.25;
        Site.RunEnded = Today + 0.75;
        Sites.History.push_back(RefNo++);
    }
    Meta.SetHistory(&Sites);
    const std::string page = BuildPage("history");
    RefNo = 20;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_TRUE(Has(page, "<b>Site " + std::to_string(RefNo++) + "</b> " + Case.Text));
    }
    EXPECT_TRUE(Has(page, "Today<br>6:00pm"));
    EXPECT_FALSE(Has(page, "6:00am"));
}

} // namespace
