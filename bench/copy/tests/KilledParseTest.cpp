#include "bench/sitegen/GeneratedSite.h"
#include "bench/sitegen/SiteServer.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"
#include "tests/support/UnfinishedFiles.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A site of ".php" pages that the server answers as text/html, so that the
// copy stores them under names by type: each page links to the start page
// and to sixty others, enough that rewriting them takes a while.
const sitegen::GeneratedSite& PhpSite() {
    static const sitegen::GeneratedSite Site = [] {
        constexpr int Pages = 600;
        const auto PageName = [](int Page) { return "p" + std::to_string(Page) + ".php"; };
        sitegen::GeneratedSite Made;
        const auto Add = [&Made](const std::string& Path, int First) {
            std::string Body = "<html><body><a href=\"index.php\">home</a>\n";
            for (int Link = 0; Link < 60; ++Link) {
                const std::string Target =
                    "p" + std::to_string((First + Link * 7) % Pages) + ".php";
                Body += "<p><a href=\"" + Target + "\">" + Target + "</a></p>\n";
            }
            Body += "</body></html>\n";
            Made.Bytes += static_cast<std::int64_t>(Body.size());
            Made.Files[Path] = {"text/html", std::move(Body)};
            ++Made.Pages;
        };
        Add("/index.php", 0);
        for (int Page = 0; Page < Pages; ++Page)
            Add("/" + PageName(Page), Page + 1);
        return Made;
    }();
    return Site;
}

// Every file of the copy by its path below its folder, with its bytes,
// leaving out the copy's own data folder.
std::map<std::string, std::string> Copy(const std::string& Folder) {
    std::map<std::string, std::string> Files;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
        const std::string Path = fs::relative(Entry.path(), Folder).string();
        if (Entry.is_regular_file() && !Path.starts_with("Siteloom/"))
            Files[Path] = testsupport::ReadFileText(Entry.path().string());
    }
    return Files;
}

// Counts the files directly in Folder whose names end so.
int Ending(const std::string& Folder, const std::string& Tail) {
    int Count = 0;
    std::error_code Error;
    for (const auto& Entry : fs::directory_iterator(Folder, Error))
        if (Entry.path().filename().string().ends_with(Tail))
            ++Count;
    return Count;
}

int RunCopy(const QStringList& Arguments, std::string& Err) {
    QProcess Process;
    Process.start(TARNWICK_COPY_PROGRAM, Arguments);
    Process.waitForFinished(-1);
    Err = Process.readAllStandardError().toStdString();
    return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
}

// The copy program killed outright (SIGKILL) while it rewrites the pages,
// some of them already written under their names by type, is continued
// into the copy of a run never interrupted, with nothing of the kill left.
TEST(CopyProgram, ACopyKilledWhileItRewritesPagesNamedByTypeContinues) {
    sitegen::SiteServer Server(PhpSite(), std::chrono::milliseconds(0));
    const QString Start = QString::fromStdString(Server.Url("/index.php"));
    std::string Err;
    const std::string Whole = testsupport::MakeTempFolder("whole");
    ASSERT_EQ(RunCopy({"--quiet", Start, QString::fromStdString(Whole)}, Err), 0) << Err;
    const std::map<std::string, std::string> Expected = Copy(Whole);
    ASSERT_GT(Ending(Whole, ".html"), 600);

    // The kill must come while pages wait to be rewritten: a run whose
    // rewriting ended first is tried again.
    std::string Folder;
    bool InTheRewrite = false;
    for (int Attempt = 0; Attempt < 5 && !InTheRewrite; ++Attempt) {
        Folder = testsupport::MakeTempFolder("killed");
        QProcess Process;
        Process.start(TARNWICK_COPY_PROGRAM, {"--quiet", Start, QString::fromStdString(Folder)});
        ASSERT_TRUE(Process.waitForStarted());
        while (Process.state() == QProcess::Running && Ending(Folder, ".html") == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        Process.kill();
        Process.waitForFinished(-1);
        InTheRewrite = Ending(Folder, ".html") > 0 && Ending(Folder, ".php.temp") > 0;
    }
    ASSERT_TRUE(InTheRewrite);

    ASSERT_EQ(RunCopy({"--quiet", "--continue", Start, QString::fromStdString(Folder)}, Err), 0)
        << Err;
    const std::map<std::string, std::string> Got = Copy(Folder);
    EXPECT_EQ(Got.size(), Expected.size());
    for (const auto& [Path, Bytes] : Expected) {
        const auto Found = Got.find(Path);
        EXPECT_TRUE(Found != Got.end() && Found->second == Bytes) << Path;
    }
    EXPECT_EQ(testsupport::UnfinishedFiles(Folder), std::vector<std::string>{});
}

} // namespace
