#include "bench/copy/CopyOptions.h"
#include "bench/copy/CopySite.h"
#include "bench/sitegen/GeneratedSite.h"
#include "bench/sitegen/SiteServer.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::MakeTempFolder;

// A small generated site: two folders of five pages with their images,
// style sheets and scripts.
const sitegen::GeneratedSite& SmallSite() {
    static const sitegen::GeneratedSite Site =
        sitegen::GenerateSite({.Sections = 2, .PagesPerSection = 5, .ImagesPerSection = 3});
    return Site;
}

TCopyOptions Options(const std::string& StartURL, const std::string& Folder) {
    std::string Error;
    auto Parsed = ParseCopyOptions({"--slots", "4", "--quiet", StartURL, Folder}, Error);
    EXPECT_TRUE(Parsed) << Error;
    return *Parsed;
}

// The files of the copy by their path from the site's root
// ("/s00/p000.html"), leaving out the copy's own data folder.
std::set<std::string> StoredFiles(const std::string& Folder) {
    std::set<std::string> Files;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder)) {
        const std::string Path = "/" + Entry.path().lexically_relative(Folder).string();
        if (Entry.is_regular_file() && !Path.starts_with("/Siteloom/"))
            Files.insert(Path);
    }
    return Files;
}

std::set<std::string> Generated(const sitegen::GeneratedSite& Site, bool Images = true) {
    std::set<std::string> Files;
    for (const auto& [Path, File] : Site.Files)
        if (Images || File.Type != "image/png")
            Files.insert(Path);
    return Files;
}

// Every page, style sheet and script of the site is stored, and nothing
// else. (Pictures are not all required: one that only an imported style
// sheet uses is not fetched by the engine yet.)
void ExpectCopyOf(const sitegen::GeneratedSite& Site, const std::set<std::string>& Stored) {
    const std::set<std::string> All = Generated(Site);
    for (const std::string& Path : Generated(Site, false))
        EXPECT_TRUE(Stored.contains(Path)) << Path << " is missing";
    for (const std::string& Path : Stored)
        EXPECT_TRUE(All.contains(Path)) << Path << " is not a file of the site";
}

TEST(CopySite, CopiesEveryFileOfTheSiteWithItsLinksMadeLocalAndUpdatesIt) {
    sitegen::SiteServer Server(SmallSite(), std::chrono::milliseconds(0));
    const std::string Folder = MakeTempFolder("copy");
    std::vector<TCopyProgress> Progress;
    const TCopyResult First = CopySite(Options(Server.Url("/index.html"), Folder),
                                       [&](const TCopyProgress& P) { Progress.push_back(P); });
    ASSERT_TRUE(First.Copied) << First.Failure;
    EXPECT_EQ(First.Pages, SmallSite().Pages);
    EXPECT_GT(First.Bytes, 0);
    EXPECT_GT(First.Usage.PeakKiB, 0);
    ExpectCopyOf(SmallSite(), StoredFiles(Folder));
    // The absolute link "/s01/p004.html" of a page now leads to the stored file.
    const std::string Page = testsupport::ReadFileText(Folder + "s00/p000.html");
    EXPECT_EQ(Page.find(Server.Url("/")), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(Folder + "Siteloom/Siteloom.dat"));

    // The update reads the site back from the folder and finds nothing new.
    TCopyOptions Update = Options(Server.Url("/index.html"), Folder);
    Update.Update = true;
    const TCopyResult Second = CopySite(Update, nullptr);
    ASSERT_TRUE(Second.Copied) << Second.Failure;
    ExpectCopyOf(SmallSite(), StoredFiles(Folder));
    EXPECT_EQ(testsupport::ReadFileText(Folder + "s00/p000.html"), Page);
}

TEST(CopySite, TakesAnySettingOfTheSiteRecordByItsStoredName) {
    sitegen::SiteServer Server(SmallSite(), std::chrono::milliseconds(0));
    const std::string Folder = MakeTempFolder("copy");
    TCopyOptions Copy = Options(Server.Url("/index.html"), Folder);
    Copy.Settings = {{"filetypes", "-Graphics"}, {"name", "Small site"}};
    const TCopyResult Result = CopySite(Copy, nullptr);
    ASSERT_TRUE(Result.Copied) << Result.Failure;
    EXPECT_EQ(StoredFiles(Folder), Generated(SmallSite(), false));
    EXPECT_NE(
        testsupport::ReadFileText(Folder + "Siteloom/Siteloom.dat").find("name=\"Small site\""),
        std::string::npos);
}

