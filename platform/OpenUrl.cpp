/*
 * Passes an address as the single argument to the desktop's opener through gRunner, which tests
 * can swap, and turns the outcome into an OpenResult. With an ExitWatch the opener is watched to
 * its end; without one it is detached.
 */
#include "platform/OpenUrl.h"

namespace platform {

namespace {

ReplaceableRunner gRunner(StartDetachedProcess);

} // namespace

void SetOpenUrlRunner(CommandRunner runner) {
    gRunner.Replace(std::move(runner));
}

OpenResult OpenWithDesktop(const std::string& url) {
    return OpenWithDesktop(url, nullptr);
}

OpenResult OpenWithDesktop(const std::string& url, ExitWatch onFailure) {
    if (url.empty() || url.front() == '-') {
        return OpenResult::Refused;
    }
    // The outer function runs before this call returns, so it may refer to onFailure; the inner
    // one runs when the opener ends and needs its own copy.
    const CommandRunner watched = [&onFailure](const std::string& program,
                                               const std::vector<std::string>& arguments) {
        return StartWatchedProcess(program, arguments, [onFailure](int exitCode) {
            if (exitCode != 0) {
                onFailure(exitCode);
            }
        });
    };
    // watched applies only while no replacement runner is set; a replacement is called instead and
    // onFailure goes unused.
    if (onFailure ? gRunner(DesktopOpener, {url}, watched) : gRunner(DesktopOpener, {url})) {
        return OpenResult::Started;
    }
    // Asked only after the failure: a test's runner needs no opener.
    return FindProgram(DesktopOpener).empty() ? OpenResult::NoOpener : OpenResult::NotStarted;
}

std::string OpenerFailureReason(int exitCode) {
    // The exit codes of xdg-open.
    switch (exitCode) {
    case 1:
        return "the desktop did not understand what it was asked to open";
    case 2:
        return "the desktop did not find it";
    case 3:
        return "the desktop has no program to open it";
    case 4:
        return "the program the desktop chose to open it failed";
    case -1:
        return "the desktop's opener stopped unexpectedly";
    default:
        return "the desktop's opener failed";
    }
}

bool OpenUrl(const std::string& url) {
    return OpenWithDesktop(url) == OpenResult::Started;
}

} // namespace platform
