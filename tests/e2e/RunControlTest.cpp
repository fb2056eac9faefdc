#include "tests/e2e/HarbourSite.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using e2e::HarbourSite;
using e2e::SiteRunner;
using namespace std::chrono_literals;

namespace {

bool EndsWith(const std::string& Text, const std::string& End) {
    return Text.size() >= End.size() &&
           Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

// Runs the event loop until the server has sent part of Path (at least one
// chunk of it has gone out, and more are still to come).
bool WaitUntilFetching(HarbourSite& F, const std::string& Path) {
    return testsupport::RunEventLoopUntil(
        [&] {
            for (const auto& Request : F.Main.Requests())
                if (Request.Path == Path)
                    return true;
            return false;
        },
        30s);
}

// What stands under a final name (not ".temp", not a part file, outside the
// data folder) is whole: a picture has the served bytes, a page ends as the
// served page ends. (Scripts and style sheets are rewritten.)
void ExpectNoCutFile(HarbourSite& F) {
    const std::map<std::string, std::string> Served = e2e::ReadTree(e2e::FixtureFolder() + "site");
    for (const auto& [Path, Bytes] : e2e::ReadTree(F.Folder())) {
        EXPECT_FALSE(EndsWith(Path, ".part")) << Path;
        if (EndsWith(Path, ".temp"))
            continue;
        const auto Source = Served.find(Path);
        if (Source == Served.end())
            continue; // the partner's files
        if (EndsWith(Path, ".html")) {
            EXPECT_TRUE(EndsWith(Bytes, "</html>\n")) << Path;
        } else if (!EndsWith(Path, ".css") && !EndsWith(Path, ".js")) {
            EXPECT_EQ(Bytes, Source->second) << Path;
        }
    }
}

} // namespace

TEST(EndToEnd, RunPausedAndContinuedEndsWithTheSameFiles) {
    HarbourSite F;
    F.MainFiles.SetDelay(20ms);
    TDLEngine Engine;
    Engine.SetThreadCount(2);
    SiteRunner Runner(Engine);
    Runner.Start(F.Site, TSiteAction::Strip);
    ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return Runner.FilesDone >= 12; }, 30s));
    Engine.QuickPauseAll();
    ASSERT_TRUE(Runner.WaitForSites(1));
    EXPECT_EQ(Runner.SitesDone.at(0).EndStatus, TEndStatus::Paused);
    EXPECT_EQ(F.Site.PausedState(), 2);

    F.MainFiles.SetDelay(0ms);
    const std::vector<std::string> BeforePause = F.MainFiles.BodiesServed();
    Runner.Start(F.Site, TSiteAction::ContinueStrip);
    ASSERT_TRUE(Runner.WaitForSites(2));
    EXPECT_EQ(Runner.SitesDone.at(1).EndStatus, TEndStatus::CompleteWorking);
    // What the paused run had finished is not fetched again: only the
    // transfers the pause cut off are repeated.
    const std::vector<std::string> All = F.MainFiles.BodiesServed();
    int Again = 0;
    for (const std::string& Path : BeforePause)
        Again += static_cast<int>(
            std::count(All.begin() + static_cast<long>(BeforePause.size()), All.end(), Path));
    EXPECT_LE(Again, 2);
    e2e::ExpectCopyAsRecorded(F, true);
    EXPECT_EQ(e2e::DanglingLocalLinks(F.Folder()), std::vector<std::string>{});
}

// A transfer cut off by a pause that parses what was fetched, or by the end
// of the program, leaves nothing under the file's own name.
class EndToEndAbort : public ::testing::TestWithParam<bool> {};

TEST_P(EndToEndAbort, LeavesNoTruncatedFileUnderAFinalName) {
    const bool PauseAndParse = GetParam();
    HarbourSite F;
    // The photo comes slowly; everything else at once.
    F.MainFiles.SetSlow("/img/photo1.jpg", 40, 100ms);
    auto Engine = std::make_unique<TDLEngine>();
    SiteRunner Runner(*Engine);
    Runner.Start(F.Site, TSiteAction::Strip);
    ASSERT_TRUE(WaitUntilFetching(F, "/img/photo1.jpg"));
    testsupport::RunEventLoopFor(250ms);
    if (PauseAndParse) {
        Engine->PauseAndParseAll();
        ASSERT_TRUE(Runner.WaitForSites(1));
        EXPECT_EQ(Runner.SitesDone.at(0).EndStatus, TEndStatus::AbortedWorking);
        EXPECT_EQ(F.Site.PausedState(), 1);
        // The parse put what was fetched in place.
        EXPECT_TRUE(std::filesystem::exists(F.Folder() + "index.html"));
    } else {
        Engine.reset();
    }
    EXPECT_FALSE(std::filesystem::exists(F.Folder() + "img/photo1.jpg"));
    ExpectNoCutFile(F);
}

INSTANTIATE_TEST_SUITE_P(Ways, EndToEndAbort, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return Info.param ? "PauseAndParse" : "EngineDestroyed";
                         });

TEST(EndToEnd, TwoSitesShareThePoolByPriority) {
    HarbourSite First, Second;
    First.MainFiles.SetDelay(10ms);
    Second.MainFiles.SetDelay(10ms);
    TDLEngine Engine;
    Engine.SetThreadCount(2);
    SiteRunner Runner(Engine);
    Runner.Start(First.Site, TSiteAction::Strip);
    TClientData& SecondRun = Runner.Start(Second.Site, TSiteAction::Strip);
    // The site added last is served first from now on.
    SecondRun.Client().SetPriority(0);
    ASSERT_TRUE(Runner.WaitForSites(2));
    EXPECT_EQ(Runner.SitesDone.at(0).Site, &Second.Site);
    EXPECT_EQ(Runner.SitesDone.at(1).Site, &First.Site);
    for (HarbourSite* F : {&First, &Second}) {
        e2e::ExpectCopyAsRecorded(*F);
        EXPECT_EQ(e2e::DanglingLocalLinks(F->Folder()), std::vector<std::string>{});
    }
}

