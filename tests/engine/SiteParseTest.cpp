#include "engine/parse/SiteParse.h"
#include "foundation/DateTime.h"
#include "foundation/StringUtil.h"
#include "sites/DiskFileList.h"
#include "sites/FileList.h"
#include "tests/engine/ParseSiteSupport.h"
#include "tests/support/DialProtectionLevel.h"
#include "tests/support/FileText.h"
#include "tests/support/FixedClock.h"
#include "tests/support/TempHome.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::DifferentFiles;
using testsupport::FixtureSettings;
using testsupport::ParseFixture;
using testsupport::ParseFolder;
using testsupport::ReadFileText;
using testsupport::ReadTree;

using TTree = std::map<std::string, std::string>;

// The stored site copied into a fresh folder.
class SiteParse : public ::testing::Test {
protected:
    SiteParse()
        : Folder(testsupport::MakeTempFolder("parse") + "site/"),
          Clock(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)), Level(3) {
        testsupport::CopyTree(ParseFixture() + "site/", Folder);
    }

    // The site folder as the expected tree holds it: the log names the folder
    // "<site>/", and the backup of the file list is the list before the run.
    // The pages' links kept for the next parse name inodes and times.
    TTree Result() const {
        TTree Tree = ReadTree(Folder);
        auto Log = Tree.find("Siteloom/Parse.log");
        if (Log != Tree.end())
            Log->second = ReplaceString(Log->second, Folder, "<site>/");
        Tree.erase("Siteloom/FileList.dat.bak");
        Tree.erase("Siteloom/PageLinks.dat");
        return Tree;
    }

    static TTree WithoutLog(TTree Tree) {
        Tree.erase("Siteloom/Parse.log");
        return Tree;
    }

    const std::string Folder;
    testsupport::FixedClock Clock;
    testsupport::TDialProtectionLevel Level;
};

TTree ExpectedTree() {
    return ReadTree(ParseFixture() + "expected/");
}

// Writing TARNWICK_UPDATE_EXPECTED=1 into the environment makes the test
// store what it got as the expected tree, to be reviewed before it is kept.
void CompareWithExpected(const TTree& Got) {
    if (std::getenv("TARNWICK_UPDATE_EXPECTED") != nullptr) {
        const std::string Expected = ParseFixture() + "expected/";
        fs::remove_all(Expected);
        for (const auto& [Name, Bytes] : Got) {
            if (Name.back() == '/') {
                fs::create_directories(Expected + Name);
                continue;
            }
            fs::create_directories(fs::path(Expected + Name).parent_path());
            testsupport::WriteFileText(Expected + Name, Bytes);
        }
        GTEST_SKIP() << "expected tree written";
    }
    EXPECT_EQ(DifferentFiles(Got, ExpectedTree()), std::vector<std::string>{});
}