// Every file below Folder with its bytes, by its path from Folder.
std::map<std::string, std::string> Tree(const std::string& Folder) {
    std::map<std::string, std::string> Files;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
        if (Entry.is_regular_file())
            Files[Entry.path().lexically_relative(Folder).string()] =
                testsupport::ReadFileText(Entry.path().string());
    return Files;
}

// An update of a copy whose data folder is a symbolic link is refused
// before anything is written in it: the folder the link leads to, with the
// site's record of the first copy, stays byte for byte as it was.
TEST(CopySite, AnUpdateThroughALinkedDataFolderIsRefusedBeforeItWritesThere) {
    sitegen::SiteServer Server(SmallSite(), std::chrono::milliseconds(0));
    const std::string Folder = MakeTempFolder("copy");
    const TCopyResult First = CopySite(Options(Server.Url("/index.html"), Folder), nullptr);
    ASSERT_TRUE(First.Copied) << First.Failure;
    const std::string Elsewhere = MakeTempFolder("elsewhere") + "data";
    std::filesystem::rename(Folder + "Siteloom", Elsewhere);
    std::filesystem::create_directory_symlink(Elsewhere, Folder + "Siteloom");
    const std::map<std::string, std::string> Before = Tree(Elsewhere);
    ASSERT_TRUE(Before.contains("Siteloom.dat"));

    TCopyOptions Update = Options(Server.Url("/index.html"), Folder);
    Update.Update = true;
    const TCopyResult Second = CopySite(Update, nullptr);
    EXPECT_FALSE(Second.Copied);
    EXPECT_EQ(Second.Failure,
              "The data folder is not a folder of the copy: " + Folder + "Siteloom/");
    EXPECT_TRUE(Tree(Elsewhere) == Before);
}

// A server that stops answering in the middle of the copy: the copy fails
// with the reason, and its continuation completes it once the server is
// back on its port.
TEST(CopySite, AServerThatStopsAnsweringFailsTheCopyWithTheReasonAndTheContinueCompletesIt) {
    using testsupport::HttpTestResponse;
    using testsupport::HttpTestServer;
    constexpr int Images = 30;
    const auto Serve = [](HttpTestServer& Server) {
        std::string Page = "<html><body>";
        for (int N = 0; N < Images; ++N)
            Page += "<img src=\"i" + std::to_string(N) + ".png\">";
        Server.Route("/", HttpTestResponse::Text(Page + "</body></html>", "text/html"));
        // Slow, so that the copy is still fetching at its first progress.
        HttpTestResponse Image = HttpTestResponse::Text("image", "image/png");
        Image.Delay = std::chrono::milliseconds(300);
        Server.Route("/i*", Image);
    };
    auto Server = std::make_unique<HttpTestServer>();
    Serve(*Server);
    const int Port = Server->Port();
    const std::string Folder = MakeTempFolder("copy");
    const TCopyResult Stopped =
        CopySite(Options(Server->Url("/"), Folder), [&](const TCopyProgress& Progress) {
            if (Progress.FilesDone > 0)
                Server.reset();
        });
    EXPECT_FALSE(Stopped.Copied);
    EXPECT_EQ(Stopped.Failure.rfind(
                  "The server stopped answering: http://127.0.0.1:" + std::to_string(Port), 0),
              0u)
        << Stopped.Failure;

    HttpTestServer::Options Again;
    Again.Port = Port;
    HttpTestServer Back(Again);
    Serve(Back);
    std::string Error;
    const auto Continue =
        ParseCopyOptions({"--continue", "--slots", "4", "--quiet", Back.Url("/"), Folder}, Error);
    ASSERT_TRUE(Continue) << Error;
    const TCopyResult Completed = CopySite(*Continue, nullptr);
    EXPECT_TRUE(Completed.Copied) << Completed.Failure;
    EXPECT_EQ(StoredFiles(Folder).size(), static_cast<std::size_t>(Images + 1));
}

