/*
 * Checks how addresses are handed to the desktop's opener and how detached programs start. The
 * first test replaces the process-wide runner to record calls, so no browser opens; the second
 * leaves the default in place and empties PATH instead. The last one starts a real program and
 * watches for the file it makes.
 */
#include "platform/OpenUrl.h"
#include "platform/Process.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

TEST(OpenUrl, OpenerGetsTheAddressAsItsOnlyArgument) {
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    platform::SetOpenUrlRunner(
        [&](const std::string& program, const std::vector<std::string>& arguments) {
            calls.emplace_back(program, arguments);
            return true;
        });
    // Blanks and shell characters must arrive unchanged in one argument.
    EXPECT_TRUE(platform::OpenUrl("http://example.com/a b?$(id)&x=`y`"));
    // With a leading dash the opener would take the address for an option, so it is refused before
    // the runner is called.
    EXPECT_FALSE(platform::OpenUrl("--help"));
    EXPECT_FALSE(platform::OpenUrl(""));
    // The runner refers to the local calls, so it must be gone before the test ends.
    platform::SetOpenUrlRunner(nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, "xdg-open");
    EXPECT_EQ(calls[0].second, std::vector<std::string>{"http://example.com/a b?$(id)&x=`y`"});
}

// Without the opener on PATH the failure says so, apart from a refused
// address.
TEST(OpenUrl, TellsWhenNoOpenerIsInstalled) {
    const std::string empty = testsupport::MakeTempFolder("no-opener");
    testsupport::ScopedEnvironment path("PATH", empty);
    EXPECT_EQ(platform::OpenWithDesktop("/tmp/"), platform::OpenResult::NoOpener);
    EXPECT_EQ(platform::OpenWithDesktop("-x"), platform::OpenResult::Refused);
    EXPECT_FALSE(platform::OpenUrl("http://example.com/"));
}

TEST(Process, DetachedProgramsRunOnTheirOwn) {
    const std::string marker = testsupport::MakeTempFolder() + "started $(x)";
    ASSERT_TRUE(platform::StartDetachedProcess(platform::FindProgram("touch"), {marker}));
    // The program runs on its own, so its file is awaited for up to 500 * 10 ms = 5 s.
    for (int wait = 0; wait < 500 && !std::filesystem::exists(marker); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_FALSE(platform::StartDetachedProcess("/nonexistent/program", {}));
}

} // namespace
