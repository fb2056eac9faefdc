#include "engine/reprocess/Reprocess.h"
#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "sites/DiskFileList.h"
#include "sites/HeldRecord.h"
#include "tests/engine/ParseSiteSupport.h"
#include "tests/engine/ReprocessSupport.h"
#include "tests/support/DialProtectionLevel.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::DifferentFiles;
using testsupport::ListedAddress;
using testsupport::ListedFiles;
using testsupport::ReadFileText;
using testsupport::SiteFiles;
using testsupport::UnresolvedLocalLinks;
using testsupport::WriteFileText;

int CountOf(const std::string& Text, const std::string& Part) {
    int Count = 0;
    for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
        ++Count;
    return Count;
}

// Sets the time of every ".temp" file below Folder a minute after now: the
// copies a run fetched last.
void MakeTempFilesNewest(const std::string& Folder) {
    const auto Later = fs::file_time_type::clock::now() + std::chrono::minutes(1);
    for (const auto& Entry : fs::recursive_directory_iterator(Folder))
        if (Entry.path().string().ends_with(".temp"))
            fs::last_write_time(Entry.path(), Later);
}

class ReProcess : public ::testing::Test {
protected:
    ReProcess() : Folder(testsupport::MakeTempFolder("reprocess") + "site/"), Level(3) {}

    std::string DataFile(const std::string& Name) const { return Folder + "Siteloom/" + Name; }

    const std::string Folder;
    // The level the fixture's stored pages were written with.
    testsupport::TDialProtectionLevel Level;
};

// Both rewriters, with files named as they were fetched or by their types:
// a good copy re-parsed gives the very same bytes, because the re-parse
// translates with the parse thread's own translation and roots.
class ReParseGoodCopy : public ReProcess,
                        public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(ReParseGoodCopy, GivesIdenticalBytes) {
    const auto [Fast, ChangeExtensions] = GetParam();
    testsupport::MakeGoodCopy(Folder, Fast, ChangeExtensions);
    UseFastStripParser = Fast;
    const auto Before = SiteFiles(Folder);
    const auto Site = testsupport::FixtureSite(Folder);
    Site->SetChangeExtensions(ChangeExtensions);

    TReProcess Worker;
    std::vector<std::string> Operations;
    Worker.SetOnOperation([&](TReProcess& W) { Operations.push_back(W.OperationText()); });
    int Progress = 0;
    Worker.SetOnProgress([&](TReProcess&) { ++Progress; });
    EXPECT_TRUE(Worker.ReParse(*Site));
    UseFastStripParser = true;

    EXPECT_EQ(DifferentFiles(Before, SiteFiles(Folder)), std::vector<std::string>{});
    EXPECT_EQ(Operations, (std::vector<std::string>{"Reading file list", "Re-Parsing", "Done"}));
    EXPECT_FALSE(Worker.Failed());
    EXPECT_FALSE(Site->Running());
    EXPECT_GT(Worker.Total, 20);
    EXPECT_EQ(Worker.Position, Worker.Total);
    EXPECT_EQ(Progress, Worker.Total + 1);
    const std::string Log = ReadFileText(DataFile("Strip.log"));
    EXPECT_EQ(Log.rfind("Reparse\r\nFile: " + Folder + "index.html\r\n", 0), 0u) << Log;
    EXPECT_EQ(CountOf(Log, "File: "), 32);
}

INSTANTIATE_TEST_SUITE_P(Rewriters, ReParseGoodCopy,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()));

