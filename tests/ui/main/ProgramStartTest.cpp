#include "ui/main/MainForm.h"

#include "engine/DLEngine.h"
#include "engine/TnwTimerComm.h"
#include "foundation/Globals.h"
#include "foundation/Logging.h"
#include "platform/AutoStart.h"
#include "platform/IniFile.h"
#include "platform/SingleInstance.h"
#include "sites/Site.h"
#include "sites/SiteList.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/HttpTestSite.h"
#include "tests/support/TempHome.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/CBListener.h"
#include "ui/dialogs/DeleteConfirm.h"
#include "ui/dialogs/Options.h"
#include "ui/dialogs/SelfTestWindow.h"
#include "ui/dialogs/Splash.h"
#include "ui/dialogs/Welcome.h"
#include "ui/main/ProgramStart.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

void FreshData() {
    InitializeGlobals();
    if (const char* Resources = std::getenv("TARNWICK_RESOURCES"))
        ::ProgramFolder = std::string(Resources) + "/";
    ::DataFolder = testsupport::MakeTempFolder("data");
    ::DefaultRoot = testsupport::MakeTempFolder("sites");
    ::GlobalsFileName = ::DataFolder + "Globals.dat";
}

// From the parameters to the end of start-up: the splash, the self-test,
// the first-run dialog, the window.
TEST(ProgramStart, FromTheParametersToTheEndOfStartUp) {
    struct Case {
        QStringList Parameters;
        bool SitesFile;
        bool Splash;
        bool SelfTest;
        bool Welcome;
    };
    const Case Cases[] = {
        {{}, false, true, false, true},
        {{QStringLiteral("-HIDDEN")}, true, false, false, false},
        {{QStringLiteral("x"), QStringLiteral("-hidden")}, true, true, false, false},
        {{QStringLiteral("-hidden"), QStringLiteral("Test")}, true, false, true, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Parameters.join(QLatin1Char(' ')).toStdString());
        FreshData();
        if (C.SitesFile) {
            TSiteList List;
            List.AddDefaultCategories();
            List.SaveToFile(::DataFolder + "Sites.dat");
        }
        TStartOptions Options;
        Options.Parameters = C.Parameters;
        Options.SelfTestProgram = QStringLiteral("/bin/sh");
        Options.SelfTestArguments = {QStringLiteral("-c"), QStringLiteral("echo stand-in ran")};
        Options.SplashPicture = TSplash2::DefaultPicture();
        if (const char* Resources = std::getenv("TARNWICK_RESOURCES"))
            Options.SplashPicture = std::string(Resources) + "/pictures/Splash.png";
        Options.SplashTime = 10;
        testsupport::TRecordedMessages Boxes;
        TProgramStart Start(Boxes, Options);

        // The self-test window is closed by the user once the run ended.
        bool SelfTestShown = false;
        QTimer Closer;
        QObject::connect(&Closer, &QTimer::timeout, [&] {
            for (QWidget* Window : QApplication::topLevelWidgets())
                if (auto* SelfTest = qobject_cast<TSelfTestWindow*>(Window);
                    SelfTest != nullptr && SelfTest->isVisible() && SelfTest->Finished()) {
                    SelfTestShown = true;
                    EXPECT_EQ(SelfTest->Outcome()->text(),
                              QStringLiteral("All self-tests passed."));
                    SelfTest->reject();
                }
        });
        Closer.start(0);
        Start.RunSelfTest();
        Closer.stop();
        EXPECT_EQ(SelfTestShown, C.SelfTest);

        const std::string Log = GetLog().FileName();
        const auto LogSize = std::filesystem::exists(Log) ? std::filesystem::file_size(Log) : 0;
        const std::string InstanceFolder = testsupport::MakeTempFolder("instance");
        platform::SingleInstance Instance("StartTest", InstanceFolder);
        ASSERT_EQ(Instance.Start({}), platform::SingleInstance::StartResult::First);
        Start.Begin(&Instance);
        ASSERT_NE(Start.MainForm(), nullptr);
        EXPECT_EQ(Start.Splash() != nullptr, C.Splash);
        if (C.Splash) {
            EXPECT_TRUE(Start.Splash()->isVisible());
        }
        EXPECT_FALSE(Start.Started());
        // The splash goes by itself; the first-run dialog waits for its answer.
        ASSERT_TRUE(testsupport::RunEventLoopUntil(
            [&] { return Start.Started() || Start.Welcome() != nullptr; }));
        EXPECT_EQ(Start.Splash(), nullptr);
        EXPECT_EQ(Start.MainForm()->FirstRun(), C.Welcome);
        if (C.Welcome) {
            ASSERT_NE(Start.Welcome(), nullptr);
            EXPECT_TRUE(Start.Welcome()->isVisible());
            EXPECT_FALSE(Start.Started());
            Start.Welcome()->reject();
        }
        ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return Start.Started(); }));
        EXPECT_EQ(Start.MainForm()->isVisible(), !TProgramStart::Hidden(C.Parameters));
        // A later start shows the window, whatever its parameters.
        if (!Start.MainForm()->isVisible()) {
            ASSERT_TRUE(platform::SingleInstance::Send(
                "StartTest", InstanceFolder, platform::SingleInstance::MessageKind::Parameters,
                {"-hidden"}));
            EXPECT_TRUE(
                testsupport::RunEventLoopUntil([&] { return Start.MainForm()->isVisible(); }));
        }
        // "Starting" comes before the first scheduled pass.
        const std::string Logged = testsupport::ReadFileText(Log).substr(LogSize);
        EXPECT_NE(Logged.find("Starting\r\n"), std::string::npos) << Logged;
        EXPECT_LT(Logged.find("Starting\r\n"), Logged.find("Setting Time to Next")) << Logged;
        // The dialogs are made when first used, not at start-up.
        EXPECT_TRUE(Start.MainForm()->findChildren<TOptions*>().isEmpty());
        EXPECT_TRUE(Start.MainForm()->findChildren<TDeleteConfirm*>().isEmpty());
        EXPECT_TRUE(Start.MainForm()->findChildren<TAbout*>().isEmpty());
    }
}

