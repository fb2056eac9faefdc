// What a site run says of itself once it is over: the site's errors (what
// the Errors tab and the count of files not downloaded show) and the report
// page with the runs of the site and the files the last run fetched.
#include "sites/FileData.h"
#include "tests/engine/DLEngineFixture.h"
#include "tests/engine/ProgramPages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// The paths of the files the site's error list shows.
std::set<std::string> ErrorPaths(const TSite& Site, const std::string& Root) {
    TDiskFileList Stored(Site.OldFolder(), Site.Folder());
    Stored.LoadFromFile(EngineFixture::DataFolder(Site) + "FileList.cfg", {});
    std::set<std::string> Paths;
    for (int Index = 0; Index < Stored.Count(); ++Index) {
        const auto Item = Stored.GetItem(Index);
        if (IsFailedFile(*Item))
            Paths.insert(Item->URL().substr(Root.size()));
    }
    return Paths;
}

// The texts between Before and the next "<" after it, wherever Before
// stands in Text, in order.
std::vector<std::string> TextsAfter(const std::string& Text, const std::string& Before) {
    std::vector<std::string> Texts;
    for (std::size_t At = Text.find(Before); At != std::string::npos;
         At = Text.find(Before, At + 1)) {
        const std::size_t Start = At + Before.size();
        Texts.push_back(Text.substr(Start, Text.find('<', Start) - Start));
    }
    return Texts;
}

// The names of the files the report's table of fetched files links to: the
// first cell of each row.
std::set<std::string> ReportedFiles(const std::string& Report) {
    std::set<std::string> Names;
    for (const std::string& Cell : TextsAfter(Report, "<tr><td><p><a href=\""))
        Names.insert(Cell.substr(Cell.find("\">") + 2));
    return Names;
}

// The actions of the report's run table, in order: the second cell of each
// row after the heading.
std::vector<std::string> ReportedRuns(const std::string& Report) {
    std::vector<std::string> Actions;
    for (const std::string& Cell : TextsAfter(Report, "</td><td>"))
        if (!Cell.empty() && Cell != "Action")
            Actions.push_back(Cell);
    return Actions;
}

} // namespace

TEST(RunReport, TheErrorsAndTheReportTellWhatTheRunsDid) {
    struct Case {
        const char* Name;
        HttpTestResponse Icon;
        std::vector<TSiteAction> Runs;
        std::set<std::string> Errors;
        std::set<std::string> Reported;
        std::vector<std::string> RunRows;
    };
    HttpTestResponse NoIcon = HttpTestResponse::Text("missing", "text/plain");
    NoIcon.Status = 404;
    HttpTestResponse HangingUp;
    HangingUp.Hangup = true;
    const HttpTestResponse Icon = HttpTestResponse::Text("ICO", "image/x-icon");
    const Case Cases[] = {
        // The icon the program asks for on its own is no file of the site.
        {"no icon",
         NoIcon,
         {TSiteAction::Strip},
         {"/gone.html"},
         {"index.html", "a.html"},
         {"Download"}},
        {"an icon that hangs up",
         HangingUp,
         {TSiteAction::Strip},
         {"/gone.html"},
         {"index.html", "a.html"},
         {"Download"}},
        {"an icon moved to a missing file",
         HttpTestResponse::Redirect(301, "/img/none.ico"),
         {TSiteAction::Strip},
         {"/gone.html"},
         {"index.html", "a.html"},
         {"Download"}},
        {"an icon",
         Icon,
         {TSiteAction::Strip},
         {"/gone.html"},
         {"index.html", "a.html", "favicon01.ico"},
         {"Download"}},
        // A continue of a finished copy fetches nothing and reports nothing
        // fetched, beside both runs.
        {"a continue that fetches nothing",
         Icon,
         {TSiteAction::Strip, TSiteAction::ContinueStrip},
         {"/gone.html"},
         {},
         {"Download", "Resume Download"}},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        ProgramPages Pages;
        EngineFixture F;
        F.Server.Route("/", HttpTestResponse::Text("<html><body><a href=\"a.html\">a</a>"
                                                   "<a href=\"gone.html\">gone</a></body></html>",
                                                   "text/html"));
        F.Server.Route("/a.html", HttpTestResponse::Text("<html>a</html>", "text/html"));
        F.Server.Route("/favicon.ico", Each.Icon);
        F.Engine->SetThreadCount(2);
        TSite& Site = F.NewSite("report");
        for (std::size_t Run = 0; Run < Each.Runs.size(); ++Run) {
            F.Engine->AddSite(Site, Each.Runs[Run], false, false);
            ASSERT_TRUE(F.WaitForDone(Run + 1));
            ASSERT_EQ(F.Done[Run].EndStatus, TEndStatus::CompleteWorking);
        }
        EXPECT_EQ(ErrorPaths(Site, F.Server.Url("")), Each.Errors);
        const std::string Report = ReadFileText(EngineFixture::DataFolder(Site) + "whatsnew.html");
        EXPECT_EQ(ReportedFiles(Report), Each.Reported);
        EXPECT_EQ(ReportedRuns(Report), Each.RunRows);
    }
}
