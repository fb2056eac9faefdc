#pragma once

#include <functional>

namespace platform {

// Turns the signals that ask a program to end (SIGTERM, and SIGHUP when its
// terminal goes) into a call of Handler on the main thread, from its event
// loop: the signal handler only writes one byte to a pipe, so that the
// program can close its windows and save its lists as on any other close.
// The first call installs the signal handling (a Qt application object must
// exist); a later call replaces the handler. An empty handler lets the
// signals do nothing.
void SetQuitSignalHandler(std::function<void()> Handler);

} // namespace platform