// A request to end (SIGTERM) that comes before the main window is made ends
// the program through the window's close, which saves, instead of killing it.
TEST(ProgramStartDeathTest, AnEndRequestedDuringStartUpClosesTheWindowAndSaves) {
    // The child runs the test again in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The child runs without the test main's listeners.
            const testsupport::TempHome Home;
            FreshData();
            {
                TSiteList List;
                List.AddDefaultCategories();
                List.SaveToFile(::DataFolder + "Sites.dat");
            }
            TStartOptions Options;
            Options.Parameters = {QStringLiteral("-hidden")};
            Options.SplashTime = 10;
            testsupport::TRecordedMessages Boxes;
            TProgramStart Start(Boxes, Options);
            std::raise(SIGTERM);
            Start.Begin(nullptr);
            const bool Saved = testsupport::RunEventLoopUntil(
                [] { return std::filesystem::exists(::DataFolder + "Globals.dat"); });
            std::_Exit(Saved && !Start.MainForm()->isVisible() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The environment of the program started by a test: the test's own, with
// the leak checker told about the libraries below the browser engine, which
// keep some blocks until the process ends (as in the test programs on it);
// the program's own leaks are still reported.
QProcessEnvironment ProgramEnvironment() {
    const std::string Suppressions = testsupport::MakeTempFolder("lsan") + "suppressions.txt";
    testsupport::WriteFileText(Suppressions, "leak:libQt6WebEngineCore.so\n"
                                             "leak:libfontconfig.so\n"
                                             "leak:libudev.so\n"
                                             "leak:libdbus-1.so\n");
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=") + QString::fromStdString(Suppressions));
    Environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       QStringLiteral("new_delete_type_mismatch=0"));
    return Environment;
}

// The program itself, started twice in a home of its own: the second start
// hands over and ends; the shut-down request ends the first, which saves.
TEST(ProgramStart, ASecondStartHandsOverAndTheShutDownRequestEndsTheFirst) {
    InitializeGlobals();
    const std::string Data = ::DataFolder;
    {
        TSiteList List;
        List.AddDefaultCategories();
        List.SaveToFile(Data + "Sites.dat");
    }
    const std::string Folder = platform::SingleInstance::RuntimeFolder("Quillfen");
    const QProcessEnvironment Environment = ProgramEnvironment();
    QProcess First;
    First.setProcessEnvironment(Environment);
    First.setProcessChannelMode(QProcess::ForwardedChannels);
    First.start(QStringLiteral(TARNWICK_PROGRAM), {QStringLiteral("-hidden")});
    ASSERT_TRUE(First.waitForStarted(-1));
    // Start-up has ended once "Starting" is logged.
    const auto Started = [&] {
        return std::filesystem::exists(Data + "Log.log") &&
               testsupport::ReadFileText(Data + "Log.log").find("Starting\r\n") !=
                   std::string::npos;
    };
    ASSERT_TRUE(testsupport::RunEventLoopUntil(Started, std::chrono::minutes(2)));

    QProcess Second;
    Second.setProcessEnvironment(Environment);
    Second.setProcessChannelMode(QProcess::ForwardedChannels);
    Second.start(QStringLiteral(TARNWICK_PROGRAM), {QStringLiteral("-forceclose")});
    ASSERT_TRUE(Second.waitForFinished(-1));
    EXPECT_EQ(Second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Second.exitCode(), 0);
    EXPECT_EQ(First.state(), QProcess::Running);

    EXPECT_TRUE(platform::SingleInstance::Send("Quillfen", Folder,
                                               platform::SingleInstance::MessageKind::ShutDown));
    ASSERT_TRUE(First.waitForFinished(-1));
    EXPECT_EQ(First.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(First.exitCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(Data + "Globals.dat"));
}

// The installed program started by hand, as root, without what the run
// script sets for the browser engine: it starts, shows its window with the
// start page, and ends when asked.
TEST(ProgramStart, StartsAsRootWithoutTheRunScriptsSettings) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    InitializeGlobals();
    const std::string Data = ::DataFolder;
    {
        TSiteList List;
        List.AddDefaultCategories();
        List.SaveToFile(Data + "Sites.dat");
    }
    QProcessEnvironment Environment = ProgramEnvironment();
    Environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    Environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       QStringLiteral("--disable-gpu"));
    QProcess Program;
    Program.setProcessEnvironment(Environment);
    Program.setProcessChannelMode(QProcess::MergedChannels);
    Program.start(QStringLiteral(TARNWICK_PROGRAM), {});
    ASSERT_TRUE(Program.waitForStarted(-1));
    // The start page is built and shown once the window is up.
    const auto Shown = [&] {
        return std::filesystem::exists(Data + "html/welcome.html") &&
               testsupport::ReadFileText(Data + "Log.log").find("OneMinTimer") != std::string::npos;
    };
    testsupport::RunEventLoopUntil([&] { return Shown() || Program.state() != QProcess::Running; },
                                   std::chrono::minutes(2));
    // Time for the page to load in the browser engine.
    testsupport::RunEventLoopUntil([&] { return Program.state() != QProcess::Running; },
                                   std::chrono::seconds(5));
    ASSERT_EQ(Program.state(), QProcess::Running)
        << "exit " << Program.exitCode() << ": " << Program.readAll().toStdString();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(platform::SingleInstance::Send("Quillfen",
                                               platform::SingleInstance::RuntimeFolder("Quillfen"),
                                               platform::SingleInstance::MessageKind::ShutDown));
    ASSERT_TRUE(Program.waitForFinished(-1));
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 0);
}

