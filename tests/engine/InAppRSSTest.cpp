/*
 * Runs the news feed object against a local HTTP server and a temporary folder, and checks it
 * mostly the way a page would, with text commands sent through one command manager. Downloads go
 * from the served routes into rss.xml and rss2.xml, and the commands then answer from the parsed
 * items. Tests that need no download write those two files first and build the object afterwards.
 * List commands share a cursor, so feedfirst has to come before feednext or any question about the
 * current item.
 */
#include "engine/InAppRSS.h"

#include "engine/MetaManager.h"
#include "engine/pool/URLData.h"
#include "foundation/DateTime.h"
#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "sites/RSSData.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/FixedClock.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using testsupport::HttpTestResponse;
using testsupport::HttpTestServer;

namespace {

// All three texts go into the XML unescaped, so a caller has to pass markup inside a title already
// escaped, while Extra takes whole elements.
std::string Item(const std::string& Title, const std::string& Date, const std::string& Extra = "") {
    return "<item><title>" + Title + "</title><pubDate>" + Date + "</pubDate>" + Extra + "</item>";
}

std::string Feed(const std::string& Items) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>" + Items +
           "</channel></rss>";
}

// Of these three items two should be listed: the first names no product, "Tips" names tw, and zz
// is not among the products in Settings. "Tips" also has no guid, which the read marks have to
// cope with.
const std::string FirstFeed =
    Feed(Item("Version 3.31 is out", "Mon, 01 Jun 2026 10:00:00 GMT",
              "<guid>v331</guid><link>https://news.example/331</link>"
              "<description>Faster &lt;b&gt;updates&lt;/b&gt;</description>") +
         Item("Only for another product", "Tue, 02 Jun 2026 10:00:00 GMT",
              "<guid>other</guid><products>zz</products>") +
         Item("Tips", "Wed, 03 Jun 2026 10:00:00 GMT", "<products>tw</products>"));
const std::string SecondFeed =
    Feed(Item("Second feed news", "Thu, 04 Jun 2026 10:00:00 GMT", "<guid>second</guid>"));

class InAppRSS : public ::testing::Test {
protected:
    InAppRSS() {
        Server.Route("/rss", HttpTestResponse::Text(FirstFeed, "application/rss+xml"));
        Server.Route("/rss2", HttpTestResponse::Text(SecondFeed, "application/rss+xml"));
        // These two live outside the fixture, so each test sets them again and does not inherit
        // what an earlier one left.
        NewsFeedLastUpdate = 0;
        NewsFeedIntervalDays = 1;
    }

    TNewsFeedSettings Settings(const std::string& First = "/rss") const {
        TNewsFeedSettings Result;
        Result.FeedAddress = Server.Url(First);
        Result.SecondFeedAddress = Server.Url("/rss2");
        Result.Products = {"tw", "tx", "ty"};
        Result.Folder = Folder;
        return Result;
    }

    std::unique_ptr<TInAppRSS> Make(const std::string& First = "/rss") {
        return std::make_unique<TInAppRSS>(Settings(First), Manager);
    }

    // Result starts empty, so a command that writes no answer reads as "". The command may carry
    // its own query, as in "feedfirst?count=2".
    std::string Ask(const std::string& Command) {
        TCommand Tag;
        Tag.ReadURL("app://" + Command, true);
        std::string Result;
        Manager.Execute(Tag, Result);
        return Result;
    }

    // Refreshes and waits until both downloads are done.
    void RefreshAndWait(TInAppRSS& News) {
        News.Refresh();
        // Without this check a refresh that never started would end the wait below at once. A
        // failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(News.Refreshing());
        ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return !News.Refreshing(); }));
    }

    std::vector<std::string> Titles() {
        std::vector<std::string> Result;
        // The walk moves the shared cursor and ends as soon as a step or the check for a current
        // item answers anything but "T". An empty list gives an empty result.
        for (bool More = Ask("feedfirst") == "T"; More && Ask("feedhaveitem") == "T";
             More = Ask("feednext") == "T") {
            Result.push_back(Ask("feeditemtitle"));
        }
        return Result;
    }

    HttpTestServer Server;
    // Ends in a slash, because file names are appended to it directly.
    std::string Folder = testsupport::MakeTempFolder("news");
    TCommandManager Manager;
};

