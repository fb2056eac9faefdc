#pragma once

#include "platform/Process.h"

#include <string>

namespace platform {

// Hands an address to the desktop's opener ("xdg-open"), which shows it in
// the user's default browser or mail program, in place of the Windows shell's
// "open". The program is started detached with the address as its only
// argument, never through a shell. An empty address, or one that the opener
// would take for an option (a leading "-"), is refused. True when the opener
// could be started; what it then does is not reported back.
//
// Which addresses may be opened is the caller's decision: this layer opens
// whatever it is given, local files included.
bool OpenUrl(const std::string& url);

// Replaces the runner OpenUrl starts the opener with (tests must not open
// windows); an empty runner restores the real one.
void SetOpenUrlRunner(CommandRunner runner);

} // namespace platform
