#include "engine/parse/ParseThread.h"
#include "foundation/GlobalOptions.h"
#include "sites/DiskFileList.h"
#include "sites/DownloadedFile.h"
#include "sites/Site.h"
#include "sites/WebAction.h"
#include "tests/support/DialProtectionLevel.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempHome.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A file list that, once it watches a job, holds the parse at its first
// record until it is opened or the job is told to stop, so that a test knows
// where the thread is.
class TGatedList : public TDiskFileList {
public:
    using TDiskFileList::TDiskFileList;

    std::unique_ptr<PFileData> GetItem(int Position) override {
        if (FJob != nullptr) {
            std::unique_lock<std::mutex> Lock(FGate);
            FEntered = true;
            FChanged.notify_all();
            while (!FOpen && !FJob->Abort)
                FChanged.wait_for(Lock, 2ms);
        }
        return TDiskFileList::GetItem(Position);
    }

    void WatchJob(const TSiteData* Job) { FJob = Job; }
    void WaitUntilEntered() {
        std::unique_lock<std::mutex> Lock(FGate);
        FChanged.wait(Lock, [this] { return FEntered; });
    }
    void Open() {
        std::lock_guard<std::mutex> Lock(FGate);
        FOpen = true;
        FChanged.notify_all();
    }

private:
    std::mutex FGate;
    std::condition_variable FChanged;
    bool FEntered = false;
    bool FOpen = false;
    const TSiteData* FJob = nullptr;
};

// Records Count files that were never fetched; with Broken, the first claims
// a stored file that is not there, which fails its parse.
void FillList(TFileList& List, const std::string& Folder, int Count, bool Broken = false) {
    for (int I = 0; I < Count; ++I) {
        const std::string Name = "f" + std::to_string(I) + ".html";
        auto Item = List.GetItem(
            List.AddFile("http://site.test/" + Name, "", Folder + Name, 0, 0, 0, -1, "", 0));
        if (Broken && I == 0) {
            Item->SetStatus(TDownloadState::Success);
            Item->SetFileOnDisk(true);
        }
    }
}

TSiteParseSettings SettingsFor(const std::string& Folder, const std::string& Name) {
    TSiteParseSettings Settings;
    Settings.Name = Name;
    Settings.Folder = Folder;
    Settings.RemoteRoot = "http://site.test/";
    return Settings;
}

// The owner of a parse thread in the tests: what its two messages delivered.
class ParseThread : public ::testing::Test {
protected:
    ParseThread() : Thread(std::make_unique<TParseThread>()) {
        Thread->OnProgress = [this](std::uint64_t RunId, int Percent) {
            Progress.push_back({RunId, Percent});
        };
        Thread->OnParsed = [this](TSite* Site, std::uint64_t RunId,
                                  const TSiteParseResult& Result) {
            Parsed.push_back({Site, RunId, Result});
        };
    }

    // A new list of Count records in a folder of its own; it lives as long
    // as the test.
    template <class TList = TDiskFileList> TList& NewList(int Count, bool Broken = false) {
        const std::string Folder = testsupport::MakeTempFolder("run");
        auto List = std::make_unique<TList>("", Folder);
        FillList(*List, Folder, Count, Broken);
        TList& Made = *List;
        Lists.push_back(std::move(List));
        return Made;
    }

    static std::unique_ptr<TSiteData> Job(std::uint64_t RunId, TFileList& List,
                                          TSite* Site = nullptr) {
        return std::make_unique<TSiteData>(
            Site, List, TSiteAction::Strip, RunId,
            SettingsFor(List.SiteFolder(), "Site " + std::to_string(RunId)));
    }

    static bool HasLog(const TFileList& List) {
        return std::filesystem::exists(List.SiteFolder() + "Siteloom/Parse.log");
    }

    bool ParsedRun(std::uint64_t RunId) const {
        for (const auto& Done : Parsed) {
            if (Done.RunId == RunId)
                return true;
        }
        return false;
    }

    struct TProgressMessage {
        std::uint64_t RunId;
        int Percent;
    };
    struct TParsedMessage {
        TSite* Site;
        std::uint64_t RunId;
        TSiteParseResult Result;
    };
    std::vector<TProgressMessage> Progress;
    std::vector<TParsedMessage> Parsed;
    // Declared before the thread: the lists outlive it.
    std::vector<std::unique_ptr<TDiskFileList>> Lists;
    std::unique_ptr<TParseThread> Thread;
};

