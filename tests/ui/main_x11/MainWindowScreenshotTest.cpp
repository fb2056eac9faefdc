#include "engine/MainSupport.h"
#include "engine/SiteAdapters.h"
#include "foundation/CmdMgr.h"
#include "foundation/Globals.h"
#include "sites/SiteHistory.h"
#include "sites/SiteList.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WebEngineMain.h"
#include "ui/browser/BrowserProfiles.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

void testsupport::BeforeApplication() {
    // These tests need the real X server that xvfb-run gives them; this
    // process only looks at the screen and needs no OpenGL.
    if (std::getenv("DISPLAY") != nullptr) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    // The tray tests make the main window, whose browser profiles answer the
    // program's own schemes.
    RegisterBrowserSchemes();
}

namespace {

using namespace std::chrono_literals;

// The part of Shot that differs from the empty screen around it.
QRect Painted(const QImage& Shot) {
    const QRgb Background = Shot.pixel(Shot.width() - 1, Shot.height() - 1);
    QRect Box;
    for (int Y = 0; Y < Shot.height(); ++Y) {
        const auto* Line = reinterpret_cast<const QRgb*>(Shot.constScanLine(Y));
        for (int X = 0; X < Shot.width(); ++X)
            if (Line[X] != Background)
                Box |= QRect(X, Y, 1, 1);
    }
    return Box;
}

// Starts the program, waits until its window is up and has stopped changing
// (the start page has loaded) and gives the window as the screen shows it.
QImage RunAndGrab() {
    QProcess Program;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    Environment.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    Program.setProcessEnvironment(Environment);
    Program.setProcessChannelMode(QProcess::ForwardedChannels);
    Program.start(QStringLiteral(TARNWICK_PROGRAM), {});
    EXPECT_TRUE(Program.waitForStarted());

    QScreen* Screen = QGuiApplication::primaryScreen();
    QImage Last;
    int Still = 0;
    const bool Settled = testsupport::RunEventLoopUntil(
        [&] {
            testsupport::RunEventLoopFor(300ms);
            const QImage Shot =
                Screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
            const QRect Box = Painted(Shot);
            Still = Box.width() >= 600 && Box.height() >= 400 && Shot == Last ? Still + 1 : 0;
            Last = Shot;
            return Still >= 6 || Program.state() != QProcess::Running;
        },
        90s);
    EXPECT_EQ(Program.state(), QProcess::Running);
    EXPECT_TRUE(Settled);
    Program.kill();
    Program.waitForFinished();
    return Last.copy(Painted(Last));
}

void SaveShot(const QImage& Window, const char* Name) {
    const QString Folder = QStringLiteral(TARNWICK_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(Folder));
    EXPECT_TRUE(Window.save(Folder + QLatin1Char('/') + QLatin1String(Name)));
}

// The program as a user sees it right after the first-run dialog: the
// default categories, the tool bar and the start page, kept as a picture for
// the documentation. The sites file that the first run leaves is there
// already, so the dialog stays away.
TEST(MainWindowX11, FirstRunScreenshot) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    InitializeGlobals();
    {
        TSiteList List;
        List.AddDefaultCategories();
        List.SaveToFile(::DataFolder + "Sites.dat");
    }
    SaveShot(RunAndGrab(), "main-window.png");
}

// The program started again after some use: sites in a category, one of
// them paused half way (in "active.dat") and recent downloads in the
// history, which the start page lists.
TEST(MainWindowX11, StartUpScreenshot) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    InitializeGlobals();
    {
        TSiteList List;
        List.AddDefaultCategories();
        TSiteTreeNode* Category =
            List.AddCategoryNode(List.SiteTree(), List.RootCategory(), nullptr, "Documentation");
        const auto Add = [&](const char* Name, const char* Address, TSiteAction Next,
                             TDateTime Last) {
            TSite* Site = List.AddSite();
            Site->SetName(Name);
            Site->SetFolder(::DataFolder + "Copies/" + Name);
            Site->SetStartURL(Address);
            Site->SetAction(Next);
            Site->SetLastAction(TSiteAction::Strip);
            Site->SetSchWhen(1); // not planned: nothing starts by itself
            Site->SetLastAttempt(Last);
            Site->SetLastUpdate(Last);
            Site->SetNewPages(12);
            Site->SetChangedPages(3);
            List.AddSiteNode(List.SiteTree(), Category, Site);
            return Site;
        };
        TSite* Manual = Add("Library manual", "http://docs.example.org/manual/",
                            TSiteAction::Update, Now() - 2);
        TSite* Recipes =
            Add("Recipes", "http://recipes.example.org/", TSiteAction::Update, Now() - 1);
        TSite* Atlas = Add("Town atlas", "http://atlas.example.org/maps/",
                           TSiteAction::ContinueStrip, Now() - 0.1);
        List.SaveToFile(::DataFolder + "Sites.dat");
        TSiteListAdapter Lookup(List);
        TCommandManager Commands;
        TActiveList Active(Lookup, Commands, ::DataFolder + "active.dat");
        Active.AddSite(*Atlas);
        TSiteHistory History(::DataFolder + "history.dat", 50, List);
        History.Add(*Manual, nullptr, Now() - 2);
        History.Add(*Recipes, nullptr, Now() - 1);
        History.Add(*Atlas, nullptr, Now() - 0.1);
    }
    SaveShot(RunAndGrab(), "start-up.png");
}

} // namespace
