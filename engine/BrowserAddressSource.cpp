/*
 * Supplies this desktop's browser source as a real object that answers every question with
 * nothing, so a caller can use it without a null check or platform branch.
 */
#include "engine/BrowserAddressSource.h"

namespace {

class TNoBrowserExchange : public TBrowserAddressSource {
public:
    bool Available() const override { return false; }
    std::vector<TTopLevelWindow> TopLevelWindows() override { return {}; }
    std::optional<std::string> Request(std::string_view, std::string_view, std::string_view,
                                       int) override {
        return std::nullopt;
    }
};

} // namespace

std::unique_ptr<TBrowserAddressSource> DesktopBrowserAddressSource() {
    return std::make_unique<TNoBrowserExchange>();
}
