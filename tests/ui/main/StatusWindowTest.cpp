#include "ui/dialogs/V2Status.h"

#include "engine/DLEngine.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "sites/Site.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/FixedClock.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

const TDateTime Evening = EncodeDateTime(2026, 3, 2, 23, 58, 0, 0);
constexpr TDateTime Minute = 1.0 / (24 * 60);

std::string ListText(const QPlainTextEdit* List) {
    return List->toPlainText().toStdString();
}

} // namespace

// Lines of both logs: a date line for each new day, the file written each
// time, the page shown; the window shows and hides with the downloads.
TEST(StatusWindow, LogsAndShowing) {
    FixedClock Clock(Evening);
    QWidget Main;
    Main.show();
    const std::string Folder = MakeTempFolder("status");
    TV2Status Status(&Main, Folder);
    Status.SetIdle(true);
    EXPECT_FALSE(Status.isVisible());

    Status.SetIdle(false);
    EXPECT_TRUE(Status.isVisible());
    EXPECT_EQ(Status.Pages()->currentIndex(), TV2Status::ThreadsPage);
    Status.AddError("One: broke");
    Clock.Set(Evening + Minute);
    Status.AddError("Two: broke");
    Clock.Set(Evening + 3 * Minute);
    Status.AddError("Three: broke");
    const std::string Expected = "2026-03-02\n23:58:00 One: broke\n23:59:00 Two: broke\n"
                                 "2026-03-03\n00:01:00 Three: broke";
    EXPECT_EQ(ListText(Status.ErrorList()), Expected);
    EXPECT_EQ(ReadFileText(Folder + "Errors.txt"), Expected + "\n");
    EXPECT_EQ(Status.Pages()->currentIndex(), TV2Status::ErrorPage);
    Status.AddAutoLog("Starting site: One");
    EXPECT_EQ(ListText(Status.AutoList()), "2026-03-03\n00:01:00 Starting site: One");
    EXPECT_EQ(Status.Pages()->currentIndex(), TV2Status::AutoLogPage);

    // Clearing while downloads run keeps the window.
    Status.ClearButton()->click();
    EXPECT_TRUE(Status.isVisible());
    EXPECT_FALSE(fs::exists(Folder + "Errors.txt"));
    // Idle with errors left: it stays until both lists are cleared.
    Status.AddError("Four: broke");
    Status.SetIdle(true);
    EXPECT_TRUE(Status.isVisible());
    Status.ClearButton()->click();
    EXPECT_TRUE(Status.isVisible());
    Status.ClearLogButton()->click();
    EXPECT_FALSE(Status.isVisible());
    EXPECT_FALSE(fs::exists(Folder + "AutoLog.txt"));

    // Errors of an earlier session open the Errors page once the main
    // window is visible; a hidden main window keeps the window hidden.
    WriteFileText(Folder + "Errors.txt", "2026-03-01\n10:00:00 Old: broke\n");
    Main.hide();
    TV2Status Hidden(&Main, Folder);
    Hidden.LoadLogs();
    EXPECT_FALSE(Hidden.isVisible());
    Main.show();
    TV2Status Shown(&Main, Folder);
    Shown.LoadLogs();
    EXPECT_TRUE(Shown.isVisible());
    EXPECT_EQ(Shown.Pages()->currentIndex(), TV2Status::ErrorPage);
    EXPECT_EQ(ListText(Shown.ErrorList()), "2026-03-01\n10:00:00 Old: broke");
}

