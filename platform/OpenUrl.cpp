#include "platform/OpenUrl.h"

namespace platform {

namespace {

ReplaceableRunner gRunner(StartDetachedProcess);

} // namespace

void SetOpenUrlRunner(CommandRunner runner) {
    gRunner.Replace(std::move(runner));
}

bool OpenUrl(const std::string& url) {
    if (url.empty() || url.front() == '-') {
        return false;
    }
    return gRunner("xdg-open", {url});
}

} // namespace platform
