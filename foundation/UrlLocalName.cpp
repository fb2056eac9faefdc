#include "foundation/UrlLocalName.h"

#include "foundation/PathContainment.h"
#include "foundation/TextScan.h"
#include "foundation/UrlAddress.h"

#include <algorithm>

namespace {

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

// The local name of `url`, already cleaned, below `localRoot`, against a base
// cleaned the same way.
void CleanLocalName(std::string_view url, std::string_view localRoot, std::string_view cleanBase,
                    std::string& result) {
    if (!IsWebAddress(url) || localRoot.empty()) {
        result.clear();
        return;
    }
    std::string_view relative;
    // The exact test first: it is the common case and needs no case folding.
    if (!cleanBase.empty() && (url.starts_with(cleanBase) || AsciiStartsText(url, cleanBase)))
        relative = url.substr(cleanBase.size());
    else
        relative = TextAfter(url, "://");
    ContainedLocalPath(localRoot, relative, result);
}

// Cleaning keeps the "http://" or "https://" of an address, so only what is
// one before is one after ("http:\\h" is none).
void LocalNameBelow(std::string_view url, std::string_view localRoot, std::string_view cleanBase,
                    std::string& result) {
    if (!IsWebAddress(url)) {
        result.clear();
        return;
    }
    std::string storage;
    CleanLocalName(CleanAddress(url, storage), localRoot, cleanBase, result);
}

} // namespace

std::string URLToLocalFileName(std::string_view URL, std::string_view LocalRoot,
                               std::string_view BaseURL) {
    std::string baseStorage;
    std::string result;
    LocalNameBelow(URL, LocalRoot, CleanAddress(BaseURL, baseStorage), result);
    return result;
}

TLocalNameRoot::TLocalNameRoot(std::string_view LocalRoot, std::string_view BaseURL)
    : FLocalRoot(LocalRoot), FBaseURL(BaseURL) {
    std::string storage;
    FCleanBase = CleanAddress(BaseURL, storage);
}

void TLocalNameRoot::LocalFileName(std::string_view URL, std::string& Result) const {
    LocalNameBelow(URL, FLocalRoot, FCleanBase, Result);
}

void TLocalNameRoot::CleanLocalFileName(std::string_view URL, std::string& Result) const {
    CleanLocalName(URL, FLocalRoot, FCleanBase, Result);
}