// An interrupted run: its fetched files are still ".temp" copies and the
// saved file list lost all but its first records. The recovery log brings
// them back, and the copy ends as the parse thread would have left it.
TEST_F(ReProcess, RepairRebuildsADamagedListFromTheRecoveryLog) {
    const std::string Parsed = testsupport::MakeTempFolder("parsed") + "site/";
    testsupport::CopyTree(testsupport::ParseFixture() + "site/", Parsed);
    fs::remove_all(Parsed + "blocked.html");
    testsupport::ParseFolder(Parsed, testsupport::FixtureSettings(Parsed));

    testsupport::CopyTree(testsupport::ParseFixture() + "site/", Folder);
    fs::remove_all(Folder + "blocked.html");
    MakeTempFilesNewest(Folder);
    // The list was saved before the run fetched these files: it still waits
    // for them, and only the recovery log knows they arrived.
    std::string Recover;
    {
        auto List = testsupport::LoadFileList(Folder);
        for (int I = 0; I < List->Count(); ++I) {
            THeldRecord Item(*List, I);
            const std::string Local = Item->Destination();
            if (!Item->FileOnDisk() || !fs::exists(Local + ".temp") || Local.ends_with("big.zip"))
                continue;
            Recover += Item->URL() + "\r\n" + Local + "\r\n";
            Item->SetStatus(TDownloadState::NewWaiting);
            Item->SetFileOnDisk(false);
        }
        List->SaveToFile(DataFile("FileList.cfg"));
    }
    WriteFileText(DataFile("Recover.log"), Recover);

    // The page protected links lead to comes from the program's pages, as
    // the copy never had its first parse.
    const std::string SavedProgramFolder = ProgramFolder;
    ProgramFolder = testsupport::FixtureSettings(Folder).ProgramPages + "../";
    const auto Site = testsupport::FixtureSite(Folder);
    TReProcess Worker;
    std::vector<std::string> Operations;
    Worker.SetOnOperation([&](TReProcess& W) { Operations.push_back(W.OperationText()); });
    EXPECT_TRUE(Worker.Repair(*Site));
    ProgramFolder = SavedProgramFolder;

    EXPECT_EQ(Operations,
              (std::vector<std::string>{"Reading file list", "Reading recovery information",
                                        "Re-Parsing", "Finding new files", "Done"}));
    EXPECT_FALSE(fs::exists(DataFile("Recover.log")));
    const auto List = testsupport::LoadFileList(Folder);
    for (const char* Name : {"p10.html", "img/w1.gif", "other.test/ext.html", "page.php.30.html"}) {
        const int Index = List->IndexOfDestination(Folder + Name);
        ASSERT_NE(Index, -1) << Name;
        EXPECT_EQ(List->GetItem(Index)->Status(), TDownloadState::Success) << Name;
        EXPECT_TRUE(List->GetItem(Index)->FileOnDisk()) << Name;
    }
    EXPECT_EQ(UnresolvedLocalLinks(Folder), std::vector<std::string>{});

    // Every page as the parse thread wrote it from the complete list; only
    // the half-fetched files that the log does not name stay.
    auto Got = SiteFiles(Folder);
    auto Want = SiteFiles(Parsed);
    for (auto* Tree : {&Got, &Want})
        std::erase_if(*Tree,
                      [](const auto& Entry) { return Entry.first.starts_with("Siteloom/"); });
    EXPECT_EQ(DifferentFiles(Got, Want),
              (std::vector<std::string>{"missing.html.temp", "partial.html.temp"}));

    // The pages link to files that are not stored: they wait for an update.
    EXPECT_GT(Worker.NewFiles, 0);
}

// A copy moved to another folder without its file list: every file found
// becomes a record under the address it is guessed to come from, and the
// pages are rewritten against them.
TEST_F(ReProcess, ImportOfACopyFromAnotherFolderBrowsesOffline) {
    const std::string Original = testsupport::MakeTempFolder("original") + "site/";
    testsupport::MakeGoodCopy(Original);
    testsupport::CopyTree(Original, Folder);
    for (const char* Name : {"FileList.dat", "FileList.dat.bak", "Segments.dat"})
        fs::remove(DataFile(Name));
    const auto Site = testsupport::FixtureSite(Folder);

    TReProcess Worker;
    EXPECT_TRUE(Worker.Import(*Site));

    EXPECT_EQ(UnresolvedLocalLinks(Folder), std::vector<std::string>{});
    EXPECT_EQ(ListedAddress(Folder, "p1.html"), "http://site.test/p1.html");
    EXPECT_EQ(ListedAddress(Folder, "index.html"), "http://site.test/");
    EXPECT_EQ(ListedAddress(Folder, "sub/index.html"), "http://site.test/sub/");
    EXPECT_EQ(ListedAddress(Folder, "img/logo.gif"), "http://site.test/img/logo.gif");
    // ".test" is no host ending the guess knows: the folder is taken for one
    // of the start folder, and links to its files find them by their names.
    EXPECT_EQ(ListedAddress(Folder, "other.test/ext.html"), "http://site.test/other.test/ext.html");
    EXPECT_NE(
        ReadFileText(Folder + "index.html")
            .find("<a href=\"other.test/ext.html\"  siteloomwas=\"http://other.test/ext.html\" >"),
        std::string::npos);
    for (const std::string& Name : ListedFiles(Folder))
        EXPECT_FALSE(Name.starts_with("Siteloom/")) << Name;
    // The style sheet and the deep page link only to files whose addresses
    // the guess finds again: they come out as they were.
    const auto Before = SiteFiles(Original);
    for (const char* Name : {"css/site.css", "js/app.js"})
        EXPECT_EQ(ReadFileText(Folder + Name), Before.at(Name)) << Name;
    EXPECT_GT(Worker.NewFiles, 0);
    // The check finds a link whose file is gone.
    fs::remove(Folder + "img/photo.jpg");
    const auto Broken = UnresolvedLocalLinks(Folder);
    EXPECT_NE(std::find(Broken.begin(), Broken.end(), "index.html: img/photo.jpg"), Broken.end());
}