TEST_F(SiteParse, ParsesTheStoredSiteToTheExpectedBytes) {
    const TSiteParseResult Result = ParseFolder(Folder, FixtureSettings(Folder));
    // One page could not be written (a folder stands in its place).
    EXPECT_EQ(Result, (TSiteParseResult{11, 0}));
    CompareWithExpected(this->Result());

    // What the expected tree shows, spelt out.
    // The file fetched again below the old position is in place too.
    EXPECT_NE(ReadFileText(Folder + "p2.html").find("fetched again"), std::string::npos);
    EXPECT_FALSE(fs::exists(Folder + "p2.html.temp"));
    // Half-fetched files are gone, also below the old position.
    EXPECT_FALSE(fs::exists(Folder + "missing.html.temp"));
    EXPECT_FALSE(fs::exists(Folder + "partial.html.temp"));
    // The part files of the paused download are kept as they were.
    EXPECT_EQ(ReadFileText(Folder + "big.zip.temp"),
              ReadFileText(ParseFixture() + "site/big.zip.temp"));
    EXPECT_EQ(ReadFileText(Folder + "big.zip.temp.1"),
              ReadFileText(ParseFixture() + "site/big.zip.temp.1"));
    EXPECT_FALSE(fs::exists(Folder + "big.zip"));
    // The page that failed keeps its fetched copy for the next run.
    EXPECT_EQ(ReadFileText(Folder + "blocked.html.temp"),
              ReadFileText(ParseFixture() + "site/blocked.html.temp"));
    EXPECT_TRUE(fs::is_directory(Folder + "blocked.html"));
    // The page the protected links open comes from the program's pages.
    EXPECT_EQ(ReadFileText(Folder + "Siteloom/protected.html"),
              ReadFileText(FixtureSettings(Folder).ProgramPages + "protected.html"));

    const std::string Log = ReadFileText(Folder + "Siteloom/Parse.log");
    EXPECT_EQ(Log.rfind("2024-03-05 14:07:09Log file opened\r\n", 0), 0u) << Log;
    EXPECT_NE(Log.find("Parsing error: "), std::string::npos);
    EXPECT_NE(Log.find(" on " + Folder + "blocked.html (Success)\r\n"), std::string::npos);
    EXPECT_NE(Log.find("Not Success: http://site.test/login.php?user=*****&pass=*****\r\n"),
              std::string::npos);
    EXPECT_NE(Log.find("Not Success: http://bob:*****@site.test/private.html\r\n"),
              std::string::npos);
    EXPECT_EQ(Log.find("hunter2"), std::string::npos);
    EXPECT_EQ(Log.find("secret"), std::string::npos);
    EXPECT_TRUE(Log.ends_with("2024-03-05 14:07:09 Parsing complete\r\n")) << Log;

    const auto List = testsupport::LoadFileList(Folder);
    EXPECT_EQ(List->GetItem(List->IndexOfDestination(Folder + "blocked.html"))->Status(),
              TDownloadState::NewWaiting);
}

TEST_F(SiteParse, ParsingAgainChangesNothing) {
    ParseFolder(Folder, FixtureSettings(Folder));
    const TTree First = Result();
    TSiteParseSettings Again = FixtureSettings(Folder);
    Again.NextToParse = 0;
    EXPECT_EQ(ParseFolder(Folder, Again, {}, TSiteAction::Strip), (TSiteParseResult{11, 0}));
    // Only the log tells of the second parse.
    EXPECT_EQ(DifferentFiles(Result(), First), std::vector<std::string>{"Siteloom/Parse.log"});
}

// An update or a continue brings the links of the stored copies it did not
// fetch again up to date in place. Done once, the copies are up to date: a
// second time writes no file at all (each keeps its inode and its date).
TEST_F(SiteParse, StoredCopiesBroughtUpToDateAreNotWrittenAgain) {
    ParseFolder(Folder, FixtureSettings(Folder));
    TSiteParseSettings Again = FixtureSettings(Folder);
    Again.NextToParse = 0;
    ParseFolder(Folder, Again);
    const TTree Refreshed = WithoutLog(Result());
    std::map<std::string, fs::file_time_type> Written;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder))
        if (Entry.is_regular_file())
            Written[Entry.path().string()] = Entry.last_write_time();

    EXPECT_EQ(ParseFolder(Folder, Again), (TSiteParseResult{11, 0}));
    EXPECT_EQ(DifferentFiles(WithoutLog(Result()), Refreshed), std::vector<std::string>{});
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
        const std::string Name = Entry.path().string();
        if (Entry.is_regular_file() && Name.find("/Siteloom/") == std::string::npos) {
            EXPECT_EQ(Entry.last_write_time(), Written.at(Name)) << Name;
        }
    }
}

