#include "engine/parse/SiteParse.h"
#include "foundation/DateTime.h"
#include "foundation/StringUtil.h"
#include "sites/DiskFileList.h"
#include "sites/FileList.h"
#include "tests/engine/ParseSiteSupport.h"
#include "tests/support/FileText.h"
#include "tests/support/FixedClock.h"
#include "tests/support/TempHome.h"
#include "tests/support/UnfinishedFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::DifferentFiles;
using testsupport::FixtureSettings;
using testsupport::ParsedCopy;
using testsupport::ParseFolder;

using TTree = std::map<std::string, std::string>;

// No process has this number.
const std::string DeadProcess = "2147483646";

// A copy whose pages are named by their type, as a download leaves it for
// its parse: "index.php", the pages "p1.php" to "p8.php" (all answered as
// pages, so stored as "p1.php.html") and a picture "img.php" (stored as
// "img.png").
std::string MakeSite(const std::string& Hint) {
    const std::string Folder = testsupport::MakeTempFolder(Hint) + "site/";
    fs::create_directories(Folder + "Siteloom");
    TDiskFileList List("", Folder);
    std::vector<std::string> Names = {"index.php"};
    for (int Page = 1; Page <= 8; ++Page)
        Names.push_back("p" + std::to_string(Page) + ".php");
    std::string Links;
    for (const std::string& Name : Names)
        Links += "<a href=" + Name + ">x</a>";
    Links += "<img src=img.php>";
    const auto Add = [&](const std::string& Name, const std::string& Type,
                         const std::string& Text) {
        auto Item = List.GetItem(
            List.AddFile("http://site.test/" + Name, "", Folder + Name, 0, 0, 0, -1, "", 0));
        Item->SetStatus(TDownloadState::Success);
        Item->SetFileOnDisk(true);
        Item->SetContinueThisGo(true);
        Item->SetFileType(Type);
        testsupport::WriteFileText(Folder + Name + ".temp", Text);
    };
    for (std::size_t I = 0; I < Names.size(); ++I) {
        Add(Names[I], "text/html", Links);
        if (I == 4)
            Add("img.php", "image/png", "png");
    }
    List.SaveToFile(Folder + "Siteloom/FileList.cfg");
    return Folder;
}

TSiteParseSettings Settings(const std::string& Folder) {
    TSiteParseSettings Settings = FixtureSettings(Folder);
    Settings.NextToParse = 0;
    Settings.ChangeExtensions = true;
    return Settings;
}

// The parse killed after its record Stop: it stops there, and the disk is
// left as a kill leaves it: the file list as the download saved it (the
// names it gave, no parse result), no new PageLinks.dat, and half-written
// copies of the next pages and of PageLinks.dat under the hidden names they
// are written through.
void KilledParse(const std::string& Folder, int Stop) {
    const auto List = testsupport::LoadFileList(Folder);
    TSiteData Job(nullptr, *List, TSiteAction::Strip, 1, Settings(Folder));
    testsupport::TRecordedProgress Progress(&Job);
    Progress.Stop = [Stop](int Done) { return Done == Stop; };
    ParseSite(Job, Progress);
    fs::remove(Folder + "Siteloom/PageLinks.dat");
    testsupport::WriteFileText(Folder + "Siteloom/.PageLinks.dat." + DeadProcess + "-0.part",
                               "half");
    for (int Index = Stop; Index < List->Count(); ++Index) {
        const auto Item = List->GetItem(Index);
        const std::string Name = Item->FileType() == "text/html"
                                     ? fs::path(Item->Destination()).filename().string() + ".html"
                                     : "img.png";
        testsupport::WriteFileText(Folder + "." + Name + "." + DeadProcess + "-" +
                                       std::to_string(Index) + ".part",
                                   "half");
    }
}

// A parse killed after any of its records, whose names by type the file list
// does not hold yet, is continued into the copy of a parse never stopped,
// with nothing left of the kill.
TEST(InterruptedParse, AParseKilledAfterAnyRecordContinuesIntoTheWholeCopy) {
    testsupport::FixedClock Clock(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    const std::string Whole = MakeSite("whole");
    EXPECT_EQ(ParseFolder(Whole, Settings(Whole), {}, TSiteAction::Strip),
              (TSiteParseResult{0, 0}));
    const TTree Expected = ParsedCopy(Whole);
    ASSERT_TRUE(Expected.contains("p1.php.html"));
    ASSERT_TRUE(Expected.contains("img.png"));
    const int Count = testsupport::LoadFileList(Whole)->Count();
    for (int Stop = 1; Stop < Count; ++Stop) {
        SCOPED_TRACE(Stop);
        const std::string Folder = MakeSite("killed" + std::to_string(Stop));
        KilledParse(Folder, Stop);
        EXPECT_EQ(ParseFolder(Folder, Settings(Folder), {}, TSiteAction::ContinueStrip),
                  (TSiteParseResult{0, 0}));
        EXPECT_EQ(DifferentFiles(ParsedCopy(Folder), Expected), std::vector<std::string>{});
        EXPECT_EQ(testsupport::UnfinishedFiles(Folder), std::vector<std::string>{});
    }
}

// The hidden files a killed program left while it wrote a file of the copy
// go with the next parse that writes that file; those of a program still
// running, and any other file, stay.
TEST(InterruptedParse, HalfWrittenCopiesOfAKilledProgramGo) {
    const std::string Folder = testsupport::MakeTempFolder("parts") + "site/";
    testsupport::CopyTree(testsupport::ParseFixture() + "site/", Folder);
    // Process 1 always runs.
    const std::map<std::string, bool> Stays = {
        {".p3.html." + DeadProcess + "-0.part", false},
        {"docs/.index.html." + DeadProcess + "-12.part", false},
        {".p1.html." + DeadProcess + "-4.part", false},
        {"Siteloom/.PageLinks.dat." + DeadProcess + "-2.part", false},
        {".p3.html.1-3.part", true},
        {".p3.html.notes.part", true},
        {".unknown.html." + DeadProcess + "-0.part", true},
    };
    for (const auto& [Name, Stay] : Stays)
        testsupport::WriteFileText(Folder + Name, "half");
    ParseFolder(Folder, FixtureSettings(Folder));
    for (const auto& [Name, Stay] : Stays)
        EXPECT_EQ(fs::exists(Folder + Name), Stay) << Name;
}

} // namespace
