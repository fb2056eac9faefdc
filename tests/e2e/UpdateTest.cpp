#include "tests/e2e/HarbourSite.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using e2e::HarbourSite;
using e2e::SiteRunner;

namespace {

std::set<std::string> AsSet(const std::vector<std::string>& Paths) {
    return {Paths.begin(), Paths.end()};
}

// Where each file of the copy is stored (its inode) and when it was written
// last: a file rewritten, renamed or made anew changes one of them.
struct TStamp {
    ino_t Inode = 0;
    std::int64_t Written = 0; // nanoseconds
    bool operator==(const TStamp&) const = default;
};

std::map<std::string, TStamp> Stamps(const std::string& Folder) {
    std::map<std::string, TStamp> Result;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder)) {
        const std::string Name = Entry.path().string().substr(Folder.size());
        if (!Entry.is_regular_file() || Name.starts_with("Siteloom/"))
            continue;
        struct stat Info {};
        if (::stat(Entry.path().c_str(), &Info) == 0)
            Result[Name] = {Info.st_ino, Info.st_mtim.tv_sec * 1000000000LL + Info.st_mtim.tv_nsec};
    }
    return Result;
}

// The files of the copy that were written, renamed or made since Before.
std::set<std::string> WrittenSince(const std::map<std::string, TStamp>& Before,
                                   const std::string& Folder) {
    std::set<std::string> Written;
    for (const auto& [Name, Stamp] : Stamps(Folder)) {
        const auto Was = Before.find(Name);
        if (Was == Before.end() || !(Was->second == Stamp))
            Written.insert(Name);
    }
    return Written;
}

// Copies the fixture, then runs an update of it with the same engine.
struct CopiedSite {
    CopiedSite() : Runner(Engine) {
        // Every stored file is asked for again, not only the pages.
        F.Site.SetQuickUpdate(false);
        Runner.Start(F.Site, TSiteAction::Strip);
        EXPECT_TRUE(Runner.WaitForSites(1));
        FirstServed = F.MainFiles.BodiesServed().size();
        F.MainFiles.ClearCounts();
        F.OtherFiles.ClearCounts();
    }

    void Update() {
        Runner.Start(F.Site, TSiteAction::Update);
        ASSERT_TRUE(Runner.WaitForSites(2));
        EXPECT_EQ(Runner.SitesDone.at(1).EndStatus, TEndStatus::CompleteWorking);
    }

    HarbourSite F;
    TDLEngine Engine;
    SiteRunner Runner;
    std::size_t FirstServed = 0;
};

} // namespace

TEST(EndToEnd, UpdateOfTheUnchangedSiteFetchesNoBodiesAndWritesNoFile) {
    CopiedSite C;
    const auto Before = Stamps(C.F.Folder());
    // While the update ends and its parse begins, the copy stays whole:
    // every file under its own name.
    std::set<std::string> MissingAtParse{"(never checked)"};
    C.Engine.OnAllDownloadsDone = [&](TDLEngine&) {
        MissingAtParse.clear();
        for (const auto& [Name, Stamp] : Before)
            if (!std::filesystem::exists(C.F.Folder() + Name))
                MissingAtParse.insert(Name);
    };
    C.Update();
    EXPECT_EQ(MissingAtParse, std::set<std::string>{});
    EXPECT_EQ(WrittenSince(Before, C.F.Folder()), std::set<std::string>{});
    EXPECT_EQ(C.F.MainFiles.BodiesServed(), std::vector<std::string>{});
    EXPECT_EQ(C.F.OtherFiles.BodiesServed(), std::vector<std::string>{});
    // Every stored file was asked for with its date, and was not modified.
    EXPECT_EQ(static_cast<std::size_t>(C.F.MainFiles.NotModifiedCount()), C.FirstServed);
    EXPECT_EQ(C.F.OtherFiles.NotModifiedCount(), 2);
    EXPECT_EQ(C.F.Site.ChangedPages() + C.F.Site.ChangedFiles(), 0);
    EXPECT_EQ(C.F.Site.NewPages() + C.F.Site.NewFiles(), 0);
    // Parsed again, the copy is as it was: its links still point to the
    // stored files.
    e2e::ExpectCopyAsRecorded(C.F, true);
    EXPECT_EQ(e2e::DanglingLocalLinks(C.F.Folder()), std::vector<std::string>{});
}

TEST(EndToEnd, UpdateFromAServerThatIgnoresTheDateKeepsEveryCopy) {
    CopiedSite C;
    C.F.MainFiles.SetHonourIfModifiedSince(false);
    C.F.OtherFiles.SetHonourIfModifiedSince(false);
    const int Connections = C.F.Main.ConnectionCount();
    C.Update();
    // The dates are compared when the header arrives: each transfer is cut
    // off there, and no file counts as changed.
    EXPECT_EQ(C.F.MainFiles.BodiesServed().size(), C.FirstServed);
    EXPECT_EQ(C.F.MainFiles.NotModifiedCount(), 0);
    EXPECT_EQ(C.F.Site.ChangedPages() + C.F.Site.ChangedFiles(), 0);
    EXPECT_EQ(C.F.Site.NewPages() + C.F.Site.NewFiles(), 0);
    EXPECT_GT(C.F.Main.ConnectionCount() - Connections, 1);
}

TEST(EndToEnd, UpdateFetchesAChangedPageAgainAndStoresWhatItLinksBesideTheOthers) {
    CopiedSite C;
    const char* Later = "Tue, 02 Jan 2024 08:00:00 GMT";
    C.F.MainFiles.Set("/about.html",
                      "<html><body><p>Now with our <a href=\"history.html\">history</a>."
                      "<img src=\"img/lamp.png\"></p></body></html>\n",
                      Later);
    C.F.MainFiles.Set("/history.html",
                      "<html><body><a href=\"about.html\">About</a></body></html>\n", Later);
    C.F.MainFiles.Set("/img/lamp.png", "lamp bytes", Later);
    const auto Before = Stamps(C.F.Folder());
    C.Update();
    // Only what changed is written: the changed page and the files it now
    // links to. No other page links to them, so every other file stays as
    // it was stored.
    EXPECT_EQ(WrittenSince(Before, C.F.Folder()),
              (std::set<std::string>{"about.html", "history.html", "img/lamp.png"}));
    EXPECT_EQ(AsSet(C.F.MainFiles.BodiesServed()),
              (std::set<std::string>{"/about.html", "/history.html", "/img/lamp.png"}));
    e2e::ExpectCopyAsRecordedBut(
        C.F,
        {{"about.html", "<html><body><p>Now with our <a href=\"history.html\"  "
                        "siteloomwas=\"history.html\" >history</a>.<img "
                        "src=\"img/lamp.png\"  siteloomwas=\"img/lamp.png\" "
                        "></p></body></html>\n"},
         {"history.html", "<html><body><a href=\"about.html\"  siteloomwas=\"about.html\" "
                          ">About</a></body></html>\n"},
         {"img/lamp.png", "lamp bytes"}},
        true);
    EXPECT_EQ(e2e::DanglingLocalLinks(C.F.Folder()), std::vector<std::string>{});
}