TEST_F(InAppRSS, FetchesBothFeedsAndListsTheItemsForThisProgramNewestFirst) {
    auto News = Make();
    EXPECT_EQ(Ask("feedhaveitems"), "F");
    RefreshAndWait(*News);
    EXPECT_NE(testsupport::ReadFileText(News->FeedFile()).find("Version 3.31"), std::string::npos);
    EXPECT_NE(testsupport::ReadFileText(News->SecondFeedFile()).find("Second feed"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Folder + "rss.tmp"));

    EXPECT_EQ(Ask("feedhaveitems"), "T");
    // The dates are 4, 3 and 1 June; the item of 2 June is for another product and drops out.
    EXPECT_EQ(Titles(),
              (std::vector<std::string>{"Second feed news", "Tips", "Version 3.31 is out"}));
    for (const auto& Request : Server.Requests()) {
        EXPECT_EQ(Request.Header("User-Agent"), "Quillfen InAppRSS/" + ProgramVersion);
    }

    // feedfirst with a count, then feednext twice: the second says no more.
    EXPECT_EQ(Ask("feedfirst?count=2"), "T");
    EXPECT_EQ(Ask("feednext"), "T");
    EXPECT_EQ(Ask("feedhaveitem"), "T");
    EXPECT_EQ(Ask("feednext"), "F");
    EXPECT_EQ(Ask("feedhaveitem"), "F");

    // The answers about one item, by number.
    const TRSSData& Data = News->Data();
    // The id is the item's position in Data, not its place in the listed order, so it is looked up
    // by guid. It stays -1 when no item matches.
    int Release = -1;
    for (int I = 0; I < Data.Count(); ++I) {
        Release = Data.Items(I)->GUID == "v331" ? I : Release;
    }
    ASSERT_GE(Release, 0);
    const std::string Id = "?id=" + std::to_string(Release);
    EXPECT_EQ(Ask("feeditemid" + Id), std::to_string(Release));
    EXPECT_EQ(Ask("feeditemdate" + Id), "2026-06-01");
    EXPECT_EQ(Ask("feeditemlink" + Id), "https://news.example/331");
    EXPECT_EQ(Ask("feeditemdescription" + Id), "Faster <b>updates</b>");
    // Titles has already stepped over this item and asked its title, and neither marks it as read.
    EXPECT_EQ(Ask("feeditemhaveread" + Id), "F");
    EXPECT_EQ(Ask("listcommands"), "");
}

TEST_F(InAppRSS, RefreshesOnceACalendarDay) {
    struct Case {
        const char* Name;
        TDateTime LastRefresh;
        TDateTime Now;
        bool Refreshes;
    };
    const TDateTime Evening = EncodeDateTime(2026, 6, 1, 23, 59, 0, 0);
    // The calendar date decides, not the hours passed: 23:59 to 00:00 is one minute but a new day,
    // while 00:01 to 23:59 is almost 24 hours on the same day.
    const Case Cases[] = {
        {"never refreshed", 0, Evening, true},
        {"next day at midnight", Evening, EncodeDateTime(2026, 6, 2, 0, 0, 0, 0), true},
        {"later the same day", EncodeDateTime(2026, 6, 1, 0, 1, 0, 0), Evening, false},
    };
    for (const auto& C : Cases) {
        testsupport::FixedClock Clock(C.Now);
        auto News = Make();
        News->LastRefresh = C.LastRefresh;
        News->CheckRefresh();
        EXPECT_EQ(News->Refreshing(), C.Refreshes) << C.Name;
        // The time is taken when the refresh starts, since no event loop has run here to finish a
        // download. Without a refresh it stays as it was.
        EXPECT_EQ(News->LastRefresh, C.Refreshes ? C.Now : C.LastRefresh) << C.Name;
    }
    // Nothing at all is fetched without a feed address.
    TNewsFeedSettings None = Settings();
    // The second address is still set, so an empty first address alone has to stop both downloads.
    None.FeedAddress.clear();
    TInAppRSS Silent(None, Manager);
    Silent.LastRefresh = 0;
    Silent.CheckRefresh();
    EXPECT_FALSE(Silent.Refreshing());
    EXPECT_EQ(Silent.LastRefresh, 0);
}

