#include "foundation/Globals.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WebEngineMain.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/browser/BrowserProfiles.h"
#include "ui/main/MainForm.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

void testsupport::BeforeApplication() {
    // These tests need the real X server that xvfb-run gives them.
    if (std::getenv("DISPLAY") != nullptr)
        qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    RegisterAppScheme();
}

namespace {

// The window of a first run as the user sees it, kept as a picture for the
// documentation.
TEST(MainWindowX11, FirstRunScreenshot) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    InitializeGlobals();
    // The page templates of the program folder, from the sources.
    if (const char* Resources = std::getenv("TARNWICK_RESOURCES"))
        ProgramFolder = std::string(Resources) + "/";
    testsupport::TRecordedMessages Boxes;
    TMainForm Form(Boxes);
    Form.show();
    ASSERT_TRUE(
        testsupport::RunEventLoopUntil([&] { return Form.isActiveWindow() || Form.isVisible(); }));
    // Let the window and its pages paint.
    testsupport::RunEventLoopFor(std::chrono::seconds(2));
    EXPECT_TRUE(Form.FirstRun());
    EXPECT_TRUE(Boxes.Shown.empty());
    const QString Folder = QStringLiteral(TARNWICK_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(Folder));
    const QPixmap Shot = Form.grab();
    ASSERT_FALSE(Shot.isNull());
    EXPECT_EQ(Shot.size(), Form.size() * Form.devicePixelRatio());
    EXPECT_TRUE(Shot.save(Folder + QStringLiteral("/main-window.png")));
    Form.close();
}

} // namespace