// Started by the desktop at log-in ("-hidden") with a site due: the copy is
// made from the test server without anyone at the window.
TEST(ProgramStart, AHiddenStartCopiesADueSite) {
    testsupport::HttpTestServer Server;
    testsupport::HttpTestSite Web(Server);
    Web.Set("/index.html", "<html><body><a href=\"page.html\">page</a></body></html>");
    Web.Set("/page.html", "<html><body>the page</body></html>");
    InitializeGlobals();
    const std::string Data = ::DataFolder;
    const std::string Folder = testsupport::MakeTempFolder("copies") + "Due/";
    {
        TSiteList List;
        List.AddDefaultCategories();
        TSite* Site = List.AddSite();
        Site->SetName("Due");
        Site->SetDefaults();
        Site->SetStartURL(Server.Url("/index.html"));
        Site->SetFolder(Folder);
        // Due at once.
        Site->SetSchWhen(0);
        List.AddSiteNode(List.SiteTree(), List.SiteTree().First(), Site);
        List.SaveToFile(Data + "Sites.dat");
    }
    QProcess Program;
    Program.setProcessEnvironment(ProgramEnvironment());
    Program.setProcessChannelMode(QProcess::ForwardedChannels);
    Program.start(QStringLiteral(TARNWICK_PROGRAM), {QStringLiteral("-hidden")});
    ASSERT_TRUE(Program.waitForStarted(-1));
    EXPECT_TRUE(testsupport::RunEventLoopUntil(
        [&] {
            return std::filesystem::exists(Folder + "page.html") ||
                   Program.state() != QProcess::Running;
        },
        std::chrono::seconds(90)));
    EXPECT_EQ(Program.state(), QProcess::Running);
    EXPECT_TRUE(platform::SingleInstance::Send("Quillfen",
                                               platform::SingleInstance::RuntimeFolder("Quillfen"),
                                               platform::SingleInstance::MessageKind::ShutDown));
    ASSERT_TRUE(Program.waitForFinished(-1));
    EXPECT_EQ(Program.exitCode(), 0);
    EXPECT_NE(testsupport::ReadFileText(Folder + "page.html").find("the page"), std::string::npos);
}

