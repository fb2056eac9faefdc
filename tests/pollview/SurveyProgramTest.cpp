// The survey program itself, started as a user would start it.
#include "tests/support/HttpTestServer.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>

namespace {

using testsupport::HttpTestResponse;

// Started by hand as root, without the setting a run script gives the
// browser engine: the program shows its survey page (which loads its
// picture and then says it is done) and ends normally, rather than stopping
// at once because the engine refuses root.
TEST(SurveyProgram, StartsAsRootWithoutTheRunScriptsSettings) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    testsupport::HttpTestServer Server;
    Server.Route("/survey", HttpTestResponse::Text("<html><body onload=\"location.href="
                                                   "'/done?close_survey=1'\"><img src=\"/seen."
                                                   "png\"></body></html>",
                                                   "text/html"));
    Server.Route("/seen.png", HttpTestResponse::Text("picture", "image/png"));
    Server.Route("/done", HttpTestResponse::Text("<p>done</p>", "text/html"));

    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       QStringLiteral("--disable-gpu"));
    // What the browser engine leaves behind at its end is not this test's.
    Environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       QStringLiteral("detect_leaks=0:new_delete_type_mismatch=0"));
    QProcess Program;
    Program.setProcessEnvironment(Environment);
    Program.setProcessChannelMode(QProcess::MergedChannels);
    Program.start(QStringLiteral(POLLVIEW_PROGRAM),
                  {QStringLiteral("url=") + QString::fromStdString(Server.Url("/survey"))});
    ASSERT_TRUE(Program.waitForStarted(-1));
    const int Generous = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::minutes(2)).count());
    ASSERT_TRUE(Program.waitForFinished(Generous)) << "the page never said it was done";
    const std::string Output = Program.readAll().toStdString();
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit) << Output;
    EXPECT_EQ(Program.exitCode(), 0) << Output;
    bool Page = false, Picture = false;
    for (const testsupport::HttpTestRequest& Request : Server.Requests()) {
        Page = Page || Request.Path == "/survey";
        Picture = Picture || Request.Path == "/seen.png";
    }
    EXPECT_TRUE(Page);
    EXPECT_TRUE(Picture);
}

} // namespace
