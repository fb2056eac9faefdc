#include "foundation/UrlLocalName.h"

#include "foundation/PathContainment.h"
#include "foundation/TextScan.h"
#include "foundation/UrlAddress.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr size_t npos = std::string_view::npos;

// The address as it will be fetched: backslashes read as "/" (as browsers
// do), no dot segments left in its path, and in its normal form. `storage`
// holds the cleaned text when it differs; most addresses need no change and
// are not copied.
std::string_view CleanAddress(std::string_view url, std::string& storage) {
    if (url.find('\\') == npos && !URLMayHaveDotSegments(url) && IsNormalizedWebAddress(url))
        return url;
    std::string slashes(url);
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    NormalizedWebAddress(RemoveURLDotSegments(slashes), storage);
    return storage;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Appends `s` with its percent-escapes decoded, but for "/" and the
// backslash: those would make folders of what the address holds in one
// segment. A file "a b.html" is then reached by the link "a%20b.html", which
// read as an address again names the same file.
void AppendDecoded(std::string& out, std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int high = HexValue(s[i + 1]);
            const int low = HexValue(s[i + 2]);
            const int byte = high * 16 + low;
            if (high >= 0 && low >= 0 && byte != '/' && byte != '\\') {
                out += static_cast<char>(byte);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
}

// The name below the folder of an address's path and query (`relative`, with
// neither a fragment nor a leading "/" treated specially): the fragment is
// dropped, each "/" of the query is written "%2F" so that no query makes a
// folder (or climbs out of one), and escapes are decoded.
void DecodedRelativeName(std::string_view relative, std::string& out) {
    relative = relative.substr(0, relative.find('#'));
    const size_t question = relative.find('?');
    out.clear();
    AppendDecoded(out, relative.substr(0, question));
    if (question == npos)
        return;
    out += '?';
    std::string query(relative.substr(question + 1));
    for (size_t at = query.find('/'); at != npos; at = query.find('/', at + 3))
        query.replace(at, 1, "%2F");
    AppendDecoded(out, query);
}

// The longest segment a local name gets, and the longest local name. File
// systems take 255 bytes a name and 4096 a path; the rest leaves room for
// what the engine appends (".temp" while a file is fetched, a changed
// extension, a number that tells two names apart).
constexpr size_t MaxSegment = 200;
constexpr size_t MaxPath = 3800;
constexpr size_t HashDigits = 16;

uint64_t NameHash(std::string_view s) {
    uint64_t h = 14695981039346656037ull; // FNV-1a
    for (const char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// The extension of a name, with its ".", when it is short and plain.
std::string_view ExtensionOf(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == npos || dot == 0 || name.size() - dot > 10)
        return {};
    const std::string_view ext = name.substr(dot);
    const bool plain = std::all_of(ext.begin() + 1, ext.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    return plain && ext.size() > 1 ? ext : std::string_view();
}

// `name` shortened to MaxSegment bytes: a readable beginning, "~", a hash of
// `whole` (so that names with the same beginning stay apart) and the
// extension. The same name and `whole` give the same result on every run.
std::string ShortName(std::string_view name, std::string_view whole) {
    const std::string_view ext = ExtensionOf(name);
    size_t keep = std::min(name.size() - ext.size(), MaxSegment - 1 - HashDigits - ext.size());
    // A multi-byte character is not cut in two.
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    std::string result(name.substr(0, keep));
    result += '~';
    const uint64_t hash = NameHash(whole);
    for (int shift = 60; shift >= 0; shift -= 4)
        result += "0123456789abcdef"[(hash >> shift) & 15];
    result += ext;
    return result;
}

// Segments longer than a file system takes are shortened, each with a hash
// of the name up to its own end, so every file of a folder lands in the
// same shortened folder. When the whole name is still too long for
// `rootSize` bytes in front of it, the folders that fit are kept and the rest
// becomes one shortened name. False when not even that fits.
bool FitName(std::string& name, size_t rootSize) {
    bool longSegment = false;
    for (size_t start = 0, end = 0; start <= name.size(); start = end + 1) {
        end = std::min(name.find('/', start), name.size());
        longSegment = longSegment || end - start > MaxSegment;
    }
    if (!longSegment && rootSize + name.size() <= MaxPath)
        return true;
    const std::string whole = name;
    std::string fitted;
    for (size_t start = 0, end = 0; start <= whole.size(); start = end + 1) {
        end = std::min(whole.find('/', start), whole.size());
        const std::string_view segment = std::string_view(whole).substr(start, end - start);
        const bool last = end == whole.size();
        std::string piece = segment.size() > MaxSegment
                                ? ShortName(segment, std::string_view(whole).substr(0, end))
                                : std::string(segment);
        // Room for this folder and a shortened name below it.
        if (!last && rootSize + fitted.size() + piece.size() + 1 + MaxSegment > MaxPath) {
            const std::string_view lastSegment =
                std::string_view(whole).substr(whole.rfind('/') + 1);
            fitted += ShortName(lastSegment, whole);
            break;
        }
        fitted += piece;
        if (!last)
            fitted += '/';
    }
    name = std::move(fitted);
    return rootSize + name.size() <= MaxPath;
}

// Whether the name below the folder needs more than joining: an escape, a
// fragment, a "/" in the query, or a length that may be too long.
bool NeedsWork(std::string_view relative, size_t rootSize) {
    if (relative.size() > MaxSegment || rootSize + relative.size() > MaxPath)
        return true;
    // An escape, a fragment, or a "/" in the query: each is rare, so three
    // searches are quicker than one look at every byte.
    if (relative.find('%') != npos || relative.find('#') != npos)
        return true;
    const size_t question = relative.find('?');
    return question != npos && relative.find('/', question) != npos;
}

// Whether the authority of a web address holds a "user:password@".
bool HasUserInfo(std::string_view url) {
    const size_t start = url.find("://") + 3;
    const size_t end = url.find_first_of("/?#", start);
    return url.substr(start, end - start).find('@') != npos;
}

// The local name of `url`, already cleaned, below `localRoot`, against a base
// cleaned the same way.
void CleanLocalName(std::string_view url, std::string_view localRoot, std::string_view cleanBase,
                    std::string& result) {
    if (!IsWebAddress(url) || localRoot.empty()) {
        result.clear();
        return;
    }
    // A login in the address names no folder: its password would be on the
    // disk for anyone to read.
    std::string bare;
    if (HasUserInfo(url)) {
        bare = WithoutUserInfo(url);
        url = bare;
    }
    std::string_view relative;
    // The exact test first: it is the common case and needs no case folding.
    if (!cleanBase.empty() && (url.starts_with(cleanBase) || AsciiStartsText(url, cleanBase)))
        relative = url.substr(cleanBase.size());
    else
        relative = TextAfter(url, "://");
    if (!NeedsWork(relative, localRoot.size())) {
        ContainedLocalPath(localRoot, relative, result);
        return;
    }
    std::string name;
    DecodedRelativeName(relative, name);
    if (!FitName(name, localRoot.size() + 1)) {
        result.clear();
        return;
    }
    ContainedLocalPath(localRoot, name, result);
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
