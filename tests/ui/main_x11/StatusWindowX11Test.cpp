#include "ui/dialogs/V2Status.h"

#include "foundation/GlobalLocations.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempHome.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What an X tool says, or nothing when it fails.
QString RunTool(const QString& Program, const QStringList& Arguments) {
    QProcess Tool;
    Tool.start(Program, Arguments);
    if (!Tool.waitForFinished(10000) || Tool.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(Tool.readAllStandardOutput());
}

// A window manager on the test's display, ended with the test: stacking and
// placing windows is its job, and what it shows is what a user sees.
struct TWindowManager {
    TWindowManager() {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return;
        Manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        Running = Manager.waitForStarted() &&
                  testsupport::RunEventLoopUntil(
                      [] {
                          return RunTool(QStringLiteral("xprop"),
                                         {QStringLiteral("-root"),
                                          QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                              .contains(QStringLiteral("window id"));
                      },
                      20s);
        // It takes over the screen's windows just after it announces itself.
        if (Running)
            testsupport::RunEventLoopFor(1s);
    }
    ~TWindowManager() {
        Manager.kill();
        Manager.waitForFinished();
    }
    QProcess Manager;
    bool Running = false;
};

// The program's windows from bottom to top, as the window manager stacks
// them.
std::vector<WId> Stacking() {
    const QString Text =
        RunTool(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    std::vector<WId> Windows;
    static const QRegularExpression Id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto Match = Id.globalMatch(Text); Match.hasNext();)
        Windows.push_back(Match.next().captured().toULongLong(nullptr, 16));
    return Windows;
}

std::ptrdiff_t Level(const std::vector<WId>& Stack, const QWidget& Window) {
    const auto At = std::find(Stack.begin(), Stack.end(), Window.winId());
    return At == Stack.end() ? -1 : At - Stack.begin();
}

// Where the window manager shows the inside of Window, on the screen.
QPoint ShownAt(const QWidget& Window) {
    const QString Text = RunTool(QStringLiteral("xwininfo"),
                                 {QStringLiteral("-id"), QString::number(Window.winId())});
    static const QRegularExpression X(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)"));
    static const QRegularExpression Y(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
    return {X.match(Text).captured(1).toInt(), Y.match(Text).captured(1).toInt()};
}

// Waits until the window manager has framed and shown Window.
bool Managed(const QWidget& Window) {
    return testsupport::RunEventLoopUntil(
        [&] {
            return RunTool(QStringLiteral("xprop"),
                           {QStringLiteral("-id"), QString::number(Window.winId()),
                            QStringLiteral("_NET_FRAME_EXTENTS")})
                .contains(QLatin1Char('='));
        },
        10s);
}

class StatusWindowX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        if (!Manager.Running)
            GTEST_SKIP() << "no window manager for this display";
        const std::string Folder = testsupport::MakeTempFolder("status");
        GlobalsFileName = Folder + "Globals.dat";
        LogFolder = Folder;
    }
    void TearDown() override { GlobalsFileName.clear(); }

    TWindowManager Manager;
    std::string LogFolder;
};

// Downloads start while a question is open: the status window comes up
// above the main window but below the question, whose buttons stay in
// sight; and it is in no layer above the program's other windows.
TEST_F(StatusWindowX11, StaysAboveTheMainWindowOnlyNeverAboveAQuestion) {
    QMainWindow Main;
    Main.resize(700, 500);
    Main.show();
    ASSERT_TRUE(Managed(Main));
    TV2Status Status(&Main, LogFolder);
    QMessageBox Question(QMessageBox::Question, QStringLiteral("Quillfen"),
                         QStringLiteral("Sites are still being downloaded. Stop them and close "
                                        "Quillfen?"),
                         QMessageBox::Yes | QMessageBox::No, &Main);
    Question.open();
    ASSERT_TRUE(Managed(Question));

    Status.SetIdle(false);
    ASSERT_TRUE(Status.isVisible());
    ASSERT_TRUE(Managed(Status));
    std::vector<WId> Stack;
    EXPECT_TRUE(testsupport::RunEventLoopUntil(
        [&] {
            Stack = Stacking();
            return Level(Stack, Main) >= 0 && Level(Stack, Status) > Level(Stack, Main) &&
                   Level(Stack, Question) > Level(Stack, Status);
        },
        10s))
        << "main " << Level(Stack, Main) << ", status " << Level(Stack, Status) << ", question "
        << Level(Stack, Question);
    const QString State =
        RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(Status.winId()),
                                          QStringLiteral("_NET_WM_STATE")});
    EXPECT_FALSE(State.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << State.toStdString();
    Question.done(QMessageBox::No);
}

// The status window comes back, start after start, exactly where it was
// left.
TEST_F(StatusWindowX11, ComesBackWhereItWasLeftOverSeveralStarts) {
    std::vector<QPoint> Places;
    for (int Start = 0; Start < 6; ++Start) {
        SCOPED_TRACE(Start);
        QMainWindow Main;
        Main.setGeometry(100, 100, 500, 400);
        Main.show();
        ASSERT_TRUE(Managed(Main));
        auto Status = std::make_unique<TV2Status>(&Main, LogFolder);
        Status->show();
        ASSERT_TRUE(Managed(*Status));
        testsupport::RunEventLoopFor(200ms);
        Places.push_back(ShownAt(*Status));
        // Hidden as the program ends; its place is kept.
        Status->hide();
    }
    for (std::size_t Start = 1; Start < Places.size(); ++Start)
        EXPECT_EQ(Places[Start], Places[0]) << "start " << Start;
}

} // namespace
