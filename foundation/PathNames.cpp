/*
 * Checks and cleans file names and works out relative paths from the text alone, without asking
 * the file system. The two name functions share one table of refused bytes, so what
 * MakeValidFileName writes passes IsValidPath. Both kinds of relative path end in RelativePath and
 * differ in whether backslashes are converted first and a fragment is kept.
 */
#include "foundation/PathNames.h"

#include "foundation/StringUtil.h"

#include <algorithm>

namespace {

// Takes an unsigned byte, so that bytes from 128 up, as in UTF-8 names, are not negative and pass.
// "/" is refused here; callers deal with a permitted one before asking.
bool IsAllowedNameChar(unsigned char c) {
    if (c < 32)
        return false;
    switch (c) {
    case '"':
    case '%':
    case '&':
    case '*':
    case ':':
    case '<':
    case '>':
    case '?':
    case '|':
    case '\\':
    case '/':
        return false;
    default:
        return true;
    }
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The relative path from `base` to `target` over "/" separators, into
// `result`: the shared beginning is found exactly, then "../" climbs out of
// each folder of `base` below the last shared "/".
void RelativePath(std::string_view target, std::string_view base, bool keepFragment,
                  std::string& result) {
    const auto mismatch =
        std::mismatch(target.begin(), target.end(), base.begin(), base.end()).first;
    const size_t common = static_cast<size_t>(mismatch - target.begin());
    // A "#" with nothing after it is not taken as a fragment: "a/b#" from "a/b" gives "b#".
    if (keepFragment && common + 1 < target.size() && target[common] == '#') {
        result.assign(target.substr(common));
        return;
    }
    // Goes back to the last "/" inside the shared text, since two names may share just their first
    // letters: "site/ab/x" and "site/ac/y" have six characters in common, but the shared folder
    // ends at index 4, which gives "../ab/x". With nothing shared, common - 1 would wrap round and
    // the whole target would be searched.
    const size_t folderEnd = common == 0 ? std::string_view::npos : target.rfind('/', common - 1);
    if (folderEnd == std::string_view::npos) {
        result.assign(target);
        return;
    }
    const auto climbs =
        std::count(base.begin() + static_cast<std::ptrdiff_t>(folderEnd) + 1, base.end(), '/');
    result.clear();
    result.reserve(static_cast<size_t>(climbs) * 3 + target.size() - folderEnd);
    for (std::ptrdiff_t i = 0; i < climbs; ++i)
        result += "../";
    result += target.substr(folderEnd + 1);
}

// `s` with every backslash turned into "/"; copied into `storage` only when
// it has one.
std::string_view WithSlashes(std::string_view s, std::string& storage) {
    if (s.find('\\') == std::string_view::npos)
        return s;
    storage = s;
    std::replace(storage.begin(), storage.end(), '\\', '/');
    return storage;
}

} // namespace

bool IsValidPath(std::string_view Path) {
    for (size_t i = 0; i < Path.size(); ++i) {
        const char c = Path[i];
        if (c == '/') {
            if (i + 1 < Path.size() && Path[i + 1] == '/')
                return false;
            continue;
        }
        if (!IsAllowedNameChar(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::string MakeValidFileName(std::string_view S) {
    std::string result;
    result.reserve(S.size());
    for (size_t i = 0; i < S.size(); ++i) {
        const char c = S[i];
        // Looks at the input, not the result. When "/" is followed by a backslash, both become
        // digits, the first as doubled and the second as refused: "2F5C".
        const bool doubled = IsSeparator(c) && i + 1 < S.size() && IsSeparator(S[i + 1]);
        if (c == '/' && !doubled)
            result += c;
        else if (doubled || !IsAllowedNameChar(static_cast<unsigned char>(c)))
            result += HexByte(static_cast<unsigned char>(c));
        else
            result += c;
    }
    return result;
}

std::string ExtractRelativeURL(std::string_view Target, std::string_view Base) {
    std::string result;
    ExtractRelativeURL(Target, Base, result);
    return result;
}

void ExtractRelativeURL(std::string_view Target, std::string_view Base, std::string& Result) {
    if (Base.empty()) {
        Result.assign(Target);
        return;
    }
    if (Target.empty()) {
        Result.assign(Base);
        return;
    }
    // These must outlive the call below, because the views that WithSlashes returns may point into
    // them.
    std::string targetStorage;
    std::string baseStorage;
    RelativePath(WithSlashes(Target, targetStorage), WithSlashes(Base, baseStorage), true, Result);
}

std::string ExtractRelativeFilePath(std::string_view Target, std::string_view Base) {
    std::string result;
    // Backslashes and "#" are ordinary name characters in a local path: "a/x#1" from "a/x" gives
    // "x#1".
    RelativePath(Target, Base, false, result);
    return result;
}

std::string ExtractURLFileName(std::string_view URL) {
    const size_t slash = URL.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    // The test against 2 keeps both look-backs inside the text.
    if (slash >= 2 && URL[slash - 1] == '/' && URL[slash - 2] == ':')
        return {};
    return std::string(URL.substr(slash + 1));
}

std::string ExtractURLPath(std::string_view URL) {
    const size_t slash = URL.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(URL);
    return std::string(URL.substr(0, slash + 1));
}

std::string IncludeTrailingSlash(std::string Folder) {
    if (Folder.empty() || Folder.back() != '/')
        Folder += '/';
    return Folder;
}
