#include "engine/DLEngine.h"
#include "engine/reprocess/Reprocess.h"
#include "foundation/Logging.h"
#include "tests/engine/DLEngineFixture.h"
#include "tests/engine/ParseSiteSupport.h"
#include "tests/engine/ReprocessSupport.h"
#include "tests/support/DialProtectionLevel.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::HttpTestResponse;
using testsupport::ReadFileText;
using testsupport::ReadTree;
using testsupport::WriteFileText;

// The three re-processing commands.
struct TCommand {
    const char* Name;
    std::uint8_t Steps;
};
const TCommand Commands[] = {
    {"re-parse", TReProcessStep::ReParseSteps},
    {"repair", TReProcessStep::RepairSteps},
    {"import", TReProcessStep::ImportSteps},
};

// Someone else's folder, which a data folder turned into a symbolic link
// leads to: it holds files of the data folder's names, so that a write
// through the link shows as a change.
std::string ForeignFolder(const std::string& Root) {
    const std::string Outside = Root + "outside/";
    fs::create_directories(Outside);
    for (const char* Name : {"FileList.dat", "Strip.log", "Parse.log", "PageLinks.dat",
                             "LinkList.dat", "whatsnew.html", "Recover.log"})
        WriteFileText(Outside + Name, std::string("theirs: ") + Name);
    return Outside;
}

// The copy's data folder moves aside (a user's own move while the program
// works), and a link to Outside takes its name.
void TurnDataFolderIntoLink(const std::string& Folder, const std::string& Outside) {
    fs::rename(Folder + "Siteloom", Folder + "../kept-data");
    fs::create_directory_symlink(Outside, Folder + "Siteloom");
}

// Runs Steps on the site to the end, slice after slice; Between runs after
// the first slice. Gives whether the run started.
template <class TBetween>
bool RunCommand(TSite& Site, std::uint8_t Steps, TReProcess& Worker, TBetween&& Between) {
    if (!Worker.Start(Site, Steps))
        return false;
    Worker.Step(std::chrono::milliseconds(0));
    Between();
    while (Worker.Step()) {
    }
    return true;
}

// A good stored copy of the fixture's site in a folder of its own, beside
// someone else's folder.
struct TCopyBeside {
    TCopyBeside()
        : Root(testsupport::MakeTempFolder("guard")), Folder(Root + "site/"),
          Outside((testsupport::MakeGoodCopy(Folder), ForeignFolder(Root))),
          Site(testsupport::FixtureSite(Folder)) {}

    std::string Refusal() const {
        return "The data folder is not a folder of the copy: " + Folder + "Siteloom/";
    }

    const std::string Root;
    const std::string Folder;
    const std::string Outside;
    const std::unique_ptr<TSite> Site;
};

class DataFolderGuard : public ::testing::Test {
protected:
    DataFolderGuard() : Level(3) {}

    testsupport::TDialProtectionLevel Level;
};

// A data folder that is a symbolic link is refused before anything is
// written where it leads: every command says why, and the site is free.
TEST_F(DataFolderGuard, ReProcessingRefusesALinkedDataFolder) {
    for (const TCommand& Command : Commands) {
        SCOPED_TRACE(Command.Name);
        const TCopyBeside Copy;
        fs::copy(Copy.Folder + "Siteloom", Copy.Outside, fs::copy_options::overwrite_existing);
        TurnDataFolderIntoLink(Copy.Folder, Copy.Outside);
        const auto Before = ReadTree(Copy.Outside);

        TReProcess Worker;
        EXPECT_FALSE(RunCommand(*Copy.Site, Command.Steps, Worker, [] {}));
        EXPECT_EQ(Worker.FailureText(), Copy.Refusal());
        EXPECT_FALSE(Copy.Site->Running());
        EXPECT_TRUE(ReadTree(Copy.Outside) == Before);
    }
}

