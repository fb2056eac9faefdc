#pragma once

#include <string>

namespace platform {

// From now on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or
// std::terminate appends a report to fileName: what happened, the time, the
// process and a backtrace. The program then ends as it would have without
// the report (the signal is raised again with its default action). A report
// that cannot be written is lost in silence. Call again to change the file.
void InstallCrashReport(const std::string& fileName);

} // namespace platform