// The Details buttons and resizing: never below the design size, and the
// file columns take the width left.
TEST(StatusWindow, DetailsAndColumns) {
    QWidget Main;
    TV2Status Status(&Main, MakeTempFolder("status"));
    Status.show();
    const QSize Design = Status.DesignSize();
    Status.Details(1)->click();
    EXPECT_EQ(Status.size(), QSize(500, 310));
    EXPECT_EQ(Status.Details(2)->text(), QStringLiteral("<< Details"));
    EXPECT_EQ(Status.Details(3)->text(), QStringLiteral("Collapse"));
    Status.Details(4)->click();
    EXPECT_EQ(Status.size(), Design);
    EXPECT_EQ(Status.Details(1)->text(), QStringLiteral("Details >>"));
    EXPECT_EQ(Status.Details(4)->text(), QStringLiteral("Expand"));
    Status.resize(100, 100);
    EXPECT_EQ(Status.size(), Design);
    for (const QSize Size : {QSize(640, 400), QSize(820, 300)}) {
        Status.resize(Size);
        QCoreApplication::processEvents();
        const int W = std::max(Status.ThreadsGrid()->width(), Status.SiteGrid()->width());
        const QTableWidget* Threads = Status.ThreadsGrid();
        const QTableWidget* Site = Status.SiteGrid();
        // With the design font: W - 183 and W - 82.
        EXPECT_EQ(Threads->columnWidth(3), W - 8 - Threads->columnWidth(0) -
                                               Threads->columnWidth(1) - Threads->columnWidth(2));
        EXPECT_EQ(Site->columnWidth(2), W - 7 - Site->columnWidth(0) - Site->columnWidth(1));
        EXPECT_GE(Threads->columnWidth(0), 100);
    }
}

// A log that cannot be written leaves a line in the event log, never an
// exception.
TEST(StatusWindow, UnwritableFolderRaisesNothing) {
    const std::string Data = MakeTempFolder("data");
    GetLog().SetFileName(Data + "Log.log");
    const std::string Blocked = MakeTempFolder("blocked") + "file";
    WriteFileText(Blocked, "not a folder");
    TV2Status Status(nullptr, Blocked + "/");
    EXPECT_NO_THROW(Status.AddError("Site: broke"));
    EXPECT_NO_THROW(Status.AddAutoLog("Starting site: Site"));
    EXPECT_NE(ReadFileText(Data + "Log.log").find("Unable to write " + Blocked + "/Errors.txt"),
              std::string::npos);
}

// A download of the test server fills the threads grid with its slots;
// the screenshot of the README is taken here.
TEST(StatusWindow, DownloadFillsTheThreadsGrid) {
    // Pages that stop part way, each at its own share of its length, so the
    // slots stay busy with known percentages.
    HttpTestServer Server;
    std::string Index = "<html><body>";
    for (int I = 0; I < 4; ++I) {
        const std::string Name = "page" + std::to_string(I) + ".html";
        HttpTestResponse Page;
        Page.Body = std::string(4000, 'x');
        Page.Headers.emplace_back("Content-Type", "text/html");
        Page.StallAfterBody = 1000 * (I + 1) - 400;
        Server.Route("/" + Name, Page);
        Index += "<a href=\"" + Name + "\">" + Name + "</a>";
    }
    HttpTestResponse Start;
    Start.Body = Index + "</body></html>";
    Start.Headers.emplace_back("Content-Type", "text/html");
    Server.Route("/index.html", Start);
    QWidget Main;
    Main.show();
    TV2Status Status(&Main, MakeTempFolder("status"));
    Paralel = 4;
    TDLEngine Engine;
    Status.SetEngine(&Engine);
    Status.SetIdle(false);
    Status.Details(1)->click();
    TSite Site(nullptr, 1);
    Site.SetName("Fixture");
    Site.SetFolder(MakeTempFolder("fixture"));
    Site.SetStartURL(Server.Url("/index.html"));
    Engine.AddSite(Site, TSiteAction::Strip, false, false);

    QTableWidget* Grid = Status.ThreadsGrid();
    const auto Filled = [Grid] {
        int Rows = 0;
        for (int Row = 0; Row < Grid->rowCount(); ++Row) {
            const QTableWidgetItem* File = Grid->item(Row, 3);
            const QTableWidgetItem* Done = Grid->item(Row, 2);
            if (File != nullptr && File->text().contains(QStringLiteral("page")) &&
                Done != nullptr && Done->text() != QStringLiteral("?%") &&
                Done->text() != QStringLiteral("0%"))
                ++Rows;
        }
        return Rows == 4;
    };
    ASSERT_TRUE(RunEventLoopUntil(Filled));
    EXPECT_EQ(Grid->item(0, 0)->text(), QStringLiteral("Fixture"));
    EXPECT_EQ(Grid->horizontalHeaderItem(2)->text(), QStringLiteral("%"));

    const QString Folder = QStringLiteral(TARNWICK_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(Folder));
    Status.resize(640, 310);
    EXPECT_TRUE(Status.grab().save(Folder + QStringLiteral("/status-window.png")));

    Engine.QuickPauseAll();
    Status.SetEngine(nullptr);
}