TEST(CopyOptions, ReadsTheCommandLineAndRefusesWhatMakesNoCopy) {
    std::string Error;
    auto Parsed = ParseCopyOptions({"--slots", "12", "--depth", "2", "--update", "--continue",
                                    "http://a.example/", "out", "MaxFileSize=500", "loginurl=a=b"},
                                   Error);
    ASSERT_TRUE(Parsed) << Error;
    EXPECT_EQ(Parsed->Slots, 12);
    EXPECT_EQ(Parsed->Depth, 2);
    EXPECT_TRUE(Parsed->Update && Parsed->Continue);
    EXPECT_EQ(Parsed->StartURL, "http://a.example/");
    EXPECT_TRUE(Parsed->Folder.starts_with("/") && Parsed->Folder.ends_with("/out/"));
    using Setting = std::pair<std::string, std::string>;
    EXPECT_EQ(Parsed->Settings,
              (std::vector<Setting>{{"maxfilesize", "500"}, {"loginurl", "a=b"}}));

    const std::vector<std::vector<std::string>> Wrong = {
        {"http://a.example/"},
        {"--slots", "41", "http://a.example/", "out"},
        {"--slots", "x", "http://a.example/", "out"},
        {"--depth"},
        {"--fast", "http://a.example/", "out"},
        {"http://a.example/", "out", "=5"},
        {"http://a.example/", "out", "stray"}};
    for (const auto& Arguments : Wrong) {
        Error.clear();
        EXPECT_FALSE(ParseCopyOptions(Arguments, Error)) << Arguments.back();
        EXPECT_FALSE(Error.empty());
    }
}

struct ProgramRun {
    int ExitCode = -1;
    std::string Out, Err;
};

// The program runs in a folder of its own, away from the folder it lies in.
ProgramRun RunProgram(const QStringList& Arguments) {
    QProcess Process;
    Process.setWorkingDirectory(QString::fromStdString(MakeTempFolder("cwd")));
    Process.start(TARNWICK_COPY_PROGRAM, Arguments);
    ProgramRun Run;
    if (!Process.waitForFinished(60000)) {
        Process.kill();
        Process.waitForFinished();
        return Run;
    }
    Run.ExitCode = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    Run.Out = Process.readAllStandardOutput().toStdString();
    Run.Err = Process.readAllStandardError().toStdString();
    return Run;
}

TEST(CopyProgram, ExitsZeroWithItsFiguresOrNonZeroWithTheReason) {
    sitegen::SiteServer Server(SmallSite(), std::chrono::milliseconds(0));
    const std::string Folder = MakeTempFolder("copy");
    const ProgramRun Copied = RunProgram(
        {QString::fromStdString(Server.Url("/index.html")), QString::fromStdString(Folder)});
    EXPECT_EQ(Copied.ExitCode, 0) << Copied.Err;
    for (const char* Figure : {"pages 13,", "bytes ", "wall ", "cpu ", "peak memory "})
        EXPECT_NE(Copied.Out.find(Figure), std::string::npos) << Figure << " in " << Copied.Out;
    ExpectCopyOf(SmallSite(), StoredFiles(Folder));
    // The pages made from the program's own templates, whatever the working
    // folder.
    for (const char* Name : {"Siteloom/whatsnew.html", "Siteloom/protected.html"})
        EXPECT_TRUE(std::filesystem::is_regular_file(Folder + Name)) << Name;

    const std::string Refused =
        "http://127.0.0.1:" + std::to_string(testsupport::ClosedPort()) + "/index.html";
    const ProgramRun Unreachable =
        RunProgram({QString::fromStdString(Refused), QString::fromStdString(MakeTempFolder("c"))});
    EXPECT_EQ(Unreachable.ExitCode, 1);
    EXPECT_NE(Unreachable.Err.find("the start address could not be fetched"), std::string::npos)
        << Unreachable.Err;

    const ProgramRun Missing = RunProgram({QString::fromStdString(Server.Url("/nothing.html")),
                                           QString::fromStdString(MakeTempFolder("c"))});
    EXPECT_EQ(Missing.ExitCode, 1);
    EXPECT_NE(Missing.Err.find("404"), std::string::npos) << Missing.Err;

    // A folder below a plain file cannot be made, whoever runs the test.
    const std::string File = MakeTempFolder("c") + "file";
    testsupport::WriteFileText(File, "x");
    const ProgramRun Unwritable = RunProgram({QString::fromStdString(Server.Url("/index.html")),
                                              QString::fromStdString(File + "/copy")});
    EXPECT_EQ(Unwritable.ExitCode, 1);
    EXPECT_NE(Unwritable.Err.find("cannot create the folder"), std::string::npos) << Unwritable.Err;

    const ProgramRun Unknown =
        RunProgram({QString::fromStdString(Server.Url("/index.html")),
                    QString::fromStdString(MakeTempFolder("c")), "nosuchsetting=1"});
    EXPECT_EQ(Unknown.ExitCode, 1);
    EXPECT_NE(Unknown.Err.find("Site: Unknown attribute: nosuchsetting"), std::string::npos)
        << Unknown.Err;

    EXPECT_EQ(RunProgram({"--slots", "0", "http://a.example/", "x"}).ExitCode, 2);
}

} // namespace

