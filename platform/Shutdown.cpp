/*
 * Sends the power-off request through one shared runner, which SetPowerOffRunner can swap.
 */
#include "platform/Shutdown.h"

namespace platform {

namespace {

bool RunForReal(const std::string& program, const std::vector<std::string>& arguments) {
    const ProcessResult result = RunProcess(program, arguments);
    // A command that did not finish counts as failed, whatever ExitCode holds.
    return result.Finished && result.ExitCode == 0;
}

ReplaceableRunner gRunner(RunForReal);

} // namespace

void SetPowerOffRunner(CommandRunner runner) {
    gRunner.Replace(std::move(runner));
}

bool PowerOff() {
    return gRunner("systemctl", {"poweroff"});
}

} // namespace platform
