#pragma once

#include "platform/Process.h"

namespace platform {

// Asks the system to power off, in place of the Windows shutdown (which first
// needed the shutdown privilege; here systemd and polkit decide whether the
// user may): runs "systemctl poweroff" with fixed arguments, never through a
// shell. True when the request was accepted.
bool PowerOff();

// Replaces the runner PowerOff uses (tests must never power the machine off);
// an empty runner restores the real one.
void SetPowerOffRunner(CommandRunner runner);

} // namespace platform