TEST_F(ParseThread, ParsesAJobAndAppliesItsResultToTheSite) {
    TSite Site(nullptr, 1);
    Site.SetNextToParse(3);
    TDiskFileList& List = NewList(5, true);
    Thread->Add(Job(7, List, &Site));
    ASSERT_TRUE(testsupport::RunEventLoopUntil([this] { return !Parsed.empty(); }));
    ASSERT_EQ(Parsed.size(), 1u);
    EXPECT_EQ(Parsed[0].Site, &Site);
    EXPECT_EQ(Parsed[0].RunId, 7u);
    EXPECT_EQ(Parsed[0].Result, (TSiteParseResult{11, 0}));
    EXPECT_EQ(Site.ParseErrorStatus(), 11);
    EXPECT_EQ(Site.NextToParse(), 0);
    // The failed record waits to be fetched again.
    EXPECT_EQ(List.GetItem(0)->Status(), TDownloadState::NewWaiting);
    const TParseThread::TStatus Status = Thread->Status();
    EXPECT_EQ(Status.QueueLength, 0);
    EXPECT_EQ(Status.SiteName, "");
    EXPECT_TRUE(HasLog(List));
}

// Announced at the start, after each rise of more than 5 points, after the
// last record and once more when the job has left the queue.
TEST_F(ParseThread, AnnouncesProgressInSteps) {
    Thread->Add(Job(1, NewList(100)));
    ASSERT_TRUE(testsupport::RunEventLoopUntil([this] { return !Parsed.empty(); }));
    std::vector<int> Percents;
    for (const TProgressMessage& Message : Progress) {
        EXPECT_EQ(Message.RunId, 1u);
        Percents.push_back(Message.Percent);
    }
    std::vector<int> Expected = {0};
    for (int Percent = 6; Percent <= 96; Percent += 6)
        Expected.push_back(Percent);
    Expected.push_back(99);
    Expected.push_back(99);
    EXPECT_EQ(Percents, Expected);
}

TEST_F(ParseThread, AStaleCompletionIsDropped) {
    TSite Site(nullptr, 1);
    Site.SetNextToParse(7);
    TGatedList& Gated = NewList<TGatedList>(3);
    auto First = Job(1, Gated, &Site);
    Gated.WatchJob(First.get());
    Thread->Add(std::move(First));
    Gated.WaitUntilEntered();
    // The run is over while its job is parsed: nothing of it may arrive.
    Thread->Forget(1);
    Gated.Open();
    // A new run of the same site follows; its messages come after the old
    // one's, so when it is done the old ones have been handled.
    Thread->Add(Job(2, NewList(3), &Site));
    ASSERT_TRUE(testsupport::RunEventLoopUntil([this] { return ParsedRun(2); }));
    ASSERT_EQ(Parsed.size(), 1u);
    EXPECT_EQ(Parsed[0].RunId, 2u);
    for (const TProgressMessage& Message : Progress)
        EXPECT_EQ(Message.RunId, 2u);
    EXPECT_EQ(Site.NextToParse(), 0);
}

TEST_F(ParseThread, PausingAnswersByWhereTheJobIs) {
    TGatedList& Gated = NewList<TGatedList>(4);
    TDiskFileList& Third = NewList(2);
    auto First = Job(1, Gated);
    Gated.WatchJob(First.get());
    Thread->Add(std::move(First));
    Thread->Add(Job(2, NewList(2)));
    Thread->Add(Job(3, Third));
    Gated.WaitUntilEntered();
    EXPECT_EQ(Thread->PauseRun(3), 2); // waiting: taken out
    EXPECT_EQ(Thread->PauseRun(42), 0);
    const TParseThread::TStatus Status = Thread->Status();
    EXPECT_EQ(Status.QueueLength, 2);
    EXPECT_EQ(Status.SiteName, "Site 1");
    EXPECT_EQ(Thread->PauseRun(1), 1); // being parsed: stops after this file
    ASSERT_TRUE(testsupport::RunEventLoopUntil([this] { return ParsedRun(2); }));
    ASSERT_EQ(Parsed.size(), 2u);
    EXPECT_EQ(Parsed[0].RunId, 1u);
    EXPECT_EQ(Parsed[0].Result.NextToParse, 1);
    EXPECT_EQ(Parsed[1].RunId, 2u);
    EXPECT_FALSE(HasLog(Third));
}

