#include "platform/CrashReport.h"

#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>

namespace {

// Each case ends a child process; the report must be in the file after it.
TEST(CrashReportDeathTest, FatalSignalsAndTerminateAppendAReportWithABacktrace) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string File = testsupport::MakeTempFolder("data") + "MadBugs.log";

    EXPECT_EXIT(
        {
            platform::InstallCrashReport(File);
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
    std::string Text = testsupport::ReadFileText(File);
    EXPECT_NE(Text.find("reason: SIGSEGV"), std::string::npos) << Text;
    EXPECT_NE(Text.find("backtrace:\n"), std::string::npos) << Text;
    // The frames name the program.
    EXPECT_NE(Text.find("platform_tests"), std::string::npos) << Text;

    EXPECT_EXIT(
        {
            platform::InstallCrashReport(File);
            try {
                throw std::runtime_error("nobody caught this");
            } catch (...) {
                std::terminate();
            }
        },
        testing::KilledBySignal(SIGABRT), "");
    Text = testsupport::ReadFileText(File);
    // Appended: the first report is still there, and the second one only once.
    EXPECT_NE(Text.find("reason: SIGSEGV"), std::string::npos);
    const size_t At = Text.find("reason: std::terminate: nobody caught this");
    EXPECT_NE(At, std::string::npos) << Text;
    EXPECT_EQ(Text.find("reason: SIGABRT"), std::string::npos) << Text;
}

} // namespace
