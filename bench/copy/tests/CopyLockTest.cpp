#include "bench/copy/CopyOptions.h"
#include "bench/copy/CopySite.h"
#include "engine/reprocess/Reprocess.h"
#include "sites/Site.h"
#include "sites/SiteFolder.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

using testsupport::HttpTestResponse;
using testsupport::MakeTempFolder;

// A site slow enough that a copy of it is still running while the second
// worker comes: a page of images that take a while each.
void ServeSlowSite(testsupport::HttpTestServer& Server) {
    std::string Page = "<html><body>";
    for (int N = 0; N < 8; ++N)
        Page += "<img src=\"i" + std::to_string(N) + ".png\">";
    Server.Route("/", HttpTestResponse::Text(Page + "</body></html>", "text/html"));
    HttpTestResponse Image = HttpTestResponse::Text("image", "image/png");
    Image.Delay = std::chrono::milliseconds(300);
    Server.Route("/i*", Image);
}

// Waits until the copy program has taken the copy (its lock file names it)
// and stored the site's record.
bool WaitForHolder(const std::string& Folder, qint64 Pid) {
    const std::string Expected = std::to_string(Pid) + "\n";
    for (int Look = 0; Look < 500; ++Look) {
        if (std::filesystem::exists(Folder + "Siteloom/Siteloom.dat") &&
            testsupport::ReadFileText(Folder + "Siteloom/Work.lock") == Expected)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TCopyOptions Options(const std::string& StartURL, const std::string& Folder, bool Continue) {
    std::string Error;
    std::vector<std::string> Arguments = {"--slots", "2", "--quiet", StartURL, Folder};
    if (Continue)
        Arguments.insert(Arguments.begin(), "--continue");
    auto Parsed = ParseCopyOptions(Arguments, Error);
    EXPECT_TRUE(Parsed) << Error;
    return *Parsed;
}

// A site of the copy in Folder for the window's own workers.
std::unique_ptr<TSite> SiteIn(const std::string& Folder, const std::string& StartURL) {
    auto Site = std::make_unique<TSite>(nullptr, 1);
    Site->SetName("copy");
    Site->SetFolder(Folder);
    Site->SetStartURL(StartURL);
    return Site;
}

// While one copy program works on a copy, every other worker on it is
// refused before it changes anything, with the holder's process id: a second
// copy program, and in another process the run, the re-processing and the
// deletion of the window. The first copy completes undisturbed, and once it
// has ended the copy may be worked on again.
TEST(CopyLock, ASecondWorkerOnACopyInUseIsRefusedWithTheHoldersProcess) {
    struct Case {
        const char* Name;
        // What the worker said; empty when it worked.
        std::function<std::string(const std::string& Folder, const std::string& Start)> Work;
    };
    const Case Cases[] = {
        {"copy program",
         [](const std::string& Folder, const std::string& Start) {
             QProcess Second;
             Second.start(TARNWICK_COPY_PROGRAM,
                          {"--continue", "--quiet", QString::fromStdString(Start),
                           QString::fromStdString(Folder)});
             if (!Second.waitForFinished(60000))
                 return std::string("did not end");
             if (Second.exitCode() == 0)
                 return std::string();
             // "tarnwick_copy: " and the reason on a line.
             std::string Err = Second.readAllStandardError().toStdString();
             const std::string Program = "tarnwick_copy: ";
             if (Err.starts_with(Program) && Err.ends_with("\n"))
                 Err = Err.substr(Program.size(), Err.size() - Program.size() - 1);
             return Err;
         }},
        {"run",
         [](const std::string& Folder, const std::string& Start) {
             const TCopyResult Result = CopySite(Options(Start, Folder, true), nullptr);
             return Result.Copied ? std::string() : Result.Failure;
         }},
        {"re-processing",
         [](const std::string& Folder, const std::string& Start) {
             const auto Site = SiteIn(Folder, Start);
             TReProcess Work;
             if (!Work.Start(*Site, TReProcessStep::ReParse))
                 return Work.FailureText();
             while (Work.Step()) {
             }
             return std::string();
         }},
        {"deletion", [](const std::string& Folder, const std::string&) {
             std::string Shown = "deleted";
             if (!DeleteSiteData(Folder, [&](const std::string& Text) { Shown = Text; }))
                 return Shown;
             return std::string();
         }}};
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        testsupport::HttpTestServer Server;
        ServeSlowSite(Server);
        const std::string Folder = MakeTempFolder("copy");
        const std::string Start = Server.Url("/");
        QProcess First;
        First.start(TARNWICK_COPY_PROGRAM,
                    {"--slots", "1", "--quiet", QString::fromStdString(Start),
                     QString::fromStdString(Folder)});
        ASSERT_TRUE(First.waitForStarted());
        ASSERT_TRUE(WaitForHolder(Folder, First.processId()));

        EXPECT_EQ(Each.Work(Folder, Start),
                  "This copy is being worked on by another Tarnwick (process " +
                      std::to_string(First.processId()) + ")");
        EXPECT_TRUE(std::filesystem::exists(Folder + "Siteloom/Siteloom.dat"));

        ASSERT_TRUE(First.waitForFinished(60000));
        EXPECT_EQ(First.exitCode(), 0) << First.readAllStandardError().toStdString();
        EXPECT_TRUE(std::filesystem::exists(Folder + "i7.png"));
        EXPECT_EQ(Each.Work(Folder, Start), "");
    }
}

} // namespace