// A data folder that becomes a link while the command works is judged again
// at every file: nothing is written where the link leads, and the command
// says it could not keep its list.
TEST_F(DataFolderGuard, ReProcessingWritesNothingThroughADataFolderThatBecameALink) {
    for (const TCommand& Command : Commands) {
        SCOPED_TRACE(Command.Name);
        const TCopyBeside Copy;
        const auto Before = ReadTree(Copy.Outside);

        TReProcess Worker;
        EXPECT_TRUE(RunCommand(*Copy.Site, Command.Steps, Worker,
                               [&] { TurnDataFolderIntoLink(Copy.Folder, Copy.Outside); }));
        EXPECT_TRUE(Worker.Failed());
        EXPECT_EQ(Worker.FailureText(), Copy.Refusal());
        EXPECT_FALSE(Copy.Site->Running());
        EXPECT_TRUE(ReadTree(Copy.Outside) == Before);
    }
}

// Re-processing keeps the site's secrets out of the event log as a run
// does: the password of an address and the site's login password, in a
// query, are masked in every line (here those the rewriter writes for
// "Rewrite https as http").
TEST_F(DataFolderGuard, ReProcessingKeepsTheSitesSecretsOutOfTheEventLog) {
    for (const TCommand& Command : Commands) {
        SCOPED_TRACE(Command.Name);
        const TCopyBeside Copy;
        WriteFileText(Copy.Folder + "index.html",
                      ReadFileText(Copy.Folder + "index.html") +
                          "<a href=\"https://bob:s3cr3tpw@site.test/a.html\">a</a>"
                          "<a href=\"https://site.test/login?user=bob&pass=hunter2\">in</a>");
        Copy.Site->SetRewriteHTTPS(true);
        Copy.Site->SetPassword("hunter2");
        const std::string LogFile = Copy.Root + "Log.log";
        GetLog().SetFileName(LogFile);

        TReProcess Worker;
        EXPECT_TRUE(RunCommand(*Copy.Site, Command.Steps, Worker, [] {}));
        GetLog().SetFileName("");
        const std::string Logged = ReadFileText(LogFile);
        EXPECT_NE(Logged.find("https from: https://bob:*****@site.test/a.html"), std::string::npos)
            << Logged;
        EXPECT_NE(Logged.find("https from: https://site.test/login?user=bob&pass=*****"),
                  std::string::npos);
        EXPECT_EQ(Logged.find("s3cr3tpw"), std::string::npos);
        EXPECT_EQ(Logged.find("hunter2"), std::string::npos);
    }
}

// A run whose data folder becomes a link while it downloads writes nothing
// where the link leads: not the list saves, the parse's log and page links,
// nor what the completion keeps. The site's pages are still stored.
TEST_F(DataFolderGuard, ARunWritesNothingThroughADataFolderThatBecameALink) {
    testsupport::EngineFixture F;
    F.Engine->SetThreadCount(2);
    F.Server.Route("/", HttpTestResponse::Text("<a href=\"a.html\">a</a><a href=\"b.html\">b</a>",
                                               "text/html"));
    F.Server.Route("/a.html", HttpTestResponse::Text("<a href=\"b.html\">b</a>", "text/html"));
    F.Server.Route("/b.html", HttpTestResponse::Text("<a href=\"/\">home</a>", "text/html"));
    TSite& Site = F.NewSite("Moved");
    const std::string Root = testsupport::MakeTempFolder("guard");
    const std::string Outside = ForeignFolder(Root);
    const auto Before = ReadTree(Outside);
    bool Swapped = false;
    F.Engine->OnFileDone = [&](TDLEngine&) {
        if (!Swapped)
            TurnDataFolderIntoLink(Site.Folder(), Outside);
        Swapped = true;
    };

    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);
    ASSERT_TRUE(F.WaitForDone(1));
    EXPECT_TRUE(Swapped);
    EXPECT_TRUE(ReadTree(Outside) == Before);
    EXPECT_TRUE(fs::is_regular_file(Site.Folder() + "b.html"));
    EXPECT_FALSE(Site.Running());
}

} // namespace
