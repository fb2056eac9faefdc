/*
 * Checks which links found during a site run enter the file list, and with what depth, address and
 * local name. A fixture builds a small list of five records, and Take passes one link to
 * AddLinkToFileList, which returns a record position or -1 and fills the reject and accept bits.
 * Each test gets a fresh fixture, but the cases inside a test share one list. Accepted links
 * therefore pile up there, and the position of a new record depends on the cases before it.
 */
#include "sites/LinkIntake.h"

#include "sites/DiskFileList.h"
#include "sites/Site.h"

#include <gtest/gtest.h>

namespace {

// Ends in a slash because the tests append local names to it directly.
const std::string Folder = "/home/user/Sites/Example/";

using A = TAcceptReason;
using R = TRejectReason;

// A site run in progress: the start page, a page found on it, a page on
// another server, the page the start address redirected to, and a page one
// level further on the other server.
class LinkIntake : public ::testing::Test {
protected:
    // These are list positions and follow the order of the Add calls in the constructor; changing
    // one means changing the other.
    static constexpr int Start = 0;
    static constexpr int Page = 1;
    static constexpr int OtherPage = 2;
    static constexpr int Redirected = 3;
    static constexpr int OtherDeep = 4;

    LinkIntake() {
        Site.SetFolder(Folder);
        Site.SetRemoteRoot("http://example.com/docs/");
        Add("http://example.com/docs/", "docs/index.html", 0, 0, 0, -1, TFileFlag::RootFile);
        Add("http://example.com/docs/a.html", "docs/a.html", 1, 0, 0, Start);
        Add("http://other.org/page.html", "other.org/page.html", 1, 1, 0, Page);
        // Has level 0 and no referrer of its own. The SetRedirectsTo call below is what ties it to
        // the start page, so that links found on it can count as start files.
        Add("http://example.com/docs/moved.html", "docs/moved.html", 0, 0, 0, -1);
        Add("http://other.org/deep/p.html", "other.org/deep/p.html", 2, 1, 0, OtherPage);
        List.GetItem(Start)->SetRedirectsTo(Redirected);
    }

    void Add(const std::string& URL, const std::string& Name, int Level, int Hops, int Sub,
             int Referrer, TFileFlags Flags = 0) {
        List.AddFile(URL, "", Folder + Name, Level, Hops, Sub, Referrer, "", Flags);
    }

    // The defaults describe an ordinary link on the level-1 page with room left in all three
    // depths. Cases fill the members by position, so their order matters. Mode 1 puts the link one
    // level below its referrer, while mode 0, used for a file belonging to the page, keeps the
    // referrer's level.
    struct Link {
        std::string URL{};
        std::string LocalName{};
        int Referrer = Page;
        int Mode = 1;
        TFileFlags Flags = 0;
        std::string PostData{};
        int MaxPrimary = 5;
        int MaxServer = 1;
        int MaxOther = 3;
    };

    // Overwrites Reject and Accept on each call, so a test has to look at them before it takes the
    // next link.
    int Take(const Link& L) {
        return AddLinkToFileList(Site, List, L.URL, L.PostData, L.LocalName, L.Referrer, L.Mode,
                                 L.Flags, "action", L.MaxPrimary, L.MaxServer, L.MaxOther, Reject,
                                 Accept);
    }