// Confirmed or cancelled, the options dialog is followed by the save of the
// options file and by the options reaching the engine and the windows.
TEST(MainFormOptions, CancelStillSavesAndAppliesTheOptions) {
    FreshData();
    testsupport::TRecordedMessages Boxes;
    TMainForm Form(Boxes);
    TTimerComm().SetAutoStart();
    const std::string Entry = platform::AutoStartEntryPath(TTimerComm::EntryName);
    ASSERT_TRUE(std::filesystem::exists(Entry));

    struct Case {
        bool Confirm;
        int Paralel;
    };
    for (const Case C : {Case{false, 9}, Case{true, 4}}) {
        ::Paralel = C.Paralel;
        ::Clipboard = !C.Confirm;
        ::ShowInTray = C.Confirm;
        QTimer::singleShot(0, &Form, [&Form, C] {
            TOptions& Options = Form.Options();
            ASSERT_TRUE(Options.isVisible());
            Options.Parallel()->setValue(C.Paralel + 1);
            if (C.Confirm)
                Options.accept();
            else
                Options.reject();
        });
        Form.Action(QStringLiteral("acOptions"))->trigger();
        const int Expected = C.Confirm ? C.Paralel + 1 : C.Paralel;
        EXPECT_EQ(::Paralel, Expected);
        EXPECT_EQ(platform::IniFile(::GlobalsFileName).ReadString("Settings", "Paralel", ""),
                  std::to_string(Expected));
        EXPECT_EQ(Form.Engine().GetThreadCount(), Expected);
        EXPECT_EQ(Form.ClipboardListener().Active(), !C.Confirm);
        // The tray option off removes the autostart entry.
        EXPECT_FALSE(std::filesystem::exists(Entry));
    }
    EXPECT_TRUE(Boxes.Shown.empty());
}

} // namespace
