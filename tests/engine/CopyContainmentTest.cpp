#include "engine/DLEngine.h"
#include "foundation/GlobalNames.h"
#include "sites/CopyLock.h"
#include "tests/engine/SiteRunFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

using testsupport::HttpTestRequest;
using testsupport::HttpTestResponse;
using testsupport::SiteRunFixture;

namespace fs = std::filesystem;

namespace {

// Every entry below Folder, never entering a link: a file by its bytes, a
// link by its target, a folder by its name.
std::map<std::string, std::string> Snapshot(const std::string& Folder) {
    std::map<std::string, std::string> Entries;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
        const std::string Name = Entry.path().string().substr(Folder.size());
        if (Entry.is_symlink())
            Entries[Name] = "link to " + fs::read_symlink(Entry.path()).string();
        else if (Entry.is_directory())
            Entries[Name] = "folder";
        else
            Entries[Name] = testsupport::ReadFileText(Entry.path().string());
    }
    return Entries;
}

// The links of the snapshot Before still stand in Folder as they were.
void ExpectLinksKept(const std::string& Folder, const std::map<std::string, std::string>& Before) {
    const std::map<std::string, std::string> Now = Snapshot(Folder);
    for (const auto& [Name, What] : Before) {
        if (What.starts_with("link to ")) {
            const auto Found = Now.find(Name);
            EXPECT_TRUE(Found != Now.end() && Found->second == What) << Name;
        }
    }
}

void WriteText(const std::string& Name, const std::string& Text) {
    fs::create_directories(fs::path(Name).parent_path());
    std::ofstream(Name, std::ios::binary) << Text;
}

} // namespace

