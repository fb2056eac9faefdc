/*
 * Makes two pictures of the running program and saves them as PNG files in the build's screenshot
 * folder. A local test server offers a small manual, which is copied to the end to fill the file
 * list, and then an atlas whose pages stall, which holds the status window in mid-download. The
 * order matters: the first copy must be idle before its files are shown, and the stalled copy must
 * be paused before the test can finish.
 */
#include "tests/ui/main/DownloadsFixture.h"

#include "engine/DLEngine.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Globals.h"
#include "sites/Site.h"
#include "sites/SiteList.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/HttpTestSite.h"
#include "tests/support/TempHome.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/content/ContentArea.h"
#include "ui/content/PanelBack.h"
#include "ui/controls/UltimateGrid.h"
#include "ui/dialogs/V2Status.h"
#include "ui/main/MainForm.h"

#include <QDir>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace testsupport;

// A failed ASSERT leaves this helper, not the calling test, which goes on with its next step.
void SaveShot(QWidget& Window, const char* Name) {
    const QString Folder = QStringLiteral(TARNWICK_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(Folder));
    EXPECT_TRUE(Window.grab().save(Folder + QLatin1Char('/') + QLatin1String(Name)));
}

// A small documentation site: pages in two folders, pictures and a style
// sheet.
void ServeManual(HttpTestSite& Web) {
    const char* Pages[] = {"guide/getting-started.html",        "guide/installing-on-debian.html",
                           "guide/first-copy-of-a-site.html",   "guide/keeping-copies-current.html",
                           "reference/command-line.html",       "reference/settings-file.html",
                           "reference/filter-expressions.html", "reference/schedules.html"};
    std::string Index = "<html><head><link rel=\"stylesheet\" href=\"styles/manual.css\">"
                        "</head><body><h1>Library manual</h1><ul>";
    for (const char* Page : Pages) {
        Index += std::string("<li><a href=\"") + Page + "\">" + Page + "</a></li>";
        // Takes the file name after the last slash, so guide/getting-started.html gets
        // images/getting-started.html.png. Each entry in Pages needs a slash, because strrchr
        // returns null without one.
        const std::string Picture = std::string("images/") + (std::strrchr(Page, '/') + 1) + ".png";
        Web.Set(std::string("/") + Page,
                "<html><head><link rel=\"stylesheet\" href=\"../styles/manual.css\"></head><body>"
                "<p>Text</p><img src=\"../" +
                    Picture + "\"><a href=\"../index.html\">Contents</a></body></html>");
        // 3000 filler bytes, not image data: the list needs a file with a size, not a picture that
        // can be drawn.
        Web.Set("/" + Picture, std::string(3000, 'p'));
    }
    Web.Set("/styles/manual.css", "body { font-family: serif; }");
    Web.Set("/index.html", Index + "</ul></body></html>");
}

// The main window as a user sees it: a downloaded site on the Files tab,
// at the size of a first start on a 1600 x 1000 screen, and the status
// window at its first size during a download (the README shows them).
TEST_F(DownloadsTest, ScreenshotsOfTheFilesTabAndTheStatusWindow) {
    ServeManual(Web);
    // Map pages that stop part way, so the slots stay busy at known shares.
    std::string Atlas = "<html><body>";
    const char* Maps[] = {"maps/north-district.html", "maps/harbour-and-old-town.html",
                          "maps/river-crossings.html", "maps/parks-and-gardens.html"};
    for (int I = 0; I < 4; ++I) {
        HttpTestResponse Map;
        Map.Body = std::string(40000, 'x');
        Map.Headers.emplace_back("Content-Type", "text/html");
        // The four pages stop after 7000, 17000, 27000 and 37000 of 40000 bytes, about 17, 42, 67
        // and 92 percent. Staying below the full size keeps each one unfinished, and the different
        // shares make the rows differ.
        Map.StallAfterBody = 10000 * (I + 1) - 3000;
        Server.Route(std::string("/atlas/") + Maps[I], Map);
        Atlas += std::string("<a href=\"") + Maps[I] + "\">map</a>";
    }
    Web.Set("/atlas/index.html", Atlas + "</body></html>");

    TMainForm& Form = MakeForm();
    Form.resize(TMainForm::FirstStartSize(QSize(1600, 1000)));
    Form.show();
    TSiteList& List = Form.SiteList();
    TSite* Manual = &AddSite("Library manual");
    TSite* Town = &AddSite("Town atlas");
    Town->SetStartURL(Server.Url("/atlas/index.html"));

    ASSERT_TRUE(Form.DoGo(Manual, false, false));
    ASSERT_TRUE(WaitUntilIdle());
    Form.StatusWindow().hide();
    Form.SelectNode(TSiteList::FindSiteNode(List.SiteTree(), Manual));
    TContentArea& Content = *Form.Content();
    // The file list is filled while the event loop runs, so a picture taken right after selecting
    // the node could show it incomplete.
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Form.Panel()->FileListLoading(); }));
    Content.NewPages->setCurrentWidget(Content.NewFiles);
    RunEventLoopFor(500ms);
    // Eight pages, eight pictures, the style sheet and the index are 18 files, enough to pass this
    // bound; it guards against saving a picture of a nearly empty list.
    EXPECT_GT(Content.NewFilesGrid->VisibleRowCount(), 10);
    SaveShot(Form, "files.png");

    ASSERT_TRUE(Form.DoGo(Town, false, false));
    QTableWidget* Grid = Form.StatusWindow().ThreadsGrid();
    // True when exactly four rows show a known share above zero in column 2, one for each stalled
    // map. A row showing 17% counts; ?%, 0% and a cell without an item do not.
    const auto Busy = [Grid] {
        int Rows = 0;
        for (int Row = 0; Row < Grid->rowCount(); ++Row) {
            const QTableWidgetItem* Done = Grid->item(Row, 2);
            if (Done != nullptr && Done->text().endsWith(QLatin1Char('%')) &&
                Done->text() != QStringLiteral("?%") && Done->text() != QStringLiteral("waiting") &&
                Done->text() != QStringLiteral("0%"))
                ++Rows;
        }
        return Rows == 4;
    };
    ASSERT_TRUE(RunEventLoopUntil(Busy));
    RunEventLoopFor(300ms);
    SaveShot(Form.StatusWindow(), "status-window.png");
    // The stalled pages do not complete by themselves, so without this pause the wait for idle
    // below would not succeed.
    Form.Engine().QuickPauseAll();
    ASSERT_TRUE(WaitUntilIdle());
}

} // namespace