// A copy moved along with its file list needs no guessing: its pages come
// out as they were.
TEST_F(ReProcess, ImportOfACopyWithItsListChangesNoPage) {
    const std::string Original = testsupport::MakeTempFolder("original") + "site/";
    testsupport::MakeGoodCopy(Original);
    testsupport::CopyTree(Original, Folder);
    const auto Site = testsupport::FixtureSite(Folder);
    TReProcess Worker;
    EXPECT_TRUE(Worker.Import(*Site));
    auto Got = SiteFiles(Folder);
    auto Want = SiteFiles(Original);
    for (auto* Tree : {&Got, &Want})
        std::erase_if(*Tree,
                      [](const auto& Entry) { return Entry.first.starts_with("Siteloom/"); });
    EXPECT_EQ(DifferentFiles(Got, Want), std::vector<std::string>{});
}

TEST_F(ReProcess, FindNewFilesCountsOnlyLinksNotListedYet) {
    testsupport::MakeGoodCopy(Folder);
    const auto Site = testsupport::FixtureSite(Folder);
    const int Before = static_cast<int>(ListedFiles(Folder).size());
    TReProcess Worker;
    EXPECT_TRUE(Worker.Repair(*Site));
    EXPECT_GT(Worker.NewFiles, 0);
    EXPECT_EQ(static_cast<int>(ListedFiles(Folder).size()), Before + Worker.NewFiles);
    const auto List = testsupport::LoadFileList(Folder);
    EXPECT_EQ(List->GetItem(Before)->Status(), TDownloadState::NewWaiting);

    TReProcess Again;
    EXPECT_TRUE(Again.Repair(*Site));
    EXPECT_EQ(Again.NewFiles, 0);
}

TEST_F(ReProcess, CancelStopsThePassAfterTheFileInHandAndKeepsTheList) {
    testsupport::MakeGoodCopy(Folder);
    fs::remove(DataFile("FileList.dat.bak"));
    const auto Site = testsupport::FixtureSite(Folder);
    TReProcess Worker;
    Worker.SetOnProgress([](TReProcess& W) {
        if (W.Position == 2)
            W.SetAbort(true);
    });
    EXPECT_TRUE(Worker.ReParse(*Site));
    EXPECT_EQ(Worker.Position, 2);
    EXPECT_EQ(CountOf(ReadFileText(DataFile("Strip.log")), "File: "), 2);
    EXPECT_TRUE(fs::exists(DataFile("FileList.dat.bak")));
    EXPECT_FALSE(Site->Running());
}

TEST_F(ReProcess, AFileThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
    testsupport::MakeGoodCopy(Folder);
    // A name so long that no file can be written beside it to replace it.
    const std::string Long = std::string(240, 'x') + ".html";
    WriteFileText(Folder + Long, "<a href=\"http://site.test/p1.html\">p1</a>");
    {
        auto List = testsupport::LoadFileList(Folder);
        const int At =
            List->AddFile("http://site.test/" + Long, "", Folder + Long, 1, 0, 0, 0, "", 0);
        THeldRecord Item(*List, At);
        Item->SetStatus(TDownloadState::Success);
        Item->SetFileOnDisk(true);
        List->SaveToFile(DataFile("FileList.cfg"));
    }
    const auto Site = testsupport::FixtureSite(Folder);
    TReProcess Worker;
    std::vector<std::string> Messages;
    Worker.OnMessage = [&](const std::string& Text) { Messages.push_back(Text); };
    EXPECT_TRUE(Worker.ReParse(*Site));

    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].rfind("Error parsing file: " + Folder + Long + " Cannot create file", 0),
              0u)
        << Messages[0];
    EXPECT_EQ(Worker.ParseErrors(), 1);
    EXPECT_EQ(Worker.Position, Worker.Total);
    EXPECT_NE(ReadFileText(DataFile("Strip.log")).find("Parse error: " + Folder + Long + " "),
              std::string::npos);
    EXPECT_EQ(ReadFileText(Folder + Long), "<a href=\"http://site.test/p1.html\">p1</a>");
}

