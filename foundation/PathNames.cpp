#include "foundation/PathNames.h"

#include "foundation/StringUtil.h"

#include <algorithm>

namespace {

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

// The relative path from `base` to `target` over "/" separators: the shared
// beginning is found exactly, then "../" climbs out of each folder of `base`
// below the last shared "/".
std::string RelativePath(std::string_view target, std::string_view base, bool keepFragment) {
    const auto mismatch =
        std::mismatch(target.begin(), target.end(), base.begin(), base.end()).first;
    const size_t common = static_cast<size_t>(mismatch - target.begin());
    if (keepFragment && common + 1 < target.size() && target[common] == '#')
        return std::string(target.substr(common));
    const size_t folderEnd = common == 0 ? std::string_view::npos : target.rfind('/', common - 1);
    if (folderEnd == std::string_view::npos)
        return std::string(target);
    const auto climbs =
        std::count(base.begin() + static_cast<std::ptrdiff_t>(folderEnd) + 1, base.end(), '/');
    std::string result;
    result.reserve(static_cast<size_t>(climbs) * 3 + target.size() - folderEnd);
    for (std::ptrdiff_t i = 0; i < climbs; ++i)
        result += "../";
    result += target.substr(folderEnd + 1);
    return result;
}

std::string WithSlashes(std::string_view s) {
    std::string result(s);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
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
    if (Base.empty())
        return std::string(Target);
    if (Target.empty())
        return std::string(Base);
    return RelativePath(WithSlashes(Target), WithSlashes(Base), true);
}

std::string ExtractRelativeFilePath(std::string_view Target, std::string_view Base) {
    return RelativePath(Target, Base, false);
}

std::string ExtractURLFileName(std::string_view URL) {
    const size_t slash = URL.rfind('/');
    if (slash == std::string_view::npos)
        return {};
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
