#include "tests/support/EventLoop.h"
#include "ui/dialogs/CBListener.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;

const char* const TextVariable = "TARNWICK_CLIPBOARD_OWNER_TEXT";

// Run in a second process by the test below: copies the text it is given
// and serves it until it is stopped.
TEST(ClipboardX11, DISABLED_Owner) {
    const char* Text = std::getenv(TextVariable);
    ASSERT_NE(Text, nullptr);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(Text));
    testsupport::RunEventLoopFor(20s);
}

// An address copied in another program reaches the listener.
TEST(ClipboardX11, CopyInAnotherProgramIsHeard) {
    TCBListener Listener;
    std::string Heard;
    Listener.SetOnChange([&] { Heard = Listener.GetText(); });
    Listener.SetActive(true);
    QProcess Owner;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(TextVariable),
                       QStringLiteral("https://example.org/copied"));
    Owner.setProcessEnvironment(Environment);
    Owner.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ClipboardX11.DISABLED_Owner"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(Owner.waitForStarted());
    EXPECT_TRUE(
        testsupport::RunEventLoopUntil([&] { return Heard == "https://example.org/copied"; }));
    Owner.kill();
    Owner.waitForFinished();
}

} // namespace