// An update reads no stored page whose file is the one the last parse wrote
// and whose links answer as they did then; the copy it leaves is the one a
// parse reading every page leaves. A link target gone rewrites the pages
// that link to it, and those alone.
TEST_F(SiteParse, AnUpdateReadsOnlyThePagesWhoseLinksAnswerDifferently) {
    ParseFolder(Folder, FixtureSettings(Folder));
    TSiteParseSettings Again = FixtureSettings(Folder);
    Again.NextToParse = 0;
    const auto Update = [&Again](const std::string& Site) {
        return testsupport::ParseUpdate(Site, Again);
    };
    // The first update may read a page whose links the first parse read in
    // another form; from then on every page is kept.
    Update(Folder);
    const std::int64_t AllKept = Update(Folder);
    EXPECT_GT(AllKept, 20);
    EXPECT_EQ(Update(Folder), AllKept);

    {
        const auto List = testsupport::LoadFileList(Folder);
        auto Gone = List->GetItem(List->IndexOfDestination(Folder + "p1.html"));
        Gone->SetStatus(TDownloadState::Failed);
        Gone->SetFileOnDisk(false);
        List->SaveToFile(Folder + "Siteloom/FileList.cfg");
    }
    // The same folder parsed with every page read: a copy has other inodes,
    // so none of its pages matches what was kept.
    const std::string Full = testsupport::MakeTempFolder("parse-full") + "site/";
    testsupport::CopyTree(Folder, Full);
    const TTree Before = WithoutLog(Result());
    std::map<std::string, fs::file_time_type> Written;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder))
        if (Entry.is_regular_file())
            Written[Entry.path().string()] = Entry.last_write_time();

    const std::int64_t Kept = Update(Folder);
    EXPECT_EQ(Update(Full), 0);
    const TTree After = WithoutLog(Result());
    TTree FullTree = ReadTree(Full);
    FullTree.erase("Siteloom/Parse.log");
    FullTree.erase("Siteloom/FileList.dat.bak");
    FullTree.erase("Siteloom/PageLinks.dat");
    EXPECT_EQ(DifferentFiles(After, FullTree), (std::vector<std::string>{}));
    // Only the pages linking to the gone page were read, and only those
    // whose text changed were written.
    const std::vector<std::string> Changed = DifferentFiles(After, Before);
    EXPECT_FALSE(Changed.empty());
    EXPECT_LE(Kept, AllKept - static_cast<std::int64_t>(Changed.size()));
    EXPECT_GT(Kept, AllKept / 2);
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
        const std::string Name = Entry.path().string();
        if (Entry.is_regular_file() && Name.find("/Siteloom/") == std::string::npos) {
            const bool Rewritten = std::find(Changed.begin(), Changed.end(),
                                             Name.substr(Folder.size())) != Changed.end();
            EXPECT_EQ(Entry.last_write_time() != Written.at(Name), Rewritten) << Name;
        }
    }
}

// An update hands every stored page back as its ".temp" copy: parsing the
// good copy again must give the same bytes.
TEST_F(SiteParse, ReparsingTheGoodCopyGivesTheSameBytes) {
    // A good copy: nothing stands in the way of the page that fails above.
    fs::remove_all(Folder + "blocked.html");
    EXPECT_EQ(ParseFolder(Folder, FixtureSettings(Folder)), (TSiteParseResult{0, 0}));
    const TTree First = WithoutLog(Result());
    int Handed = 0;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
        const std::string Name = Entry.path().string();
        if (Entry.is_regular_file() && Name.find("/Siteloom/") == std::string::npos &&
            (Name.ends_with(".html") || Name.ends_with(".js") || Name.ends_with(".css"))) {
            fs::copy_file(Name, Name + ".temp");
            ++Handed;
        }
    }
    EXPECT_GT(Handed, 25);
    TSiteParseSettings Again = FixtureSettings(Folder);
    Again.NextToParse = 0;
    ParseFolder(Folder, Again);
    EXPECT_EQ(DifferentFiles(WithoutLog(Result()), First), std::vector<std::string>{});
}