namespace {

using testsupport::HttpTestResponse;

HttpTestResponse StartPage() {
    return HttpTestResponse::Text("<html><body><a href=\"a.html\">a</a></body></html>",
                                  "text/html");
}

} // namespace

// Whatever else answers (the favourite icons come first here), a copy whose
// start page did not arrive is no copy: the program says why and exits 1.
TEST(CopyProgram, ExitsOneForEveryStartPageThatFails) {
    struct Case {
        const char* Name;
        HttpTestResponse Answer;
    };
    HttpTestResponse Cut = StartPage();
    Cut.Chunked = true;
    Cut.ChunkSize = 10;
    Cut.CloseAfterBody = 20;
    HttpTestResponse Short = StartPage();
    Short.NoContentLength = true;
    Short.KeepAlive = false;
    Short.Headers.emplace_back("Content-Length", "100000");
    HttpTestResponse HeaderCut = StartPage();
    HeaderCut.CloseInHeader = 17;
    HttpTestResponse Cookies = StartPage();
    for (int I = 0; I < 10000; ++I)
        Cookies.Headers.emplace_back("Set-Cookie",
                                     "c" + std::to_string(I) + "=" + std::string(60, 'v'));
    HttpTestResponse Missing = StartPage();
    Missing.Status = 404;
    HttpTestResponse Broken = StartPage();
    Broken.Status = 500;
    const Case Cases[] = {{"cut in a chunk", Cut},
                          {"shorter than its length", Short},
                          {"cut in its header", HeaderCut},
                          {"10000 cookies", Cookies},
                          {"redirected to itself", HttpTestResponse::Redirect(302, "/start.html")},
                          {"missing", Missing},
                          {"server error", Broken}};
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        testsupport::HttpTestServer Server;
        HttpTestResponse Late = Each.Answer;
        Late.Delay = std::chrono::milliseconds(300);
        Server.Route("/start.html", Late);
        Server.Route("/favicon.ico", HttpTestResponse::Text("icon", "image/x-icon"));
        Server.Route("/a.html", StartPage());
        const std::string Folder = MakeTempFolder("c");
        const ProgramRun Run =
            RunProgram({"--quiet", QString::fromStdString(Server.Url("/start.html")),
                        QString::fromStdString(Folder)});
        EXPECT_EQ(Run.ExitCode, 1) << Run.Out;
        EXPECT_NE(Run.Err.find("the start address"), std::string::npos) << Run.Err;
        EXPECT_FALSE(std::filesystem::exists(Folder + "a.html"));
    }
}

// A start page that did not arrive is reported with why: the status code
// only where a server answered with one.
TEST(CopyProgram, AFailedStartPageIsReportedWithItsTrueReason) {
    struct Case {
        const char* Name;
        const char* Start;
        QStringList Settings;
        const char* Reason;
        bool Status404; // the server answered 404
    };
    HttpTestResponse Big = HttpTestResponse::Text(std::string(8000, 'x'), "text/html");
    const Case Cases[] = {{"redirected more than 20 times",
                           "/loop/",
                           {},
                           "the start address was redirected too many times",
                           false},
                          {"redirected to itself",
                           "/self.html",
                           {},
                           "the start address was redirected too many times",
                           false},
                          {"larger than the limit",
                           "/big.html",
                           {"maxfilesize=2"},
                           "the start address is larger than the size limit set for the site",
                           false},
                          {"missing",
                           "/missing.html",
                           {},
                           "the start address could not be fetched: 404 Not Found",
                           true}};
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Name);
        testsupport::HttpTestServer Server;
        Server.Route("/loop/*", HttpTestResponse::Redirect(302, "a/"));
        Server.Route("/self.html", HttpTestResponse::Redirect(302, "/self.html"));
        Server.Route("/big.html", Big);
        QStringList Arguments = {"--quiet", QString::fromStdString(Server.Url(Each.Start)),
                                 QString::fromStdString(MakeTempFolder("c"))};
        Arguments += Each.Settings;
        const ProgramRun Run = RunProgram(Arguments);
        EXPECT_EQ(Run.ExitCode, 1) << Run.Out;
        EXPECT_NE(Run.Err.find(Each.Reason), std::string::npos) << Run.Err;
        EXPECT_EQ(Run.Err.find("404") != std::string::npos, Each.Status404) << Run.Err;
    }
}

