/*
 * Runs small system programs to check argument passing, exit codes and time limits, then checks
 * the power-off command through a recording runner, so the machine stays on. A result tells apart
 * a program that did not start, one that was cut off and one that ended with a code.
 */
#include "platform/Process.h"
#include "platform/Shutdown.h"

#include <gtest/gtest.h>

namespace {

TEST(Process, ArgumentsReachTheProgramUnchangedAndNoShellRuns) {
    const std::string echo = platform::FindProgram("echo");
    ASSERT_FALSE(echo.empty());
    const platform::ProcessResult result =
        platform::RunProcess(echo, {"$(id -u); rm -rf /nothing", "*", "a  b"});
    EXPECT_TRUE(result.Started);
    EXPECT_TRUE(result.Finished);
    EXPECT_EQ(result.ExitCode, 0);
    // echo joins its arguments with one blank, so the two blanks in "a  b" show that it came as a
    // single argument.
    EXPECT_EQ(result.Output, "$(id -u); rm -rf /nothing * a  b\n");
}

TEST(Process, ExitCodesMissingProgramsAndTimeOuts) {
    EXPECT_EQ(platform::RunProcess(platform::FindProgram("false"), {}).ExitCode, 1);
    EXPECT_FALSE(platform::RunProcess("/nonexistent/program", {}).Started);
    EXPECT_EQ(platform::FindProgram("no-such-program-anywhere"), "");
    const platform::ProcessResult slow =
        platform::RunProcess(platform::FindProgram("sleep"), {"10"}, 200);
    EXPECT_TRUE(slow.Started);
    EXPECT_FALSE(slow.Finished);
}

TEST(Shutdown, PowerOffRunsSystemctlWithFixedArguments) {
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    bool answer = true;
    platform::SetPowerOffRunner(
        [&](const std::string& program, const std::vector<std::string>& arguments) {
            calls.emplace_back(program, arguments);
            return answer;
        });
    EXPECT_TRUE(platform::PowerOff());
    // The runner holds answer by reference, so this makes the next call fail.
    answer = false;
    EXPECT_FALSE(platform::PowerOff());
    // Takes the runner away while the locals it refers to still exist.
    platform::SetPowerOffRunner(nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "systemctl");
    EXPECT_EQ(calls[0].second, std::vector<std::string>{"poweroff"});
}

} // namespace