TEST_F(SiteParse, AStoppedParseContinuedEndsWithTheSameFiles) {
    const TTree Expected = WithoutLog(ExpectedTree());
    // Stops before the old position, just after it, in the middle and before
    // the last record.
    for (const int StopAfter : {3, 7, 20, 40, 43}) {
        SCOPED_TRACE(StopAfter);
        fs::remove_all(Folder);
        testsupport::CopyTree(ParseFixture() + "site/", Folder);
        const TSiteParseResult Stopped = ParseFolder(
            Folder, FixtureSettings(Folder), [StopAfter](int Done) { return Done == StopAfter; });
        // Records the stopped parse never reached are not skipped next time.
        EXPECT_EQ(Stopped.NextToParse, std::max(StopAfter, 6));
        TSiteParseSettings Continued = FixtureSettings(Folder);
        Continued.NextToParse = Stopped.NextToParse;
        ParseFolder(Folder, Continued);
        EXPECT_EQ(DifferentFiles(WithoutLog(Result()), Expected), std::vector<std::string>{});
    }
}

TEST_F(SiteParse, ReportsProgressAsTheRecordsGo) {
    const auto List = testsupport::LoadFileList(Folder);
    TSiteData Job(nullptr, *List, TSiteAction::ContinueStrip, 1, FixtureSettings(Folder));
    testsupport::TRecordedProgress Progress(&Job);
    ParseSite(Job, Progress);
    ASSERT_EQ(Progress.Steps.size(), 46u);
    EXPECT_EQ(Progress.Steps.front(), "begin");
    EXPECT_EQ(Progress.Steps[1], "0");
    EXPECT_EQ(Progress.Steps[22], std::to_string(21 * 100 / 44));
    EXPECT_EQ(Progress.Steps[44], std::to_string(43 * 100 / 44));
    EXPECT_EQ(Progress.Steps.back(), "end");
}

TEST_F(SiteParse, KeepsTempFilesWhenAskedTo) {
    TSiteParseSettings Settings = FixtureSettings(Folder);
    Settings.DontDeleteTempFiles = true;
    ParseFolder(Folder, Settings);
    EXPECT_TRUE(fs::exists(Folder + "partial.html.temp"));
    EXPECT_TRUE(fs::exists(Folder + "missing.html.temp"));
}

TEST_F(SiteParse, AFailedCopyOfTheProtectionPageIsLogged) {
    TSiteParseSettings Settings = FixtureSettings(Folder);
    Settings.ProgramPages = Folder + "nowhere/";
    ParseFolder(Folder, Settings);
    EXPECT_FALSE(fs::exists(Folder + "Siteloom/protected.html"));
    EXPECT_NE(ReadFileText(Folder + "Siteloom/Parse.log").find("Unable to copy dial protect file"),
              std::string::npos);
}

TEST_F(SiteParse, AnExistingProtectionPageStays) {
    testsupport::WriteFileText(Folder + "Siteloom/protected.html", "the user's own");
    ParseFolder(Folder, FixtureSettings(Folder));
    EXPECT_EQ(ReadFileText(Folder + "Siteloom/protected.html"), "the user's own");
}

TEST_F(SiteParse, AnUnreadableSegmentsFileKeepsEveryUnfinishedFile) {
    testsupport::WriteFileText(Folder + "Siteloom/Segments.dat", "Segment\r\n");
    ParseFolder(Folder, FixtureSettings(Folder));
    EXPECT_TRUE(fs::exists(Folder + "partial.html.temp"));
    EXPECT_TRUE(fs::exists(Folder + "big.zip.temp"));
    // Fetched files are finished as ever.
    EXPECT_FALSE(fs::exists(Folder + "p3.html.temp"));
    EXPECT_TRUE(fs::exists(Folder + "p3.html"));
}

