#include "foundation/Globals.h"
#include "sites/SiteList.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WebEngineMain.h"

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
    QProcess Program;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    Environment.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    Program.setProcessEnvironment(Environment);
    Program.setProcessChannelMode(QProcess::ForwardedChannels);
    Program.start(QStringLiteral(TARNWICK_PROGRAM), {});
    ASSERT_TRUE(Program.waitForStarted());

    // Wait until the window is up and has stopped changing (the start page
    // has loaded).
    QScreen* Screen = QGuiApplication::primaryScreen();
    QImage Last;
    int Still = 0;
    const bool Settled = testsupport::RunEventLoopUntil(
        [&] {
            testsupport::RunEventLoopFor(300ms);
            const QImage Shot =
                Screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
            const QRect Box = Painted(Shot);
            Still = Box.width() >= 700 && Box.height() >= 800 && Shot == Last ? Still + 1 : 0;
            Last = Shot;
            return Still >= 6 || Program.state() != QProcess::Running;
        },
        90s);
    ASSERT_EQ(Program.state(), QProcess::Running);
    EXPECT_TRUE(Settled);
    const QImage Window = Last.copy(Painted(Last));
    Program.kill();
    Program.waitForFinished();

    const QString Folder = QStringLiteral(TARNWICK_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(Folder));
    EXPECT_TRUE(Window.save(Folder + QStringLiteral("/main-window.png")));
}

} // namespace
