#include "foundation/UrlLocalName.h"

#include "foundation/PathContainment.h"
#include "foundation/TextScan.h"
#include "foundation/UrlAddress.h"

#include <algorithm>

namespace {

bool IsWebAddress(std::string_view url) {
    return AsciiStartsText(url, "http://") || AsciiStartsText(url, "https://");
}

// The address as it will be fetched: backslashes read as "/" (as browsers
// do) and no dot segments left in its path. `storage` holds the cleaned
// text when it differs; most addresses need no change and are not copied.
std::string_view CleanAddress(std::string_view url, std::string& storage) {
    if (url.find('\\') == std::string_view::npos && !URLMayHaveDotSegments(url))
        return url;
    storage = url;
    std::replace(storage.begin(), storage.end(), '\\', '/');
    storage = RemoveURLDotSegments(storage);
    return storage;
}

} // namespace

std::string URLToLocalFileName(std::string_view URL, std::string_view LocalRoot,
                               std::string_view BaseURL) {
    if (!IsWebAddress(URL) || LocalRoot.empty())
        return {};
    std::string urlStorage;
    std::string baseStorage;
    const std::string_view url = CleanAddress(URL, urlStorage);
    const std::string_view base = CleanAddress(BaseURL, baseStorage);
    std::string_view relative;
    if (!base.empty() && AsciiStartsText(url, base))
        relative = url.substr(base.size());
    else
        relative = TextAfter(url, "://");
    return ContainedLocalPath(LocalRoot, relative);
}