TEST_F(SiteParse, TheOlderRewriterIsUsedWhenTheJobSaysSo) {
    const std::string Fast = testsupport::MakeTempFolder("fast") + "site/";
    testsupport::CopyTree(ParseFixture() + "site/", Fast);
    ParseFolder(Fast, FixtureSettings(Fast));
    TSiteParseSettings Settings = FixtureSettings(Folder);
    Settings.UseFastStripParser = false;
    ParseFolder(Folder, Settings);
    const std::string Older = ReadFileText(Folder + "p3.html");
    EXPECT_NE(Older, ReadFileText(Fast + "p3.html"));
    // Its links lead to the same local files.
    EXPECT_NE(Older.find("href=\"p4.html\""), std::string::npos) << Older;
    EXPECT_NE(Older.find("href=\"docs/index.html\""), std::string::npos) << Older;
}

// A site whose pages are named by their type: "list.php" and "item.php"
// were fetched as pages (and marked so), so they are stored as ".html".
class TypeNamedSite : public ::testing::Test {
protected:
    TypeNamedSite() : Folder(testsupport::MakeTempFolder("types") + "site/") {
        fs::create_directories(Folder + "Siteloom");
        TDiskFileList List("", Folder);
        Page(List, "http://site.test/", "index.html",
             "<a href=list.php>l</a><a href=item.php>i</a>");
        Page(List, "http://site.test/list.php", "list.php", "<a href=item.php>i</a>",
             TFileFlag::NewExtension);
        Page(List, "http://site.test/item.php", "item.php", "<a href=list.php>l</a>",
             TFileFlag::NewExtension);
        List.SaveToFile(Folder + "Siteloom/FileList.cfg");
        Settings = FixtureSettings(Folder);
        Settings.NextToParse = 0;
        Settings.ChangeExtensions = true;
    }

    void Page(TDiskFileList& List, const std::string& URL, const std::string& Name,
              const std::string& Text, TFileFlags Flags = 0) {
        auto Item = List.GetItem(List.AddFile(URL, "", Folder + Name, 0, 0, 0, -1, "", Flags));
        Item->SetStatus(TDownloadState::Success);
        Item->SetFileOnDisk(true);
        Item->SetFileType("text/html");
        testsupport::WriteFileText(Folder + Name + ".temp", Text);
    }

    std::vector<std::string> Destinations() const {
        const auto List = testsupport::LoadFileList(Folder);
        std::vector<std::string> Names;
        for (int I = 0; I < List->Count(); ++I)
            Names.push_back(List->GetItem(I)->Destination().substr(Folder.size()));
        return Names;
    }

    const std::string Folder;
    TSiteParseSettings Settings;
};

TEST_F(TypeNamedSite, FilesAndLinksTakeTheTypeNames) {
    ParseFolder(Folder, Settings);
    EXPECT_EQ(Destinations(), (std::vector<std::string>{"index.html", "list.html", "item.html"}));
    EXPECT_EQ(ReadFileText(Folder + "list.html"),
              "<a href=\"item.html\"  siteloomwas=\"item.php\" >i</a>");
    EXPECT_NE(ReadFileText(Folder + "index.html").find("href=\"list.html\""), std::string::npos);
    EXPECT_FALSE(fs::exists(Folder + "list.php"));
}

// A stop renames only the records parsed before it: the others keep the
// names their ".temp" copies stand under, and a continue ends as one parse.
TEST_F(TypeNamedSite, AStopRenamesOnlyWhatWasParsed) {
    const std::string Whole = testsupport::MakeTempFolder("whole") + "site/";
    testsupport::CopyTree(Folder, Whole);
    TSiteParseSettings WholeSettings = Settings;
    WholeSettings.Folder = Whole;
    ParseFolder(Whole, WholeSettings);

    const TSiteParseResult Stopped =
        ParseFolder(Folder, Settings, [](int Done) { return Done == 2; });
    EXPECT_EQ(Stopped.NextToParse, 2);
    EXPECT_EQ(Destinations(), (std::vector<std::string>{"index.html", "list.html", "item.php"}));
    EXPECT_TRUE(fs::exists(Folder + "item.php.temp"));
    Settings.NextToParse = Stopped.NextToParse;
    ParseFolder(Folder, Settings);
    // The pages' links kept for the next parse name inodes and times.
    EXPECT_EQ(DifferentFiles(ReadTree(Folder), ReadTree(Whole)),
              (std::vector<std::string>{"Siteloom/FileList.dat.bak", "Siteloom/PageLinks.dat",
                                        "Siteloom/Parse.log"}));
}