// A pause that comes after the job left the queue, before its result was
// delivered, finds nothing to stop; the result still reaches the site.
TEST_F(ParseThread, APauseAfterTheParseKeepsItsResult) {
    TSite Site(nullptr, 1);
    Site.SetNextToParse(3);
    Thread->Add(Job(1, NewList(2), &Site));
    const auto Deadline = std::chrono::steady_clock::now() + 30s;
    while (Thread->Status().QueueLength != 0 && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(Thread->Status().QueueLength, 0);
    EXPECT_EQ(Thread->PauseRun(1), 0);
    ASSERT_TRUE(testsupport::RunEventLoopUntil([this] { return ParsedRun(1); }));
    EXPECT_EQ(Site.NextToParse(), 0);
}

// The owner goes while a job is parsed: the job stops, the thread is joined,
// the jobs still waiting are freed, and no message arrives afterwards.
TEST_F(ParseThread, EndsWithItsOwner) {
    TGatedList& Gated = NewList<TGatedList>(3);
    TDiskFileList& Waiting = NewList(3);
    auto First = Job(1, Gated);
    Gated.WatchJob(First.get());
    Thread->Add(std::move(First));
    Thread->Add(Job(2, Waiting));
    Gated.WaitUntilEntered();
    Thread.reset();
    testsupport::RunEventLoopFor(50ms);
    EXPECT_TRUE(Parsed.empty());
    EXPECT_FALSE(HasLog(Waiting));
}

TEST(SiteParseSettings, CopiesTheSiteAndTheOptions) {
    TSite Site(nullptr, 1);
    Site.SetName("News");
    Site.SetFolder("/copies/news");
    Site.SetStartURL("news.test/start.html");
    Site.SetRewriteHTTPS(true);
    Site.SetIgnoreQuery(true);
    Site.SetChangeExtensions(false);
    Site.SetNoReParse(true);
    Site.SetNextToParse(12);
    auto Filler = std::make_unique<TWAFormFiller>();
    Filler->Add("user", "bob");
    Filler->Add("pass", "hunter2");
    Site.WebActionList().Add(std::move(Filler));
    const bool SavedFast = UseFastStripParser;
    const bool SavedKeep = DontDeleteTempFiles;
    UseFastStripParser = false;
    DontDeleteTempFiles = true;

    std::optional<TSiteParseSettings> Taken;
    {
        testsupport::TDialProtectionLevel Level(4);
        Taken = TSiteParseSettings::Of(Site);
    }
    const TSiteParseSettings& Settings = *Taken;
    UseFastStripParser = SavedFast;
    DontDeleteTempFiles = SavedKeep;
    EXPECT_EQ(Settings.Name, "News");
    EXPECT_EQ(Settings.Folder, "/copies/news/");
    EXPECT_EQ(Settings.DataFolder(), "/copies/news/Siteloom/");
    EXPECT_TRUE(Settings.RewriteHTTPS);
    EXPECT_TRUE(Settings.IgnoreQuery);
    EXPECT_FALSE(Settings.ChangeExtensions);
    EXPECT_TRUE(Settings.NoReParse);
    EXPECT_EQ(Settings.NextToParse, 12);
    // The web action's fields and values are the parse's secrets.
    EXPECT_EQ(Settings.Secrets.Apply("http://news.test/a?user=x&pass=y hunter2"),
              "http://news.test/a?user=*****&pass=***** *****");
    EXPECT_FALSE(Settings.UseFastStripParser);
    EXPECT_TRUE(Settings.DontDeleteTempFiles);
    EXPECT_EQ(Settings.DialProtection, 4);
    // The site changes afterwards; the copy does not.
    Site.SetName("Other");
    EXPECT_EQ(Settings.Name, "News");
    // Without a remote root the first start address stands for it.
    EXPECT_EQ(Settings.RewriterRemoteRoot(), "http://news.test/start.html");
    Site.SetRemoteRoot("http://news.test/");
    EXPECT_EQ(TSiteParseSettings::Of(Site).RewriterRemoteRoot(), "http://news.test/");
}

} // namespace