namespace {

// Where the run is when the program is killed.
enum class TStopPoint { Fetching, Parsing, BeforeCompletion };

// Files that only a transfer or a rewrite on its way would leave.
std::vector<std::string> LeftOvers(const std::string& Folder) {
    std::vector<std::string> Found;
    for (const auto& [Path, Bytes] : e2e::ReadTree(Folder, true))
        if (EndsWith(Path, ".temp") || EndsWith(Path, ".part") || EndsWith(Path, ".tmp") ||
            Path.find(".temp.") != std::string::npos)
            Found.push_back(Path);
    return Found;
}

// What a kill leaves on the disk: the folder as it stands, while the main
// thread takes no message.
std::string Snapshot(const std::string& Folder) {
    namespace fs = std::filesystem;
    const std::string Copy = testsupport::MakeTempFolder("killed");
    // The parse thread goes on meanwhile: a file it removes or renames is
    // gone, so nothing here may look the path up again (fs::relative would).
    std::error_code Error;
    for (fs::recursive_directory_iterator It(Folder, Error), End; !Error && It != End;
         It.increment(Error)) {
        const fs::path To = Copy / It->path().lexically_relative(Folder);
        std::error_code Ignored;
        if (It->is_directory(Ignored))
            fs::create_directories(To, Ignored);
        else
            fs::copy_file(It->path(), To, Ignored);
    }
    return Copy;
}

void Restore(const std::string& From, const std::string& Folder) {
    std::filesystem::remove_all(Folder);
    std::filesystem::copy(From, Folder, std::filesystem::copy_options::recursive);
}

// The lists as they stood at the snapshot, the rest as it is now.
void RestoreLists(const std::string& From, const std::string& Folder) {
    namespace fs = std::filesystem;
    for (const char* Name : {"FileList.dat", "FileList.dat.bak", "LinkList.dat", "LinkList.dat.bak",
                             "Cookies.dat", "Cookies.dat.bak", "Segments.dat"}) {
        const std::string Saved = From + "Siteloom/" + Name;
        const std::string Now = Folder + "Siteloom/" + Name;
        std::error_code Error;
        fs::remove(Now, Error);
        if (fs::exists(Saved))
            fs::copy_file(Saved, Now);
    }
}

} // namespace

// A copy killed (no pause, no completion, nothing saved at the end) at
// several points of its run, and continued from what was on the disk and
// the site record stored as the run began, gives the uninterrupted copy.
class EndToEndKilled : public ::testing::TestWithParam<TStopPoint> {};

TEST_P(EndToEndKilled, ContinuesIntoTheUninterruptedCopy) {
    HarbourSite F;
    F.MainFiles.SetDelay(10ms);
    std::string AtStart;
    F.Site.WriteTag(AtStart);
    auto Engine = std::make_unique<TDLEngine>();
    Engine->SetThreadCount(2);
    SiteRunner Runner(*Engine);
    bool Fetched = false;
    Engine->OnAllDownloadsDone = [&](TDLEngine&) { Fetched = true; };
    Runner.Start(F.Site, TSiteAction::Strip);
    if (GetParam() == TStopPoint::Fetching) {
        ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return Runner.FilesDone >= 10; }, 30s));
    } else {
        ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return Fetched; }, 30s));
    }
    if (GetParam() == TStopPoint::BeforeCompletion) {
        // The parse ends while the main thread takes no message: the
        // completion has not begun.
        for (int Wait = 0; Wait < 3000 && Engine->GetParseStatus().QueueLength > 0; ++Wait)
            std::this_thread::sleep_for(10ms);
    }
    const std::string Killed = Snapshot(F.Folder());
    ASSERT_TRUE(Runner.SitesDone.empty());
    // The parse stops between two files; the lists are those a kill there
    // leaves.
    Engine.reset();
    if (GetParam() == TStopPoint::Parsing)
        RestoreLists(Killed, F.Folder());
    else
        Restore(Killed, F.Folder());
    F.Site.ReadFromTagText(AtStart);

    F.MainFiles.SetDelay(0ms);
    const std::size_t Served = F.MainFiles.BodiesServed().size();
    TDLEngine Again;
    SiteRunner Continue(Again);
    Continue.Start(F.Site, TSiteAction::ContinueStrip);
    ASSERT_TRUE(Continue.WaitForSites(1));
    EXPECT_EQ(Continue.SitesDone.at(0).EndStatus, TEndStatus::CompleteWorking);
    e2e::ExpectCopyAsRecorded(F, true);
    EXPECT_EQ(LeftOvers(F.Folder()), std::vector<std::string>{});
    EXPECT_EQ(e2e::DanglingLocalLinks(F.Folder()), std::vector<std::string>{});
    // A run killed after its download fetches nothing again.
    if (GetParam() != TStopPoint::Fetching) {
        const std::vector<std::string> Bodies = F.MainFiles.BodiesServed();
        EXPECT_EQ(
            std::vector<std::string>(Bodies.begin() + static_cast<long>(Served), Bodies.end()),
            std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Points, EndToEndKilled,
                         ::testing::Values(TStopPoint::Fetching, TStopPoint::Parsing,
                                           TStopPoint::BeforeCompletion),
                         [](const ::testing::TestParamInfo<TStopPoint>& Info) {
                             switch (Info.param) {
                             case TStopPoint::Fetching:
                                 return "Fetching";
                             case TStopPoint::Parsing:
                                 return "Parsing";
                             default:
                                 return "BeforeCompletion";
                             }
                         });