// An update of a copy in which the user (or anyone) put symbolic links that
// lead out of it: nothing outside is written, renamed or deleted, and the
// links themselves stay.
TEST(CopyContainment, AnUpdateNeverChangesAnythingThroughASymbolicLink) {
    struct Case {
        std::string Name;
        int Status; // what the server answers the update for every file
        // Puts the links in place in the copy, with their sentinels outside.
        std::function<void(const std::string& Folder, const std::string& Outside)> Plant;
        bool Refused = false; // the run does not start at all
    };
    const std::vector<Case> Cases = {
        {"a folder, gone from the server", 404,
         [](const std::string& Folder, const std::string& Outside) {
             fs::remove_all(Folder + "sub");
             WriteText(Outside + "sub/a.html", "theirs a");
             WriteText(Outside + "sub/b.png", "theirs b");
             fs::create_directory_symlink(Outside + "sub", Folder + "sub");
         }},
        {"a folder, changed on the server", 200,
         [](const std::string& Folder, const std::string& Outside) {
             fs::remove_all(Folder + "sub");
             WriteText(Outside + "sub/a.html", "theirs a");
             fs::create_directory_symlink(Outside + "sub", Folder + "sub");
         }},
        {"a file, gone from the server", 404,
         [](const std::string& Folder, const std::string& Outside) {
             fs::remove(Folder + "file.png");
             WriteText(Outside + "file.txt", "theirs");
             fs::create_symlink(Outside + "file.txt", Folder + "file.png");
         }},
        {"a file, the server failing", 503,
         [](const std::string& Folder, const std::string& Outside) {
             fs::remove(Folder + "file.png");
             WriteText(Outside + "file.txt", "theirs");
             fs::create_symlink(Outside + "file.txt", Folder + "file.png");
         }},
        {"a part file", 200,
         [](const std::string& Folder, const std::string& Outside) {
             WriteText(Outside + "part.txt", "theirs");
             fs::create_symlink(Outside + "part.txt", Folder + "file.png.temp.part");
         }},
        {"the data folder", 200,
         [](const std::string& Folder, const std::string& Outside) {
             fs::rename(Folder + "Siteloom", Outside + "data");
             fs::create_directory_symlink(Outside + "data", Folder + "Siteloom");
         },
         true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        SiteRunFixture F;
        int Status = 200;
        const auto Serve = [&](const std::string& Body, const std::string& Type) {
            return [&, Body, Type](const HttpTestRequest&) {
                HttpTestResponse R = HttpTestResponse::Text(Body, Type);
                R.Status = Status;
                return R;
            };
        };
        F.Server.Route("/", HttpTestResponse::Text(
                                "<a href=\"sub/a.html\">a</a><img src=\"file.png\">", "text/html"));
        F.Server.Route("/sub/a.html", Serve("<img src=\"b.png\">", "text/html"));
        F.Server.Route("/sub/b.png", Serve("b", "image/png"));
        F.Server.Route("/file.png", Serve("file", "image/png"));
        F.Site.SetStartURL(F.Server.Url("/"));
        F.Site.SetQuickUpdate(false);
        F.Site.SetDeleteOnUpdate(true);
        F.Start(TSiteAction::Strip);
        ASSERT_TRUE(F.WaitForEnd());
        F.ParseFetched();
        F.SaveList(false);
        ASSERT_TRUE(fs::exists(F.Folder + "sub/b.png"));

        const std::string Outside = testsupport::MakeTempFolder("outside");
        C.Plant(F.Folder, Outside);
        const std::map<std::string, std::string> Before = Snapshot(Outside);
        const std::map<std::string, std::string> LinksBefore = Snapshot(F.Folder);

        Status = C.Status;
        F.Queued = 0;
        if (C.Refused) {
            EXPECT_THROW(F.Start(TSiteAction::Update), EDLEngineError);
        } else {
            F.Start(TSiteAction::Update);
            ASSERT_TRUE(F.WaitForEnd());
        }
        EXPECT_EQ(Snapshot(Outside), Before);
        ExpectLinksKept(F.Folder, LinksBefore);
    }
}

// Pages that link to the program's own data files: the copy stores them
// aside, and the data files stay the program's.
TEST(CopyContainment, ASiteCannotWriteIntoTheDataFolder) {
    SiteRunFixture F;
    std::set<std::string> Names(SiteDataFileNames.begin(), SiteDataFileNames.end());
    Names.insert("StripList.dat");
    Names.insert(CopyLockFileName);
    std::string Links = "<a href=\"Siteloom\">bare</a>";
    for (const std::string& Name : Names)
        Links += "<a href=\"Siteloom/" + Name + "\">" + Name + "</a>";
    F.Server.Route("/", HttpTestResponse::Text(Links, "text/html"));
    F.Server.Route("/Siteloom", HttpTestResponse::Text("hostile", "text/plain"));
    F.Server.Route("/Siteloom/*", HttpTestResponse::Text("hostile", "text/plain"));
    F.Site.SetStartURL(F.Server.Url("/"));
    TClientData& Run = F.Start(TSiteAction::Strip);
    ASSERT_TRUE(F.WaitForEnd());
    EXPECT_EQ(Run.EndStatus, TEndStatus::CompleteWorking);

    // Every link was fetched, each into a name outside the data folder (where
    // only the site's own icons go).
    int Stored = 0;
    for (int Index = 0; Index < Run.FileList().Count(); ++Index)
        F.WithRecord(Index, [&](PFileData& R) {
            if ((R.FileFlags() & TFileFlag::FavIcon) != 0)
                return;
            EXPECT_FALSE(R.Destination().starts_with(F.DataFolder()) ||
                         R.Destination() == F.Folder + "Siteloom")
                << R.Destination();
            Stored += R.Status() == TDownloadState::Success;
        });
    EXPECT_EQ(Stored, static_cast<int>(Names.size()) + 2);
    for (const auto& [Name, What] : Snapshot(F.DataFolder()))
        EXPECT_EQ(What.find("hostile"), std::string::npos) << Name;
    EXPECT_NE(F.StripLog().find("Action=Strip"), std::string::npos);

    // A stored list that names a file in the data folder (an older run, a
    // damaged list) gets nothing fetched into it, and nothing there is
    // treated as a file of the site at the end of the update.
    F.ParseFetched();
    Run.FileList().AddFile(F.Server.Url("/Siteloom/x"), "", F.DataFolder() + "Segments.dat", 0, 0,
                           0, 0, "", 0);
    F.SaveList(false);
    WriteText(F.DataFolder() + "Segments.dat", "");
    F.Queued = 0;
    F.Start(TSiteAction::Update);
    ASSERT_TRUE(F.WaitForEnd());
    const int Index = F.Run->FileList().IndexOfRequest(F.Server.Url("/Siteloom/x"), "");
    ASSERT_GE(Index, 0);
    F.WithRecord(Index, [](PFileData& R) { EXPECT_EQ(R.Status(), TDownloadState::CreateError); });
    for (const auto& [Name, What] : Snapshot(F.DataFolder()))
        EXPECT_EQ(What.find("hostile"), std::string::npos) << Name;
    EXPECT_FALSE(fs::exists(F.DataFolder() + "Segments.dat.temp"));
}

// A continue resumes the ranges of a file only where its part files may be
// written: never through a folder that is a link, nor into a part file that
// is one. The file fails; what the links lead to stays as it was.
TEST(CopyContainment, AContinueNeverResumesRangesThroughASymbolicLink) {
    struct Case {
        std::string Name;
        std::function<void(const std::string& Folder, const std::string& Outside)> Plant;
    };
    const std::vector<Case> Cases = {
        {"the file's folder",
         [](const std::string& Folder, const std::string& Outside) {
             WriteText(Outside + "sub/big.png.temp", "part 0");
             WriteText(Outside + "sub/big.png.temp.1", "part 1");
             fs::create_directory_symlink(Outside + "sub", Folder + "sub");
         }},
        {"a part file",
         [](const std::string& Folder, const std::string& Outside) {
             WriteText(Folder + "sub/big.png.temp", "part 0");
             WriteText(Outside + "theirs.txt", "theirs");
             fs::create_symlink(Outside + "theirs.txt", Folder + "sub/big.png.temp.1");
         }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        SiteRunFixture F;
        HttpTestResponse Big = HttpTestResponse::Text("part 0part 1", "image/png");
        Big.Ranges = true;
        F.Server.Route("/sub/big.png", Big);
        F.Server.Route("/", HttpTestResponse::Text("<img src=\"sub/big.png\">", "text/html"));
        F.Site.SetStartURL(F.Server.Url("/"));
        TClientData& First = F.MakeRun(TSiteAction::Strip);
        First.InitialiseDownload();
        const int Index =
            First.AddLink(F.Server.Url("/sub/big.png"), "", "", 0, 0, 0, F.Folder + "sub/");
        ASSERT_GE(Index, 0);
        F.WithRecord(Index, [](PFileData& R) {
            R.SetStatus(TDownloadState::Downloading);
            R.SetFileSize(12);
        });
        {
            TDownloadClient Interrupted;
            Interrupted.PausedSegments.Add(Index, 0, 0, 0);
            Interrupted.PausedSegments.Add(Index, 6, 0, 1);
            Interrupted.WriteSegments(F.DataFolder() + "Segments.dat");
        }
        F.SaveList(false);
        const std::string Outside = testsupport::MakeTempFolder("outside");
        C.Plant(F.Folder, Outside);
        const std::map<std::string, std::string> Before = Snapshot(Outside);
        const std::map<std::string, std::string> LinksBefore = Snapshot(F.Folder);

        F.Start(TSiteAction::ContinueStrip);
        ASSERT_TRUE(F.WaitForEnd());
        EXPECT_EQ(Snapshot(Outside), Before);
        ExpectLinksKept(F.Folder, LinksBefore);
        F.WithRecord(Index,
                     [](PFileData& R) { EXPECT_EQ(R.Status(), TDownloadState::CreateError); });
    }
}

// The offers of one pass of the pool look at a folder once; a folder that
// became a link after the pass is seen by the next one, and the files below
// it fail without being fetched.
TEST(CopyContainment, AFolderThatBecomesALinkIsSeenByTheNextPassOfOffers) {
    SiteRunFixture F;
    F.Site.SetStartURL(F.Server.Url("/"));
    TClientData& Run = F.MakeRun(TSiteAction::Strip);
    Run.InitialiseDownload();
    std::vector<int> Below;
    for (const char* Name : {"a.png", "b.png", "c.png"})
        Below.push_back(Run.AddLink(F.Server.Url(std::string("/sub/") + Name), "", "", 0, 0, 0,
                                    F.Folder + "sub/"));
    // The first offer makes the folder, the second finds it a plain folder.
    std::set<std::string> Offered;
    TURLData Request;
    while (Offered.size() < 2 && Run.GetNextFile(Request))
        if (Request.FileName.starts_with(F.Folder + "sub/"))
            Offered.insert(Request.FileName);
    ASSERT_EQ(Offered.size(), 2u);

    const std::string Outside = testsupport::MakeTempFolder("outside");
    fs::rename(F.Folder + "sub", Outside + "sub");
    fs::create_directory_symlink(Outside + "sub", F.Folder + "sub");
    ++F.Client->FillPass;
    while (Run.GetNextFile(Request))
        EXPECT_FALSE(Request.FileName.starts_with(F.Folder + "sub/")) << Request.FileName;
    int Refused = 0;
    for (const int Index : Below)
        F.WithRecord(Index, [&](PFileData& R) {
            Refused += R.Status() == TDownloadState::CreateError ? 1 : 0;
        });
    EXPECT_EQ(Refused, 1);
    EXPECT_TRUE(fs::is_empty(Outside + "sub"));
}
