#include "ui/controls/HelpTopic.h"

#include <utility>

namespace {

// Used from the main thread only, as every window is.
THelpHandler& Handler() {
    static THelpHandler Installed;
    return Installed;
}

} // namespace

void SetHelpHandler(THelpHandler NewHandler) {
    Handler() = std::move(NewHandler);
}

bool HelpAvailable() {
    return static_cast<bool>(Handler());
}

void ShowHelpTopic(int Topic) {
    if (Handler()) {
        Handler()(Topic);
    }
}