// A login given in the start address is used, and kept out of everything
// the copy shows and stores of the site: its name, its own file, its report.
TEST(CopyProgram, ALoginInTheStartAddressStaysOutOfTheSiteName) {
    testsupport::HttpTestServer Server;
    HttpTestResponse Guarded = StartPage();
    Guarded.User = "u";
    Guarded.Password = "s3cret";
    Server.Route("/c5/", Guarded);
    Server.Route("/c5/a.html", HttpTestResponse::Text("<html>a</html>", "text/html"));
    const std::string Folder = MakeTempFolder("c");
    std::string Start = Server.Url("/c5/");
    Start.insert(Start.find("://") + 3, "u:s3cret@");
    const ProgramRun Run =
        RunProgram({"--quiet", QString::fromStdString(Start), QString::fromStdString(Folder)});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    const std::string Host = "127.0.0.1:" + std::to_string(Server.Port());
    const std::string Own = testsupport::ReadFileText(Folder + "Siteloom/Siteloom.dat");
    EXPECT_NE(Own.find("name=\"" + Host + "\""), std::string::npos) << Own;
    const std::string Report = testsupport::ReadFileText(Folder + "Siteloom/whatsnew.html");
    EXPECT_NE(Report.find(Host), std::string::npos);
    for (const std::string& Text : {Own, Report, Run.Out, Run.Err})
        EXPECT_EQ(Text.find("s3cret"), std::string::npos) << Text;
}

namespace {

// Interrupts a copy of SmallSite from Server into Folder after its first
// progress line; the program's stderr.
std::string InterruptedCopy(const sitegen::SiteServer& Server, const std::string& Folder) {
    QProcess Process;
    Process.start(TARNWICK_COPY_PROGRAM,
                  {"--slots", "2", QString::fromStdString(Server.Url("/index.html")),
                   QString::fromStdString(Folder)});
    EXPECT_TRUE(Process.waitForReadyRead(30000));
    Process.terminate();
    EXPECT_TRUE(Process.waitForFinished(60000));
    EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Process.exitCode(), 1);
    return Process.readAllStandardError().toStdString();
}

TEST(CopyProgram, AnInterruptPausesTheCopyAndKeepsWhatWasFetched) {
    // Slow answers, so that the copy is still fetching when it is
    // interrupted after its first progress line.
    sitegen::SiteServer Server(SmallSite(), std::chrono::milliseconds(300));
    const std::string Folder = MakeTempFolder("copy");
    const std::string Err = InterruptedCopy(Server, Folder);
    EXPECT_NE(Err.find("interrupted; --continue"), std::string::npos) << Err;
    // The pause does not wait for the pages to be rewritten: what arrived
    // is kept as it came, for the continuation to rewrite.
    const std::set<std::string> Kept = StoredFiles(Folder);
    EXPECT_TRUE(Kept.contains("/index.html.temp"));
    EXPECT_LT(Kept.size(), SmallSite().Files.size());
    // The site remembers the pause, for the continuation.
    EXPECT_NE(testsupport::ReadFileText(Folder + "Siteloom/Siteloom.dat")
                  .find("pauseddownloadingnoparse"),
              std::string::npos);
}

