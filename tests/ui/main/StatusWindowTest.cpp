#include "ui/dialogs/V2Status.h"

#include "engine/DLEngine.h"
#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "sites/Site.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/FixedClock.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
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

// The Details buttons and resizing: never below the least size.
TEST(StatusWindow, DetailsAndSizes) {
    QWidget Main;
    TV2Status Status(&Main, MakeTempFolder("status"));
    Status.show();
    const QSize Design = Status.DesignSize();
    Status.Details(1)->click();
    EXPECT_EQ(Status.size(), Status.ExpandedSize());
    EXPECT_GT(Status.ExpandedSize().width(), Design.width());
    EXPECT_EQ(Status.Details(2)->text(), QStringLiteral("<< Details"));
    EXPECT_EQ(Status.Details(3)->text(), QStringLiteral("Collapse"));
    Status.Details(4)->click();
    EXPECT_EQ(Status.size(), Design);
    EXPECT_EQ(Status.Details(1)->text(), QStringLiteral("Details >>"));
    EXPECT_EQ(Status.Details(4)->text(), QStringLiteral("Expand"));
    Status.resize(100, 100);
    EXPECT_EQ(Status.size(), Status.minimumSize());
    EXPECT_GE(Status.minimumSize().width(), 380);
}

// At its first size the window shows every column's heading in full and
// gives the file column the rest of the grid, enough for a useful part of
// an address, at every later size too; an address too long for it keeps
// its start and its end.
TEST(StatusWindow, FileColumnTakesTheWidthLeft) {
    QWidget Main;
    TV2Status Status(&Main, MakeTempFolder("status"));
    Status.show();
    QCoreApplication::processEvents();
    EXPECT_GE(Status.width(), 640);
    EXPECT_GE(Status.height(), 360);
    for (const QSize Size : {QSize(), QSize(900, 400), QSize(700, 380)}) {
        if (Size.isValid()) {
            Status.resize(Size);
            QCoreApplication::processEvents();
        }
        for (QTableWidget* Grid : {Status.ThreadsGrid(), Status.SiteGrid()}) {
            Status.Pages()->setCurrentWidget(Grid->parentWidget());
            QCoreApplication::processEvents();
            const QHeaderView* Header = Grid->horizontalHeader();
            const int Last = Grid->columnCount() - 1;
            for (int Col = 0; Col <= Last; ++Col) {
                const QString Title = Grid->horizontalHeaderItem(Col)->text();
                EXPECT_GE(Header->sectionSize(Col), Header->fontMetrics().horizontalAdvance(Title))
                    << Title.toStdString();
            }
            EXPECT_EQ(Header->sectionPosition(Last) + Header->sectionSize(Last),
                      Grid->viewport()->width());
            EXPECT_GE(Header->sectionSize(Last),
                      Grid->fontMetrics().horizontalAdvance(
                          QStringLiteral("http://127.0.0.1:38137/page0.html")));
            EXPECT_EQ(Grid->textElideMode(), Qt::ElideMiddle);
        }
    }
}

// Each figure beside the threads spinner and the site box says what it
// counts.
TEST(StatusWindow, FiguresHaveCaptions) {
    QWidget Main;
    TV2Status Status(&Main, MakeTempFolder("status"));
    const struct {
        const char* Figure;
        const char* Caption;
    } Figures[] = {{"BytesRcvd", "Received:"},    {"Files", "Files found:"},
                   {"ToDo", "Files left:"},       {"SiteBytesRcvd", "Received:"},
                   {"SiteFiles", "Files found:"}, {"SiteToDo", "Files left:"}};
    for (const auto& [Figure, Caption] : Figures) {
        const auto* Value = Status.findChild<QLabel*>(QString::fromLatin1(Figure));
        ASSERT_NE(Value, nullptr) << Figure;
        const QLabel* Label = nullptr;
        for (const QLabel* Candidate : Status.findChildren<QLabel*>())
            if (Candidate->buddy() == Value)
                Label = Candidate;
        ASSERT_NE(Label, nullptr) << Figure;
        EXPECT_EQ(Label->text(), QString::fromLatin1(Caption));
        EXPECT_FALSE(Value->toolTip().isEmpty()) << Figure;
    }
}

// The first showing puts the window beside the main window, or over its
// lower right corner where the screen has no room beside it; later
// showings, in this run or the next, keep where the user put it.
TEST(StatusWindow, PlacedBesideTheMainWindowThenWhereTheUserPutIt) {
    const QRect Screen(0, 0, 1600, 1000);
    const QSize Frame(660, 390);
    const struct {
        QRect Main;
        QPoint Expected;
    } Cases[] = {
        {QRect(0, 0, 900, 700), QPoint(900, 0)},        // room on the right
        {QRect(700, 100, 900, 700), QPoint(40, 100)},   // room on the left only
        {QRect(260, 160, 1066, 666), QPoint(666, 436)}, // no room: lower right corner
        {QRect(0, 0, 1600, 1000), QPoint(940, 610)},    // a maximised main window
        {QRect(0, 800, 900, 700), QPoint(900, 610)},    // kept on the screen
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(TV2Status::BesidePosition(Case.Main, Frame, Screen), Case.Expected)
            << Case.Main.x() << "," << Case.Main.y();

    const std::string Saved = GlobalsFileName;
    GlobalsFileName = MakeTempFolder("data") + "Globals.dat";
    QWidget Main;
    Main.show();
    QRect Moved;
    {
        TV2Status Status(&Main, MakeTempFolder("status"));
        Status.show();
        Moved = QRect(QPoint(30, 40), Status.size() + QSize(50, 20));
        Status.setGeometry(Moved);
        Status.hide();
        Status.show();
        EXPECT_EQ(Status.geometry(), Moved);
    }
    TV2Status Next(&Main, MakeTempFolder("status"));
    Next.show();
    EXPECT_EQ(Next.geometry(), Moved);
    GlobalsFileName = Saved;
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

// A download of the test server fills the threads grid with its slots.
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
                Done->text() != QStringLiteral("waiting") && Done->text() != QStringLiteral("0%"))
                ++Rows;
        }
        return Rows == 4;
    };
    ASSERT_TRUE(RunEventLoopUntil(Filled));
    EXPECT_EQ(Grid->item(0, 0)->text(), QStringLiteral("Fixture"));
    EXPECT_EQ(Grid->horizontalHeaderItem(2)->text(), QStringLiteral("%"));

    Engine.QuickPauseAll();
    Status.SetEngine(nullptr);
}
