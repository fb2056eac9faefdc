/*
 * Accepts each change notice and discards it without any effect.
 */
#include "platform/ShellNotify.h"

namespace platform {

void NotifyShellChange(ShellChange, const std::string&) {}

} // namespace platform