// Pages named by their type whose new names clash ("a.php" and "a.asp" both
// become "a.html"; "img.php" becomes "img.png", the name of another file),
// each page linking to the others in another order, so that which page asks
// first for a name depends on which is parsed first.
class ClashingTypeNames : public ::testing::Test {
protected:
    ClashingTypeNames() : Clock(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)) {}

    static std::string MakeSite(const std::string& Name) {
        const std::string Folder = testsupport::MakeTempFolder(Name) + "site/";
        fs::create_directories(Folder + "Siteloom");
        std::vector<std::string> Targets = {"a.php", "a.asp", "b.php", "img.php", "img.png"};
        for (int Page = 1; Page <= 16; ++Page)
            Targets.push_back("p" + std::to_string(Page) + ".php");
        const auto Links = [&Targets](std::size_t From) {
            std::string Text;
            for (std::size_t I = 0; I < Targets.size(); ++I)
                Text += "<a href=" + Targets[(From + I) % Targets.size()] + ">x</a>";
            return Text;
        };
        TDiskFileList List("", Folder);
        const auto Add = [&](const std::string& File, const std::string& Type,
                             const std::string& Text, TFileFlags Flags) {
            auto Item = List.GetItem(List.AddFile("http://site.test/" + File, "", Folder + File, 0,
                                                  0, 0, -1, "", Flags));
            Item->SetStatus(TDownloadState::Success);
            Item->SetFileOnDisk(true);
            Item->SetFileType(Type);
            testsupport::WriteFileText(Folder + File + ".temp", Text);
        };
        Add("index.html", "text/html", Links(0), 0);
        for (std::size_t I = 0; I < Targets.size(); ++I) {
            const std::string& File = Targets[I];
            if (File.starts_with("img"))
                Add(File, "image/png", "png", 0);
            else
                Add(File, "text/html", Links(Targets.size() - I),
                    File == "b.php" ? TFileFlags(0) : TFileFlag::NewExtension);
        }
        List.SaveToFile(Folder + "Siteloom/FileList.cfg");
        return Folder;
    }

    static TSiteParseSettings Settings(const std::string& Folder, int Workers) {
        TSiteParseSettings Settings = FixtureSettings(Folder);
        Settings.NextToParse = 0;
        Settings.ChangeExtensions = true;
        Settings.Workers = Workers;
        return Settings;
    }

    // The copy and its file list; the log with the folder taken out.
    static TTree Copy(const std::string& Folder) {
        TTree Tree = ReadTree(Folder);
        Tree["Siteloom/Parse.log"] = ReplaceString(Tree["Siteloom/Parse.log"], Folder, "<site>/");
        Tree.erase("Siteloom/FileList.dat.bak");
        Tree.erase("Siteloom/PageLinks.dat");
        return Tree;
    }

    testsupport::FixedClock Clock;
};