// A run that fails says so: never "Done", never a list saved over the one
// that could not be read, and the site free again.
TEST_F(ReProcess, AFailedRunReportsItsReason) {
    fs::create_directories(Folder + "Siteloom");
    WriteFileText(DataFile("FileList.cfg"), "URL=http://site.test/\r\nnonsense\r\n");
    const auto Site = testsupport::FixtureSite(Folder);
    TReProcess Worker;
    std::vector<std::string> Operations;
    Worker.SetOnOperation([&](TReProcess& W) { Operations.push_back(W.OperationText()); });
    EXPECT_FALSE(Worker.ReParse(*Site));
    EXPECT_TRUE(Worker.Failed());
    EXPECT_EQ(Worker.FailureText(), "Error in file: " + DataFile("FileList.cfg"));
    EXPECT_EQ(Operations, std::vector<std::string>{"Reading file list"});
    EXPECT_FALSE(Site->Running());
    EXPECT_FALSE(fs::exists(DataFile("FileList.dat")));
    EXPECT_EQ(ReadFileText(DataFile("FileList.cfg")), "URL=http://site.test/\r\nnonsense\r\n");
}

TEST_F(ReProcess, ARunningSiteIsRefused) {
    testsupport::MakeGoodCopy(Folder);
    const auto Site = testsupport::FixtureSite(Folder);
    Site->SetRunning(true);
    TReProcess Worker;
    EXPECT_FALSE(Worker.Repair(*Site));
    EXPECT_EQ(Worker.FailureText(), "The site is being downloaded.");
    EXPECT_TRUE(Site->Running());
    EXPECT_FALSE(fs::exists(DataFile("Strip.log")));

    const auto Nowhere = testsupport::FixtureSite("");
    EXPECT_FALSE(Worker.ReParse(*Nowhere));
    EXPECT_EQ(Worker.FailureText(), "The site has no folder.");
}

// In slices the run does the same work, one file at a time with no budget,
// and holds still after a message until it is asked for the next slice.
TEST_F(ReProcess, SlicesDoTheWorkOfOneRun) {
    testsupport::MakeGoodCopy(Folder);
    const auto Before = SiteFiles(Folder);
    const auto Site = testsupport::FixtureSite(Folder);
    TReProcess Worker;
    ASSERT_TRUE(Worker.Start(*Site, TReProcessStep::ReParseSteps));
    EXPECT_TRUE(Worker.Busy());
    EXPECT_TRUE(Site->Running());
    EXPECT_FALSE(Worker.Start(*Site, TReProcessStep::ReParseSteps));
    int Slices = 0;
    while (Worker.Step(std::chrono::milliseconds(0)))
        ++Slices;
    EXPECT_GT(Slices, Worker.Total);
    EXPECT_FALSE(Worker.Busy());
    EXPECT_FALSE(Site->Running());
    EXPECT_FALSE(Worker.Step());
    EXPECT_EQ(DifferentFiles(Before, SiteFiles(Folder)), std::vector<std::string>{});
}

// A worker destroyed in the middle of its run frees the site and keeps the
// list as far as it got.
TEST_F(ReProcess, DestroyingARunningWorkerEndsItsRun) {
    testsupport::MakeGoodCopy(Folder);
    fs::remove(DataFile("FileList.dat.bak"));
    const auto Site = testsupport::FixtureSite(Folder);
    {
        TReProcess Worker;
        ASSERT_TRUE(Worker.Start(*Site, TReProcessStep::RepairSteps));
        for (int I = 0; I < 6; ++I)
            Worker.Step(std::chrono::milliseconds(0));
        EXPECT_TRUE(Site->Running());
    }
    EXPECT_FALSE(Site->Running());
    EXPECT_TRUE(fs::exists(DataFile("FileList.dat.bak")));
}

} // namespace
