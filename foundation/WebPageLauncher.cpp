/*
 * Checks an address against a short list of schemes, optionally adds a version query and passes
 * the result to the platform's opener; a refused address becomes an empty string, which stops
 * OpenWebPage before the opener is called.
 */
#include "foundation/WebPageLauncher.h"

#include "foundation/GlobalLocations.h"
#include "platform/ByteText.h"
#include "platform/OpenUrl.h"

#include <algorithm>
#include <array>
#include <string_view>

bool MayOpenWebPage(const std::string& URL) {
    constexpr std::array<std::string_view, 3> schemes = {"http://", "https://", "mailto:"};
    for (const std::string_view scheme : schemes) {
        if (URL.size() > scheme.size() &&
            platform::AsciiSameText(std::string_view(URL).substr(0, scheme.size()), scheme)) {
            return true;
        }
    }
    return false;
}

std::string GetVersionQuery() {
    return "?v=" + ProgramVersion;
}

namespace {

// URL as it is handed on; empty when it may not be opened.
std::string WebPageAddress(const std::string& URL, bool AddVersionQuery) {
    if (!MayOpenWebPage(URL)) {
        return {};
    }
    if (!AddVersionQuery) {
        return URL;
    }
    // Without a "#", find gives npos and min turns it into the length, so the last substr below
    // yields an empty string instead of throwing.
    const std::size_t fragment = std::min(URL.find('#'), URL.size());
    std::string query = GetVersionQuery();
    // A "?" behind the "#" belongs to the fragment and does not count.
    if (URL.find('?') < fragment) {
        query[0] = '&';
    }
    return URL.substr(0, fragment) + query + URL.substr(fragment);
}

} // namespace

bool OpenWebPage(const std::string& URL, bool AddVersionQuery) {
    const std::string address = WebPageAddress(URL, AddVersionQuery);
    return !address.empty() && platform::OpenUrl(address);
}