TEST_F(ClashingTypeNames, OneWorkerOrSeveralGiveTheSameCopy) {
    const std::string One = MakeSite("one");
    EXPECT_EQ(ParseFolder(One, Settings(One, 1)), (TSiteParseResult{0, 0}));
    const TTree Expected = Copy(One);
    // Every link leads to a file of the copy, under the name it was written.
    int Links = 0;
    for (const auto& [Name, Bytes] : Expected) {
        if (!Name.ends_with(".html") || Name.starts_with("Siteloom/"))
            continue;
        for (std::size_t At = Bytes.find("href=\""); At != std::string::npos;
             At = Bytes.find("href=\"", At + 1)) {
            const std::size_t Begin = At + 6;
            const std::string Target = Bytes.substr(Begin, Bytes.find('"', Begin) - Begin);
            EXPECT_TRUE(fs::is_regular_file(One + Target)) << Name << " links to " << Target;
            ++Links;
        }
    }
    EXPECT_EQ(Links, 20 * 21);
    EXPECT_TRUE(fs::exists(One + "b.php.html"));
    EXPECT_TRUE(fs::exists(One + "a.html"));
    for (const int Workers : {2, 3, 8}) {
        SCOPED_TRACE(Workers);
        const std::string Many = MakeSite("many" + std::to_string(Workers));
        EXPECT_EQ(ParseFolder(Many, Settings(Many, Workers)), (TSiteParseResult{0, 0}));
        EXPECT_EQ(DifferentFiles(Copy(Many), Expected), std::vector<std::string>{});
    }
}

// Workers run ahead of the records done: what they did past a stop must not
// keep the continue from ending as one whole parse.
TEST_F(ClashingTypeNames, AStopWithSeveralWorkersContinuesToTheSameCopy) {
    const std::string Whole = MakeSite("whole");
    ParseFolder(Whole, Settings(Whole, 4));
    TTree Expected = Copy(Whole);
    Expected.erase("Siteloom/Parse.log");
    for (const int StopAfter : {1, 6, 20}) {
        SCOPED_TRACE(StopAfter);
        const std::string Folder = MakeSite("stop" + std::to_string(StopAfter));
        const TSiteParseResult Stopped = ParseFolder(
            Folder, Settings(Folder, 4), [StopAfter](int Done) { return Done == StopAfter; });
        EXPECT_EQ(Stopped.NextToParse, StopAfter);
        // Every record from the stop on still has its fetched copy.
        const auto List = testsupport::LoadFileList(Folder);
        for (int Index = StopAfter; Index < List->Count(); ++Index)
            EXPECT_TRUE(fs::exists(List->GetItem(Index)->Destination() + ".temp")) << Index;
        TSiteParseSettings Continued = Settings(Folder, 4);
        Continued.NextToParse = Stopped.NextToParse;
        EXPECT_EQ(ParseFolder(Folder, Continued), (TSiteParseResult{0, 0}));
        TTree Got = Copy(Folder);
        Got.erase("Siteloom/Parse.log");
        EXPECT_EQ(DifferentFiles(Got, Expected), std::vector<std::string>{});
    }
}

} // namespace

// A copy of the protection page that a killed program left half-written is
// removed by the next parse; a copy another running program is writing, and
// any other file, stay.
TEST_F(SiteParse, PartFilesOfAnInterruptedCopyOfTheProtectionPageGo) {
    const std::string Data = Folder + "Siteloom/";
    // No process has that number; process 1 always runs.
    const std::map<std::string, bool> Stays = {
        {".protected.html.2147483646-0.part", false}, {".protected.html.2147483646-17.part", false},
        {".protected.html.1-3.part", true},           {".protected.html.notes.part", true},
        {"protected.html.2147483646-0.part", true},   {".FileList.dat.2147483646-0.part", true},
    };
    fs::create_directories(Data);
    for (const auto& [Name, Stay] : Stays)
        testsupport::WriteFileText(Data + Name, "half");
    ParseFolder(Folder, FixtureSettings(Folder));
    for (const auto& [Name, Stay] : Stays)
        EXPECT_EQ(fs::exists(Data + Name), Stay) << Name;
    EXPECT_EQ(ReadFileText(Data + "protected.html"),
              ReadFileText(FixtureSettings(Folder).ProgramPages + "protected.html"));
}