    TSite Site{nullptr, 1};
    TDiskFileList List{std::string(), Folder};
    // Both start with bits set, so that an intake that never wrote them could not pass for one
    // that reported 0.
    TLinkReasons Reject = 0xFFFF;
    TLinkReasons Accept = 0xFFFF;
};

// Every accept and reject bit, with the record it leaves.
TEST_F(LinkIntake, ReasonBits) {
    // Only Reject decides. Accept may hold bits for a refused link, since it records the checks
    // that were passed on the way. A wrong scheme or a local name outside the site folder leaves
    // Accept at 0.
    struct Case {
        const char* Title;
        Link L;
        bool Graphics;
        TLinkReasons Reject;
        TLinkReasons Accept;
    };
    const std::string Img = Folder + "img/x.png";
    // The primary limit is exclusive: a link on the level-1 page gets level 2, which a limit of 2
    // refuses. The server limit is inclusive: one hop passes with 1 and fails with 0. The graphics
    // setting concerns files only, so a page on another server is taken with it off. A local name
    // that begins with the site folder can still be refused, because "../../" leads out of it.
    const Case Cases[] = {
        {"mail address", {"mailto:a@example.com", Folder + "a"}, true, R::NotHTTP, 0},
        {"FTP address", {"ftp://example.com/f.zip", Folder + "f.zip"}, true, R::NotHTTP, 0},
        {"no scheme", {"example.com/x.html", Folder + "x.html"}, true, R::NotHTTP, 0},
        {"start address",
         {"http://example.com/docs/start.html", Folder + "docs/start.html", -1, 0,
          TFileFlag::RootFile},
         true,
         0,
         A::StartOrRootFile},
        {"page in scope",
         {"http://example.com/docs/b.html", Folder + "docs/b.html"},
         true,
         0,
         A::PageInScope | A::DepthComputed | A::WithinPrimaryDepth | A::WithinServerDepth |
             A::WithinOtherDepth | A::FoundOnPage},
        {"HTTPS file in any case",
         {"HTTPS://example.com/img/s.png", Folder + "img/s.png", Page, 0},
         true,
         0,
         A::FileOnStartServer | A::DepthComputed | A::WithinPrimaryDepth | A::FoundOnPage},
        {"beyond the primary depth",
         {"http://example.com/docs/c.html", Folder + "docs/c.html", Page, 1, 0, "", 2},
         true,
         R::BeyondPrimaryDepth,
         A::PageInScope | A::DepthComputed | A::WithinServerDepth | A::WithinOtherDepth |
             A::FoundOnPage},
        {"file on the start server",
         {"http://example.com/img/x.png", Img, Page, 0},
         true,
         0,
         A::FileOnStartServer | A::DepthComputed | A::WithinPrimaryDepth | A::FoundOnPage},
        {"page outside the start folder",
         {"http://example.com/other/p.html", Folder + "other/p.html"},
         true,
         R::OutsideStartFolder,
         A::DepthComputed | A::WithinPrimaryDepth | A::WithinServerDepth | A::WithinOtherDepth |
             A::FoundOnPage},
        {"file from another server wanted",
         {"http://pics.net/x.png", Folder + "pics.net/x.png", Page, 0},
         true,
         0,
         A::FileOnOtherServer | A::DepthComputed | A::FoundOnPage},
        {"file from another server not wanted",
         {"http://pics.net/z.png", Folder + "pics.net/z.png", Page, 0},
         false,
         R::OtherServerFileNotWanted,
         A::DepthComputed | A::FoundOnPage},
        {"linked file from another server not wanted",
         {"http://pics.net/y.png", Folder + "pics.net/y.png", Page, 1},
         false,
         R::OtherServerFileNotWanted,
         A::DepthComputed | A::WithinPrimaryDepth | A::WithinServerDepth | A::WithinOtherDepth |
             A::FoundOnPage},
        {"page on another server within the server depth",
         {"http://third.net/p.html", Folder + "third.net/p.html"},
         false,
         0,
         A::DepthComputed | A::WithinPrimaryDepth | A::WithinServerDepth | A::WithinOtherDepth |
             A::FoundOnPage},
        {"beyond the server depth",
         {"http://third.net/q.html", Folder + "third.net/q.html", Page, 1, 0, "", 5, 0},
         true,
         R::BeyondServerDepth,
         A::DepthComputed | A::WithinPrimaryDepth | A::FoundOnPage},
        {"beyond the other-server depth",
         {"http://other.org/q.png", Folder + "other.org/q.png", OtherPage, 1, 0, "", 5, 1, 0},
         true,
         R::BeyondOtherDepth,
         A::FileOnStartServer | A::DepthComputed | A::WithinPrimaryDepth | A::WithinServerDepth |
             A::FoundOnPage},
        {"found on the page the start address redirected to",
         {"http://example.com/docs/d.html", Folder + "docs/d.html", Redirected},
         true,
         0,
         A::StartOrRootFile},
        {"local name outside the site folder",
         {"http://example.com/docs/e.html", "/home/user/Sites/Other/e.html"},
         true,
         R::OutsideSiteFolder,
         0},
        {"local name climbing out",
         {"http://example.com/docs/e.html", Folder + "../../.ssh/config"},
         true,
         R::OutsideSiteFolder,
         0},
        {"local name of the site folder itself",
         {"http://example.com/", Folder, -1, 0, TFileFlag::RootFile},
         true,
         R::OutsideSiteFolder,
         0},
        {"no local name", {"http://example.com/docs/f.html", ""}, true, R::OutsideSiteFolder, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Title);
        // Set for each case because the site object is shared and would keep the previous case's
        // setting.
        Site.SetGraphicServers(C.Graphics);
        // A new record goes to the end of the list, so its position is the count before the call.
        // This needs a fresh address in each accepted case, as a repeated one would give the older
        // record's position.
        const int Before = List.Count();
        const int Result = Take(C.L);
        EXPECT_EQ(Reject, C.Reject);
        EXPECT_EQ(Accept, C.Accept);
        // A refused link must leave no trace in the list.
        if (C.Reject != 0) {
            EXPECT_EQ(Result, -1);
            EXPECT_EQ(List.Count(), Before);
            continue;
        }
        ASSERT_EQ(Result, Before);
        const auto Item = List.GetItem(Result);
        EXPECT_EQ(Item->Status(), TDownloadState::NewWaiting);
        EXPECT_EQ(Item->DLActionName(), "action");
        EXPECT_EQ(Item->Destination(), C.L.LocalName);
        EXPECT_EQ(Item->Referer(), C.L.Referrer);
    }
}

TEST_F(LinkIntake, DepthsFromTheReferrer) {
    Site.SetPrimaryOnlySubs(false);
    struct Case {
        const char* Title;
        Link L;
        int Level;
        int Hops;
        int Sub;
    };
    // Each depth is worked out from the referrer's. Page has level 1, 0 hops and sub-level 0: a
    // link to a new server gives 2, 1, 0. OtherPage has 1, 1, 0: a link staying on that server
    // adds no hop but raises the sub-level, giving 2, 1, 1. Without a referrer all three are 0.
    const Case Cases[] = {
        {"link on a level-1 page", {"http://example.com/docs/g.html", Folder + "g.html"}, 2, 0, 0},
        {"file used by a level-1 page",
         {"http://example.com/docs/g.png", Folder + "g.png", Page, 0},
         1,
         0,
         0},
        {"link to another server", {"http://new.net/n.html", Folder + "n.html"}, 2, 1, 0},
        {"link on the other server",
         {"http://other.org/h.html", Folder + "h.html", OtherPage},
         2,
         1,
         1},
        {"one level deeper there",
         {"http://other.org/deep/i.html", Folder + "i.html", OtherDeep},
         3,
         1,
         1},
        {"start address", {"http://example.com/x/", Folder + "x/index.html", -1, 0, 8}, 0, 0, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Title);
        const int Index = Take(C.L);
        ASSERT_GE(Index, 0);
        const auto Item = List.GetItem(Index);
        EXPECT_EQ(Item->Level(), C.Level);
        EXPECT_EQ(Item->ServerHops(), C.Hops);
        EXPECT_EQ(Item->SubServerLevel(), C.Sub);
    }
}

TEST_F(LinkIntake, TheSameAddressTwiceGivesTheFirstRecord) {
    const int First = Take({"http://example.com/docs/j.html", Folder + "docs/j.html"});
    // The fixture fills positions 0 to 4, so the first new record is 5.
    ASSERT_EQ(First, 5);
    // A listed address sets a reject bit but returns the existing position instead of -1, so the
    // caller can still refer to that record. A different local name does not make it a new one.
    EXPECT_EQ(Take({"http://example.com/docs/j.html", Folder + "docs/other.html"}), First);
    EXPECT_EQ(Reject, R::AlreadyListed);
    // The letter case of scheme and host and the part after "#" do not make another address.
    EXPECT_EQ(Take({"HTTP://EXAMPLE.COM/docs/j.html#part", Folder + "docs/j.html"}), First);
    EXPECT_EQ(Reject, R::AlreadyListed);
    EXPECT_EQ(List.Count(), 6);
    // With post data it is another request.
    EXPECT_EQ(Take({"http://example.com/docs/j.html", Folder + "docs/j.html", Page, 1, 0, "q=1"}),
              6);
}

TEST_F(LinkIntake, AddressesAndNamesAreStoredInTheirListedForm) {
    struct Case {
        const char* Title;
        Link L;
        bool IgnoreQuery;
        std::string URL{};
        std::string Name;
        TFileFlags Flags;
    };
    // The numbers in the expected names are the records' own positions: five records exist, so the
    // six cases take 5 to 10. The second gets "p.html.6.html", the fourth "form.asp.8.html", and
    // the fifth, whose name belongs to Page already, "a.9.html". Adding or moving a case changes
    // these names. NewExtension is set where ".html" was appended, but not where the number went
    // in front of the existing extension.
    const Case Cases[] = {
        {"split over two lines",
         {"http://example.com/docs/new\r\n  page.html", Folder + "docs/new\r\n  page.html"},
         false,
         "http://example.com/docs/new%20%20page.html",
         Folder + "docs/new  page.html",
         0},
        {"character references",
         {"http://example.com/docs/p.html?a=1&amp;b=2", Folder + "docs/p.html?a=1&b=2"},
         false,
         "http://example.com/docs/p.html?a=1&b=2",
         Folder + "docs/p.html.6.html",
         TFileFlag::NewExtension},
        {"query ignored",
         {"http://example.com/docs/q.html?x=1#top", Folder + "docs/q.html"},
         true,
         "http://example.com/docs/q.html",
         Folder + "docs/q.html",
         0},
        {"post data",
         {"http://example.com/docs/form.asp", Folder + "docs/form.asp", Page, 1, 0, "a=b"},
         false,
         "http://example.com/docs/form.asp",
         Folder + "docs/form.asp.8.html",
         TFileFlag::NewExtension},
        {"name another record has",
         {"http://example.com/docs/a.php", Folder + "docs/a.html"},
         false,
         "http://example.com/docs/a.php",
         Folder + "docs/a.9.html",
         0},
        {"control characters",
         {"http://example.com/docs/\x01x.html", Folder + "docs/\x01x.html"},
         false,
         "http://example.com/docs/%01x.html",
         Folder + "docs/01x.html",
         0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Title);
        // Set anew each time, or the one case that ignores the query would affect those after it.
        Site.SetIgnoreQuery(C.IgnoreQuery);
        const int Index = Take(C.L);
        ASSERT_GE(Index, 0);
        const auto Item = List.GetItem(Index);
        EXPECT_EQ(Item->URL(), C.URL);
        EXPECT_EQ(Item->Destination(), C.Name);
        EXPECT_EQ(Item->FileFlags(), C.Flags);
    }
}

// A referrer position nobody has is no referrer: the link counts as a start.
TEST_F(LinkIntake, AnUnknownReferrerIsNone) {
    const int Index = Take({"http://example.com/docs/k.html", Folder + "docs/k.html", 99});
    ASSERT_EQ(Index, 5);
    EXPECT_EQ(Accept, A::StartOrRootFile);
    // The record stores -1 and not the 99 passed in, so nothing later follows a position that does
    // not exist.
    EXPECT_EQ(List.GetItem(Index)->Referer(), -1);
}

} // namespace
