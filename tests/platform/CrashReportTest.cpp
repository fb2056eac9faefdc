#include "platform/CrashReport.h"

#include "tests/support/FileText.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Each case ends a child process; the report must be in the file after it.
TEST(CrashReportDeathTest, FatalSignalsAndTerminateAppendAReportWithABacktrace) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string File = testsupport::MakeTempFolder("data") + "MadBugs.log";

    EXPECT_EXIT(
        {
            platform::InstallCrashReport(File, "Quillfen Version 3.30", "6.4.2");
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
    std::string Text = testsupport::ReadFileText(File);
    // Each report begins with the program and the Qt it runs on.
    EXPECT_EQ(Text.rfind("---- crash report ----\nprogram: Quillfen Version 3.30\nQt: 6.4.2\n"
                         "reason: SIGSEGV",
                         0),
              0u)
        << Text;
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

// Deep enough to overflow any thread's stack; the bound is never reached.
volatile int NeverReached = -1;
int Recurse(int Depth) {
    volatile char Frame[1024];
    Frame[0] = static_cast<char>(Depth);
    if (Depth == NeverReached)
        return 0;
    return Recurse(Depth + 1) + Frame[0];
}

// A stack overflow on a thread the program started is reported as one on
// the main thread is.
TEST(CrashReportDeathTest, AStackOverflowOnAnotherThreadIsReported) {
    // The child runs the test again from its start: it takes the parent's
    // file, and runs without the signal stacks AddressSanitizer gives every
    // thread (the program has none of those).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* Given = std::getenv("TARNWICK_CRASH_REPORT_FILE");
    const std::string File =
        Given != nullptr ? Given : testsupport::MakeTempFolder("data") + "MadBugs.log";
    const testsupport::ScopedEnvironment Report("TARNWICK_CRASH_REPORT_FILE", File);
    const char* Asan = std::getenv("ASAN_OPTIONS");
    const testsupport::ScopedEnvironment NoAsanStacks(
        "ASAN_OPTIONS", std::string(Asan != nullptr ? Asan : "") + ":use_sigaltstack=0");

    EXPECT_EXIT(
        {
            platform::InstallCrashReport(File, "Quillfen Version 3.30", "6.4.2");
            std::thread Deep = platform::StartThread([] { Recurse(0); });
            Deep.join();
        },
        testing::KilledBySignal(SIGSEGV), "");
    const std::string Text = testsupport::ReadFileText(File);
    EXPECT_NE(Text.find("reason: SIGSEGV"), std::string::npos) << Text;
    EXPECT_NE(Text.find("backtrace:\n"), std::string::npos) << Text;
}

} // namespace
