#pragma once

#include <functional>
#include <string>
#include <thread>

namespace platform {

// From now on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or
// std::terminate appends a report to fileName: the program (program: its
// name and version, qtVersion: the Qt it runs on), what happened, the time,
// the process and a backtrace. The program then ends as it would have
// without the report (the signal is raised again with its default action).
// A report that cannot be written is lost in silence. Call again to change
// the file or the texts.
void InstallCrashReport(const std::string& fileName, const std::string& program = {},
                        const std::string& qtVersion = {});

// Starts Body on a new thread with a signal stack of its own, so that a
// stack overflow there is reported as one on the main thread is. Every
// thread the program starts is started here.
std::thread StartThread(std::function<void()> Body);

} // namespace platform
