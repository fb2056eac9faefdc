#pragma once

#include "platform/Process.h"

#include <string>

namespace platform {

// What came of handing something to the desktop's opener.
enum class OpenResult {
    // The opener runs; what it then does is not reported back.
    Started,
    // An empty address, or one that the opener would take for an option.
    Refused,
    // No opener ("xdg-open", of the xdg-utils package) is installed.
    NoOpener,
    // The opener is there but could not be started.
    NotStarted,
};

// The program that opens addresses, folders and files on the desktop.
inline constexpr const char* DesktopOpener = "xdg-open";

// Hands an address to the desktop's opener ("xdg-open"), which shows it in
// the user's default browser, file manager or mail program, in place of the
// Windows shell's "open". The program is started detached with the address
// as its only argument, never through a shell. An empty address, or one that
// the opener would take for an option (a leading "-"), is refused.
//
// Which addresses may be opened is the caller's decision: this layer opens
// whatever it is given, local files included.
OpenResult OpenWithDesktop(const std::string& url);

// OpenWithDesktop, with the opener watched rather than detached: when it
// ends with an exit code other than 0 (it failed to show the address),
// onFailure gets that code from the calling thread's event loop.
OpenResult OpenWithDesktop(const std::string& url, ExitWatch onFailure);

// Plain words for why the opener failed, from its exit code (-1: it
// crashed), e.g. "the desktop has no program to open it".
std::string OpenerFailureReason(int exitCode);

// OpenWithDesktop, true when the opener could be started.
bool OpenUrl(const std::string& url);

// Replaces the runner OpenUrl starts the opener with (tests must not open
// windows); an empty runner restores the real one.
void SetOpenUrlRunner(CommandRunner runner);

} // namespace platform
