#include "ui/main/MainForm.h"

#include "foundation/Globals.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempHome.h"
#include "tests/ui/RecordedMessages.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// With a tray host, the tray icon keeps the program: Exit of the Site menu
// and closing only hide the window, the tray's Exit ends it.
TEST(TrayX11, TrayMenuShowsHidesAndExits) {
    // A small tray host of its own where the display has none.
    QProcess Host;
    if (!QSystemTrayIcon::isSystemTrayAvailable() &&
        !QStandardPaths::findExecutable(QStringLiteral("wmdocker")).isEmpty()) {
        Host.start(QStringLiteral("wmdocker"), {});
        Host.waitForStarted();
        testsupport::RunEventLoopUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "no tray host on this display";
    InitializeGlobals();
    DataFolder = testsupport::MakeTempFolder("tray");
    DefaultRoot = testsupport::MakeTempFolder("tray-sites");
    GlobalsFileName = DataFolder + "Globals.dat";
    ShowInTray = true;
    testsupport::TRecordedMessages Boxes;
    TMainForm Form(Boxes);
    Form.HandleParameters({});
    ASSERT_NE(Form.TrayIcon(), nullptr);
    EXPECT_TRUE(Form.TrayIcon()->isVisible());
    EXPECT_EQ(Form.TrayIcon()->toolTip(), "Quillfen offline browser.");
    QStringList Captions;
    for (const QAction* Item : Form.TrayMenu()->actions())
        Captions << Item->text();
    EXPECT_EQ(Captions, (QStringList{"Show Quillfen", "Close tray icon", "Exit Quillfen"}));
    const auto Item = [&](int Index) { return Form.TrayMenu()->actions().at(Index); };
    const std::string Sites = DataFolder + "Sites.dat";

    Form.Action(QStringLiteral("acExit"))->trigger();
    EXPECT_FALSE(Form.isVisible());
    EXPECT_FALSE(std::filesystem::exists(Sites));
    Item(0)->trigger();
    EXPECT_TRUE(Form.isVisible());
    EXPECT_FALSE(Form.close());
    EXPECT_FALSE(Form.isVisible());
    Item(0)->trigger();

    // Without the icon the option is off; the tray's Exit still ends.
    Item(1)->trigger();
    EXPECT_FALSE(Form.TrayIcon()->isVisible());
    EXPECT_FALSE(ShowInTray);
    Item(2)->trigger();
    EXPECT_FALSE(Form.isVisible());
    EXPECT_TRUE(Form.CloseReally());
    EXPECT_TRUE(std::filesystem::exists(Sites));
    Host.kill();
    Host.waitForFinished();
}

} // namespace
