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
// do) and no dot segments left in its path.
std::string CleanAddress(std::string_view url) {
    std::string result(url);
    std::replace(result.begin(), result.end(), '\\', '/');
    return RemoveURLDotSegments(result);
}

} // namespace

std::string URLToLocalFileName(std::string_view URL, std::string_view LocalRoot,
                               std::string_view BaseURL) {
    if (!IsWebAddress(URL) || LocalRoot.empty())
        return {};
    const std::string url = CleanAddress(URL);
    const std::string base = BaseURL.empty() ? std::string() : CleanAddress(BaseURL);
    std::string_view relative;
    if (!base.empty() && AsciiStartsText(url, base))
        relative = std::string_view(url).substr(base.size());
    else
        relative = TextAfter(url, "://");
    return ContainedLocalPath(LocalRoot, relative);
}
