#include "platform/Shutdown.h"

#include "platform/Process.h"

#include <mutex>

namespace platform {

namespace {

bool RunForReal(const std::string& program, const std::vector<std::string>& arguments) {
    const ProcessResult result = RunProcess(program, arguments);
    return result.Finished && result.ExitCode == 0;
}

std::mutex gRunnerLock;
CommandRunner gRunner;

} // namespace

void SetPowerOffRunner(CommandRunner runner) {
    const std::lock_guard<std::mutex> lock(gRunnerLock);
    gRunner = std::move(runner);
}

bool PowerOff() {
    CommandRunner runner;
    {
        const std::lock_guard<std::mutex> lock(gRunnerLock);
        runner = gRunner ? gRunner : CommandRunner(RunForReal);
    }
    return runner("systemctl", {"poweroff"});
}

} // namespace platform