TEST_F(InAppRSS, AFailedDownloadOrAnErrorPageKeepsTheCopies) {
    HttpTestResponse Down = HttpTestResponse::Text("broken");
    Down.Status = 500;
    Server.Route("/down", Down);
    Server.Route("/errorpage",
                 HttpTestResponse::Text("<html><body>Sorry</body></html>", "text/html"));
    testsupport::WriteFileText(Folder + "rss.xml", FirstFeed);
    // Only the first feed fails, once by status and once by content that is no feed; /rss2 still
    // answers. The second pass starts from the copy that the first had to leave intact.
    for (const char* Route : {"/down", "/errorpage"}) {
        auto News = Make(Route);
        RefreshAndWait(*News);
        EXPECT_EQ(testsupport::ReadFileText(News->FeedFile()), FirstFeed) << Route;
        EXPECT_FALSE(std::filesystem::exists(Folder + "rss.tmp")) << Route;
        EXPECT_EQ(Ask("feedhaveitems"), "T") << Route;
    }
}

TEST_F(InAppRSS, ReadMarksSurviveARestartWithoutTheDestructor) {
    testsupport::WriteFileText(Folder + "rss.xml", FirstFeed);
    testsupport::WriteFileText(Folder + "rss2.xml", SecondFeed);
    auto Before = Make();
    Ask("feedfirst");
    // Marks the item under the cursor, here the newest, "Second feed news"; after feednext the
    // same command marks "Tips".
    Ask("feedmarkitemasread");
    Ask("feednext");
    Ask("feedmarkitemasread");
    // As after a crash: the first object is still alive and never wrote its
    // state on destruction; only what was written at once counts.
    auto News = Make();
    std::vector<std::string> Read;
    for (int I = 0; I < News->Data().Count(); ++I) {
        if (News->Data().Items(I)->Read) {
            Read.push_back(News->Data().Items(I)->Title);
        }
    }
    EXPECT_EQ(Read, (std::vector<std::string>{"Second feed news", "Tips"}));
    EXPECT_EQ(Ask("feedfirst"), "T");
    EXPECT_EQ(Ask("feeditemhaveread"), "T");
}

TEST_F(InAppRSS, AHostileItemShowsAsTextOnTheNewsPage) {
    testsupport::WriteFileText(
        Folder + "rss.xml",
        Feed(Item("&lt;img src=x onerror=alert(1)&gt;Evil", "Mon, 01 Jun 2026 10:00:00 GMT",
                  "<link>app://deletesite?id=1</link><description>&lt;script&gt;"
                  "alert(1)&lt;/script&gt;&lt;a href=\"app://removesite\"&gt;click&lt;/a&gt;"
                  "</description>")));
    auto News = Make();
    TMetaManager Meta(Manager);
    const char* Resources = std::getenv("TARNWICK_RESOURCES");
    // Stops the test before a null pointer is turned into a std::string below, which is undefined
    // behaviour.
    ASSERT_NE(Resources, nullptr);
    Meta.SetTemplateDir(std::string(Resources) + "/html/");
    Meta.SetOutputFile(Folder + "html/welcome.html");
    Meta.BuildPage("news", nullptr);
    const std::string Page = testsupport::ReadFileText(Folder + "html/welcome.html");

    EXPECT_NE(Page.find("&lt;img src=x onerror=alert(1)&gt;Evil"), std::string::npos);
    EXPECT_EQ(Page.find("<img"), std::string::npos);
    EXPECT_EQ(Page.find("<script"), std::string::npos);
    EXPECT_EQ(Page.find("app://deletesite"), std::string::npos);
    EXPECT_EQ(Page.find("app://removesite"), std::string::npos);
    EXPECT_NE(Page.find("<a>click</a>"), std::string::npos);
    EXPECT_NE(Page.find("app://showwelcomepage?page=news"), std::string::npos);
    // The page showed the item, so it counts as read.
    EXPECT_EQ(testsupport::ReadFileText(News->ReadStateFile()).empty(), false);
}

} // namespace