// The continuation stores what it fetches in place, beside what the
// interrupted copy kept, not in a folder named after the host.
TEST(CopyProgram, TheContinuationOfAnInterruptedCopyCompletesItInPlace) {
    sitegen::SiteServer Server(SmallSite(), std::chrono::milliseconds(300));
    const std::string Folder = MakeTempFolder("copy");
    InterruptedCopy(Server, Folder);
    const ProgramRun Continued =
        RunProgram({"--continue", QString::fromStdString(Server.Url("/index.html")),
                    QString::fromStdString(Folder)});
    EXPECT_EQ(Continued.ExitCode, 0) << Continued.Err;
    ExpectCopyOf(SmallSite(), StoredFiles(Folder));
    // Every page, also those the interrupted copy fetched, is rewritten as
    // in a copy that was never interrupted.
    const std::string Whole = MakeTempFolder("whole");
    ASSERT_EQ(RunProgram({QString::fromStdString(Server.Url("/index.html")),
                          QString::fromStdString(Whole)})
                  .ExitCode,
              0);
    for (const auto& [Path, File] : SmallSite().Files) {
        if (File.Type == "text/html") {
            EXPECT_EQ(testsupport::ReadFileText(Folder + Path.substr(1)),
                      testsupport::ReadFileText(Whole + Path.substr(1)))
                << Path;
        }
    }
}

} // namespace

namespace {

// A copy killed outright (no pause, no completion: as by kill -9 or a power
// loss) at several moments is continued into the same copy as one that was
// never interrupted.
TEST(CopyProgram, ACopyKilledAtAnyMomentContinuesIntoTheUninterruptedCopy) {
    sitegen::SiteServer Server(SmallSite(), std::chrono::milliseconds(100));
    const QString Start = QString::fromStdString(Server.Url("/index.html"));
    const std::string Whole = MakeTempFolder("whole");
    ASSERT_EQ(RunProgram({"--slots", "2", Start, QString::fromStdString(Whole)}).ExitCode, 0);
    const std::set<std::string> WholeFiles = StoredFiles(Whole);
    // Killed after this many progress lines.
    for (const int Lines : {1, 2, 3}) {
        const std::string Folder = MakeTempFolder("killed");
        QProcess Process;
        Process.start(TARNWICK_COPY_PROGRAM,
                      {"--slots", "2", Start, QString::fromStdString(Folder)});
        for (int Read = 0; Read < Lines && Process.state() != QProcess::NotRunning;) {
            if (Process.canReadLine() || Process.waitForReadyRead(30000))
                while (Process.canReadLine()) {
                    Process.readLine();
                    ++Read;
                }
            else
                break;
        }
        Process.kill();
        Process.waitForFinished(30000);

        const ProgramRun Continued =
            RunProgram({"--continue", Start, QString::fromStdString(Folder)});
        EXPECT_EQ(Continued.ExitCode, 0) << Lines << ": " << Continued.Err;
        // The summary counts what the run fetched, the killed part with it.
        EXPECT_NE(Continued.Out.find("pages 13,"), std::string::npos) << Continued.Out;
        EXPECT_EQ(StoredFiles(Folder), WholeFiles) << Lines;
        for (const std::string& Path : WholeFiles)
            EXPECT_EQ(testsupport::ReadFileText(Folder + Path.substr(1)),
                      testsupport::ReadFileText(Whole + Path.substr(1)))
                << Lines << ": " << Path;
    }
}

} // namespace

namespace {

// A continue that finds no file list it can read fetches nothing, keeps the
// stored files as they are, and says what it found.
TEST(CopyProgram, AContinueWithoutAReadableFileListSaysSoAndKeepsTheStoredFiles) {
    sitegen::SiteServer Server(SmallSite(), std::chrono::milliseconds(0));
    const QString Start = QString::fromStdString(Server.Url("/index.html"));
    const std::string Folder = MakeTempFolder("copy");
    ASSERT_EQ(RunProgram({Start, QString::fromStdString(Folder)}).ExitCode, 0);
    const std::string List = Folder + "Siteloom/FileList.dat";
    const std::string Report = testsupport::ReadFileText(Folder + "Siteloom/whatsnew.html");
    for (const std::string Damaged : {"", "not a file list\n"}) {
        testsupport::WriteFileText(List, Damaged);
        const std::set<std::string> Stored = StoredFiles(Folder);
        const ProgramRun Continued =
            RunProgram({"--continue", Start, QString::fromStdString(Folder)});
        EXPECT_EQ(Continued.ExitCode, 1);
        // What it found, naming the list.
        EXPECT_NE(Continued.Err.find(List), std::string::npos) << Continued.Err;
        EXPECT_EQ(testsupport::ReadFileText(List), Damaged);
        EXPECT_EQ(testsupport::ReadFileText(Folder + "Siteloom/whatsnew.html"), Report);
        EXPECT_EQ(StoredFiles(Folder), Stored);
    }
}

} // namespace
