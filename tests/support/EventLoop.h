#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// Runs the Qt event loop of the calling thread until done() holds or the
// time is up. Returns done()'s last answer.
bool RunEventLoopUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(20));

// Runs the Qt event loop for the given time.
void RunEventLoopFor(std::chrono::milliseconds time);

} // namespace testsupport
