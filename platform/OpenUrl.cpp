#include "platform/OpenUrl.h"

namespace platform {

namespace {

ReplaceableRunner gRunner(StartDetachedProcess);

} // namespace

void SetOpenUrlRunner(CommandRunner runner) {
    gRunner.Replace(std::move(runner));
}

OpenResult OpenWithDesktop(const std::string& url) {
    if (url.empty() || url.front() == '-') {
        return OpenResult::Refused;
    }
    if (gRunner(DesktopOpener, {url})) {
        return OpenResult::Started;
    }
    // Asked only after the failure: a test's runner needs no opener.
    return FindProgram(DesktopOpener).empty() ? OpenResult::NoOpener : OpenResult::NotStarted;
}

bool OpenUrl(const std::string& url) {
    return OpenWithDesktop(url) == OpenResult::Started;
}

} // namespace platform
