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

// A small tray host of its own where the display has none; ended with the
// test.
struct TTrayHost {
    TTrayHost() {
        if (!QSystemTrayIcon::isSystemTrayAvailable() &&
            !QStandardPaths::findExecutable(QStringLiteral("wmdocker")).isEmpty()) {
            Host.start(QStringLiteral("wmdocker"), {});
            Host.waitForStarted();
            testsupport::RunEventLoopUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
        }
    }
    ~TTrayHost() {
        Host.kill();
        Host.waitForFinished();
    }
    QProcess Host;
};

// The options of a fresh installation in folders of their own, with the
// tray icon on.
void FreshTrayOptions(const std::string& Name) {
    InitializeGlobals();
    DataFolder = testsupport::MakeTempFolder(Name);
    DefaultRoot = testsupport::MakeTempFolder(Name + "-sites");
    GlobalsFileName = DataFolder + "Globals.dat";
    ShowInTray = true;
}

// With a tray host, the tray icon keeps the program: Exit of the Site menu
// and closing only hide the window, the tray's Exit ends it.
TEST(TrayX11, TrayMenuShowsHidesAndExits) {
    TTrayHost Tray;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "no tray host on this display";
    FreshTrayOptions("tray");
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
}

// "-forceclose", given at start or handed over by a later start, makes Exit
// of the Site menu and the close button end the program although the tray
// icon is there.
TEST(TrayX11, ForceCloseEndsTheProgramDespiteTheTray) {
    TTrayHost Tray;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "no tray host on this display";
    const struct {
        const char* Title;
        QList<QStringList> Starts;
        bool ByMenu;
    } Cases[] = {
        {"own parameter, Exit", {{"-forceclose"}}, true},
        {"own parameter, close button", {{"-forceclose"}}, false},
        {"handed over, Exit", {{"-hidden"}, {"-forceclose"}}, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        FreshTrayOptions("forceclose");
        testsupport::TRecordedMessages Boxes;
        TMainForm Form(Boxes);
        for (const QStringList& Params : Case.Starts)
            Form.HandleParameters(Params);
        ASSERT_TRUE(Form.isVisible());
        ASSERT_TRUE(Form.TrayIcon()->isVisible());
        if (Case.ByMenu)
            Form.Action(QStringLiteral("acExit"))->trigger();
        else
            Form.close();
        EXPECT_FALSE(Form.isVisible());
        // The final save runs only when the program really ends.
        EXPECT_TRUE(std::filesystem::exists(DataFolder + "Sites.dat"));
        EXPECT_FALSE(Form.TrayIcon()->isVisible());
    }
    ShowInTray = false;
}

} // namespace
