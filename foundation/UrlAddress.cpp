#include "foundation/UrlAddress.h"

#include "foundation/PathContainment.h"
#include "foundation/TextScan.h"
#include "foundation/UrlEscape.h"
#include "platform/ByteText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace {

constexpr size_t npos = std::string_view::npos;

bool IsAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The scheme of an address as RFC 3986 §3.1 writes it (a letter, then
// letters, digits, "+", "-" or "."), before the first ":"; empty when the
// text before the first ":" is no scheme ("page.php?a=b:c" has none).
std::string_view SchemeOf(std::string_view link) {
    const size_t colon = link.find(':');
    if (colon == npos || colon == 0 || !IsAsciiAlpha(link[0]))
        return {};
    const std::string_view scheme = link.substr(0, colon);
    const bool valid = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.';
    });
    return valid ? scheme : std::string_view();
}

// The extension as the file-name routines of the class library find it: the
// text from the last ".", backslash or ":" on, only when that character is
// a "."; empty otherwise.
std::string_view FileExtOf(std::string_view s) {
    const size_t at = s.find_last_of(".\\:");
    if (at == npos || s[at] != '.')
        return {};
    return s.substr(at);
}

// `s` with every backslash turned into "/"; copied into `storage` only when
// it has one.
std::string_view WithSlashes(std::string_view s, std::string& storage) {
    if (s.find('\\') == npos)
        return s;
    storage = s;
    std::replace(storage.begin(), storage.end(), '\\', '/');
    return storage;
}

std::string_view HostOf(std::string_view url) {
    const size_t sep = url.find("://");
    if (sep == npos)
        return {};
    const std::string_view rest = url.substr(sep + 3);
    return rest.substr(0, rest.find('/'));
}

// Where the path of an address starts and ends; npos for both when the
// address has a host and nothing after it. The path starts at the first "/",
// "?" or "#" after the host and ends at the first "?" or "#".
std::pair<size_t, size_t> URLPathRange(std::string_view URL) {
    const size_t sep = URL.find("://");
    const size_t host = sep == npos ? 0 : sep + 3;
    const size_t pathEnd = std::min(URL.find('?', host), URL.find('#', host));
    if (sep == npos)
        return {0, std::min(pathEnd, URL.size())};
    const size_t pathStart = std::min(URL.find('/', host), pathEnd);
    if (pathStart == npos)
        return {npos, npos};
    return {pathStart, std::min(pathEnd, URL.size())};
}

} // namespace

bool URLMayHaveDotSegments(std::string_view URL) {
    const auto [pathStart, pathEnd] = URLPathRange(URL);
    if (pathStart == npos)
        return false;
    return MayHaveDotSegment(URL.substr(pathStart, pathEnd - pathStart), false);
}

std::string RemoveURLDotSegments(std::string_view URL) {
    // Most paths have no "." at all and come back unchanged.
    if (!URLMayHaveDotSegments(URL))
        return std::string(URL);
    const auto [pathStart, pathEnd] = URLPathRange(URL);
    std::string result(URL.substr(0, pathStart));
    result += RemoveDotSegments(URL.substr(pathStart, pathEnd - pathStart));
    result += URL.substr(pathEnd);
    return result;
}

namespace {

// Bytes an address cannot hold as they are: a writer of the page around it
// would have to encode them, and a reader would then see another address.
constexpr std::array<bool, 256> EncodedBytes = [] {
    std::array<bool, 256> table{};
    for (unsigned c = 0; c <= 32; ++c)
        table[c] = true;
    for (const unsigned char c : {'"', '\'', '<', '>', '`', '\x7f'})
        table[c] = true;
    return table;
}();

inline bool MustBeEncoded(char c) {
    return EncodedBytes[static_cast<unsigned char>(c)];
}

bool IsAllDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), IsAsciiDigit);
}

// The port text names the scheme's default port: empty, or digits with the
// value 80 (http) or 443 (https).
bool IsDefaultPort(std::string_view port, bool https) {
    if (!IsAllDigits(port))
        return false;
    while (!port.empty() && port.front() == '0')
        port.remove_prefix(1);
    return port.empty() ? true : port == (https ? "443" : "80");
}

struct WebAddressParts {
    std::string_view scheme;   // "http" or "https", as written
    std::string_view userInfo; // up to and including "@"
    std::string_view host;
    std::string_view port; // after ":", empty without one
    bool hasPort = false;
    std::string_view rest; // path, query and fragment
};

// `url` is an http or https address (`IsWebAddress`). Plain loops: this runs
// for every link, and find_first_of costs a search of its set per byte.
WebAddressParts SplitWebAddress(std::string_view url) {
    WebAddressParts parts;
    const size_t sep = url[4] == ':' ? 4 : 5;
    parts.scheme = url.substr(0, sep);
    std::string_view after = url.substr(sep + 3);
    size_t authorityEnd = 0;
    while (authorityEnd < after.size() && after[authorityEnd] != '/' &&
           after[authorityEnd] != '?' && after[authorityEnd] != '#')
        ++authorityEnd;
    std::string_view authority = after.substr(0, authorityEnd);
    parts.rest = after.substr(authorityEnd);
    const size_t at = authority.rfind('@');
    if (at != npos) {
        parts.userInfo = authority.substr(0, at + 1);
        authority.remove_prefix(at + 1);
    }
    // An IPv6 literal holds colons of its own.
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    if (colon != npos && (bracket == npos || colon > bracket)) {
        parts.hasPort = true;
        parts.port = authority.substr(colon + 1);
        authority = authority.substr(0, colon);
    }
    parts.host = authority;
    return parts;
}

bool HasUpper(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace

std::string NormalizedWebAddress(std::string_view URL) {
    std::string result;
    NormalizedWebAddress(URL, result);
    return result;
}

namespace {

struct Normalizing {
    WebAddressParts parts;
    bool dropPort = false;
    size_t fragment = 0;
    std::string_view pathAndQuery;
    bool unchanged = true;
};

bool IsHexDigit(char c) {
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The host in its normal form: the bytes an address cannot hold
// percent-encoded, letters in lower case, but the hexadecimal digits of a
// percent-escape in upper case (RFC 3986 §6.2.2.1), so that an escape a
// writer made reads back as it was written.
std::string NormalHost(std::string_view host) {
    std::string encoded;
    for (const char c : host) {
        if (MustBeEncoded(c)) {
            const auto u = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += "0123456789ABCDEF"[u >> 4];
            encoded += "0123456789ABCDEF"[u & 15];
        } else {
            encoded += c;
        }
    }
    std::string result;
    result.reserve(encoded.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size() && IsHexDigit(encoded[i + 1]) &&
            IsHexDigit(encoded[i + 2])) {
            result += '%';
            result += platform::AsciiUpper(encoded[i + 1]);
            result += platform::AsciiUpper(encoded[i + 2]);
            i += 2;
        } else {
            result += platform::AsciiLower(encoded[i]);
        }
    }
    return result;
}

bool HostIsNormal(std::string_view host) {
    for (const char c : host)
        if ((c >= 'A' && c <= 'Z') || c == '%' || MustBeEncoded(c))
            return NormalHost(host) == host;
    return true;
}

bool NoneToEncode(std::string_view s) {
    for (const char c : s)
        if (MustBeEncoded(c))
            return false;
    return true;
}

void AppendEncoded(std::string& out, char c) {
    const auto u = static_cast<unsigned char>(c);
    out += '%';
    out += "0123456789ABCDEF"[u >> 4];
    out += "0123456789ABCDEF"[u & 15];
}

void AppendEncoded(std::string& out, std::string_view s) {
    for (const char c : s) {
        if (MustBeEncoded(c))
            AppendEncoded(out, c);
        else
            out += c;
    }
}

void AppendHost(std::string& out, std::string_view host) {
    out += NormalHost(host);
}

Normalizing LookAt(std::string_view URL) {
    Normalizing n;
    n.parts = SplitWebAddress(URL);
    const bool https = n.parts.scheme.size() == 5;
    // A host that holds another ":" keeps its port: without it, that ":"
    // would be read as the port's.
    const size_t bracket = n.parts.host.rfind(']');
    n.dropPort = n.parts.hasPort && IsDefaultPort(n.parts.port, https) &&
                 n.parts.host.find(':', bracket == npos ? 0 : bracket) == npos;
    n.fragment = std::min(n.parts.rest.find('#'), n.parts.rest.size());
    n.pathAndQuery = n.parts.rest.substr(0, n.fragment);
    n.unchanged = !HasUpper(n.parts.scheme) && HostIsNormal(n.parts.host) && !n.dropPort &&
                  NoneToEncode(n.parts.userInfo) && NoneToEncode(n.parts.port) &&
                  !n.pathAndQuery.empty() && n.pathAndQuery.front() == '/' &&
                  NoneToEncode(n.pathAndQuery);
    return n;
}

} // namespace

bool IsNormalizedWebAddress(std::string_view URL) {
    if (!IsWebAddress(URL))
        return true;
    // The common form in one pass: a lower-case scheme and host of plain
    // bytes, no port, a path from "/" on without a byte to encode. Anything
    // else is looked at in full.
    const size_t sep = URL[4] == ':' ? 4 : 5;
    if (URL[0] != 'h' || URL[1] != 't' || URL[2] != 't' || URL[3] != 'p')
        return LookAt(URL).unchanged;
    size_t i = sep + 3;
    for (; i < URL.size(); ++i) {
        const char c = URL[i];
        if (c == '/')
            break;
        if ((c >= 'A' && c <= 'Z') || c == '%' || c == ':' || c == '@' || c == '?' || c == '#' ||
            MustBeEncoded(c))
            return LookAt(URL).unchanged;
    }
    if (i == URL.size())
        return false; // no path
    for (; i < URL.size() && URL[i] != '#'; ++i)
        if (MustBeEncoded(URL[i]))
            return false;
    return true;
}

void NormalizedWebAddress(std::string_view URL, std::string& Result) {
    if (!IsWebAddress(URL)) {
        Result.assign(URL);
        return;
    }
    const Normalizing n = LookAt(URL);
    const WebAddressParts& parts = n.parts;
    // Nearly every address is in its normal form already.
    if (n.unchanged) {
        Result.assign(URL);
        return;
    }
    const bool dropPort = n.dropPort;
    const size_t fragment = n.fragment;
    const std::string_view pathAndQuery = n.pathAndQuery;
    Result.clear();
    Result.reserve(URL.size() + 8);
    for (const char c : parts.scheme)
        Result += platform::AsciiLower(c);
    Result += "://";
    AppendEncoded(Result, parts.userInfo);
    AppendHost(Result, parts.host);
    if (parts.hasPort && !dropPort) {
        Result += ':';
        AppendEncoded(Result, parts.port);
    }
    if (pathAndQuery.empty() || pathAndQuery.front() != '/')
        Result += '/';
    AppendEncoded(Result, pathAndQuery);
    Result += parts.rest.substr(fragment);
}

namespace {

// A base address split for resolving links against it.
struct BaseParts {
    // Up to and including "://" ("file://" for a local base); may be empty.
    std::string_view schemePart;
    // The host and path; backslashes read as "/" on a local base.
    std::string_view rest;
    bool local = false;
    // No result built on this base gets a dot segment from it: it has a
    // scheme part, no "#" (which would end the path of a result early), and
    // no segment of its path begins with "." or "%2e".
    bool plainPath = false;
};

bool IsPlainPath(const BaseParts& parts) {
    if (parts.schemePart.empty() || parts.rest.find('#') != npos)
        return false;
    const size_t pathStart = parts.rest.find('/');
    return pathStart == npos || !MayHaveDotSegment(parts.rest.substr(pathStart), false);
}

// `storage` holds the rest when backslashes had to be turned.
BaseParts SplitBase(std::string_view Base, std::string& storage) {
    std::string_view base = TextBefore(Base, "?");
    BaseParts parts;
    if (AsciiStartsText(base, "file:///")) {
        parts.local = true;
        base.remove_prefix(7); // keeps the "/" that starts the path
    } else if (!base.empty() && base.front() == '/') {
        parts.local = true;
    }
    if (parts.local) {
        parts.schemePart = "file://";
        parts.rest = WithSlashes(base, storage);
    } else {
        const size_t sep = base.find("://");
        if (sep != npos) {
            parts.schemePart = base.substr(0, sep + 3);
            parts.rest = base.substr(sep + 3);
        } else {
            parts.rest = base;
        }
    }
    parts.plainPath = IsPlainPath(parts);
    return parts;
}

// The result is built in place from views of the link and the base: it runs
// for every link of every page, so it copies only when a backslash of a link
// on a local page must be turned into "/".
bool ResolveAgainst(std::string_view link, const BaseParts& base, std::string& Result) {
    const std::string_view schemePart = base.schemePart;
    const std::string_view rest = base.rest;
    std::string linkSlashes;
    if (base.local) {
        link = WithSlashes(link, linkSlashes);
        if (AsciiStartsText(link, "file:///"))
            link.remove_prefix(7);
    } else if (AsciiStartsText(link, "file:///")) {
        Result.assign(link);
        return false;
    }
    // Only http and https links are fetched; any other scheme ("mailto:",
    // "javascript:", "data:") names no file on the server, so such a link
    // stays as written instead of becoming an address below the page.
    if (!SchemeOf(link).empty()) {
        Result.assign(link);
        return false;
    }
    Result.clear();
    Result.reserve(schemePart.size() + rest.size() + link.size() + 1);
    Result += schemePart;
    Result += rest;
    if (!link.empty() && link.front() == '?') {
        Result += link;
        return false;
    }
    // From here the rest is the text of Result after the scheme part.
    const size_t restStart = schemePart.size();
    if (rest.find('/') == npos)
        Result += '/';
    // Only the path of the link is walked; a "/" in its query is data.
    const size_t pathEnd = static_cast<size_t>(
        std::find_if(link.begin(), link.end(), [](char c) { return c == '?' || c == '#'; }) -
        link.begin());
    if (!link.empty() && link.front() == '/') {
        Result.erase(Result.find('/', restStart) + 1);
        Result += link.substr(1);
    } else {
        Result.erase(Result.rfind('/') + 1);
        std::string_view left = link.substr(0, pathEnd);
        while (left.find('/') != npos) {
            if (left.starts_with("../")) {
                // The rest loses its last folder; it never loses the host
                // (or the "/" of a local path).
                if (Result.size() - restStart >= 2) {
                    const size_t up = Result.rfind('/', Result.size() - 2);
                    if (up != npos && up >= restStart)
                        Result.erase(up + 1);
                }
                left.remove_prefix(3);
            } else if (left.starts_with("./")) {
                left.remove_prefix(2);
            } else {
                const size_t slash = left.find('/');
                Result += left.substr(0, slash + 1);
                left.remove_prefix(slash + 1);
            }
        }
        Result += left;
        Result += link.substr(pathEnd);
    }
    // The path of the result is a part of the base's path ending in "/" and
    // then the link's path: when neither has a segment that may be a dot
    // segment (so no "../" or "./" was walked either), the result has none.
    if (base.plainPath && !MayHaveDotSegment(link.substr(0, pathEnd), false))
        return true;
    if (!URLMayHaveDotSegments(Result))
        return true;
    Result = RemoveURLDotSegments(Result);
    return false;
}

} // namespace

std::string MakeAbsoluteURL(std::string_view Link, std::string_view Base) {
    std::string result;
    MakeAbsoluteURL(Link, Base, result);
    return result;
}

bool MakeAbsoluteURL(std::string_view Link, std::string_view Base, std::string& Result) {
    std::string storage;
    return ResolveAgainst(Link, SplitBase(Base, storage), Result);
}

TURLBase::TURLBase(std::string_view Base) : FBase(Base) {
    std::string storage;
    const BaseParts parts = SplitBase(Base, storage);
    FSchemePart = parts.schemePart;
    FRest = parts.rest;
    FLocal = parts.local;
    FPlainPath = parts.plainPath;
}

bool TURLBase::MakeAbsolute(std::string_view Link, std::string& Result) const {
    return ResolveAgainst(Link, BaseParts{FSchemePart, FRest, FLocal, FPlainPath}, Result);
}

std::string NormalizeURL(std::string_view S) {
    std::string result(S);
    size_t schemeEnd = 0;
    if (result.empty() || result.front() != '/') {
        const size_t sep = result.find("://");
        if (sep == std::string::npos) {
            result.insert(0, "http://");
            schemeEnd = 7;
        } else {
            schemeEnd = sep + 3;
        }
    }
    if (result.find('/', schemeEnd) == std::string::npos) {
        result += '/';
    } else if (result.back() != '/') {
        const std::string_view ext = FileExtOf(result);
        if (ext.empty() || ext.find('/') != npos)
            result += '/';
    }
    return result;
}

bool IsInURLFolder(std::string_view URL, std::string_view Other) {
    const std::string url =
        URLHasQuery(URL) ? std::string(TextBefore(URL, "?")) : NormalizeURL(URL);
    const size_t last = url.find_last_of("/\\");
    const std::string_view folder =
        last == std::string::npos ? std::string_view() : std::string_view(url).substr(0, last + 1);
    return Other.starts_with(folder);
}

namespace {

// A host written as an address, not a name: an IPv6 literal in brackets, or
// digits and dots only (an IPv4 address).
bool IsAddressHost(std::string_view Host) {
    if (Host.starts_with('['))
        return true;
    return !Host.empty() && Host.find('.') != npos &&
           std::all_of(Host.begin(), Host.end(),
                       [](char C) { return C == '.' || (C >= '0' && C <= '9'); });
}

} // namespace

std::string MakeSiteName(std::string_view URL) {
    std::string_view text = URL;
    if (text.find("://") != npos)
        text = TextAfter(text, "://");
    // A login in the address is no part of a name (which is shown and
    // stored in the clear).
    const size_t authorityEnd = std::min(text.find_first_of("/?#"), text.size());
    const size_t at = text.substr(0, authorityEnd).rfind('@');
    const std::string_view authority =
        at == npos ? text.substr(0, authorityEnd) : text.substr(at + 1, authorityEnd - at - 1);
    if (at != npos)
        text.remove_prefix(at + 1);
    // The labels of an address are no names: it is kept whole, with its port.
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    const bool hasPort = colon != npos && (bracket == npos || colon > bracket);
    if (IsAddressHost(hasPort ? authority.substr(0, colon) : authority))
        return std::string(authority);
    const size_t dot = text.find('.');
    const std::string_view first = text.substr(0, dot);
    const std::string_view rest = dot == npos ? std::string_view() : text.substr(dot + 1);
    const std::string_view second = TextBefore(rest, ".");
    std::string name;
    if (platform::AsciiSameText(first, "www"))
        name = second.empty() ? std::string("WebSite") : std::string(second);
    else if (second.empty() || second.find('/') != npos)
        name = std::string(first);
    else
        name = std::string(first) + "." + std::string(second);
    if (!name.empty())
        name[0] = platform::AsciiUpper(name[0]);
    return name;
}

bool IsWebAddress(std::string_view URL) {
    // The exact test first: addresses are nearly always written in lower
    // case, and an exact match needs no case folding.
    return URL.starts_with("http://") || URL.starts_with("https://") ||
           AsciiStartsText(URL, "http://") || AsciiStartsText(URL, "https://");
}

std::string WithoutUserInfo(std::string_view URL, std::string* User, std::string* Password) {
    if (!IsWebAddress(URL))
        return std::string(URL);
    const WebAddressParts parts = SplitWebAddress(URL);
    if (parts.userInfo.empty())
        return std::string(URL);
    const std::string_view info = parts.userInfo.substr(0, parts.userInfo.size() - 1);
    const size_t colon = info.find(':');
    if (User != nullptr)
        *User = UnQuoteChars(info.substr(0, colon));
    if (Password != nullptr)
        *Password = colon == npos ? std::string() : UnQuoteChars(info.substr(colon + 1));
    const size_t at = static_cast<size_t>(parts.userInfo.data() - URL.data());
    std::string result(URL.substr(0, at));
    result.append(URL.substr(at + parts.userInfo.size()));
    return result;
}

bool URLHasQuery(std::string_view URL) {
    return URL.find('?') != npos;
}

std::string RemoveURLQuery(std::string_view URL) {
    return std::string(TextBefore(URL, "?"));
}

std::string ExtractURLDocument(std::string_view URL) {
    const size_t slash = URL.rfind('/');
    return std::string(slash == npos ? URL : URL.substr(slash + 1));
}

std::string ExtractURLFolder(std::string_view URL) {
    const size_t slash = URL.rfind('/');
    return slash == npos ? std::string() : std::string(URL.substr(0, slash + 1));
}

std::string ExtractURLPathFolder(std::string_view URL) {
    return ExtractURLFolder(URL.substr(0, URL.find_first_of("?#")));
}

bool IsHTMLPageURL(std::string_view URL) {
    static constexpr std::array<std::string_view, 7> PageExtensions{
        ".html", ".htm", ".asp", ".shtml", ".dhtml", ".shm", ".php"};
    const std::string_view ext = FileExtOf(URL);
    if (ext.empty() || ext.find('/') != npos)
        return true;
    return std::any_of(PageExtensions.begin(), PageExtensions.end(),
                       [ext](std::string_view page) { return platform::AsciiSameText(ext, page); });
}

bool HostsDiffer(std::string_view A, std::string_view B) {
    std::string_view shorter = HostOf(A);
    std::string_view longer = HostOf(B);
    if (shorter.size() > longer.size())
        std::swap(shorter, longer);
    const size_t extra = longer.size() - shorter.size();
    if (!platform::AsciiSameText(longer.substr(extra), shorter))
        return true;
    // Further labels in front of the same host are fine; further letters
    // are another host.
    return extra > 0 && longer[extra - 1] != '.';
}

void SplitURL(std::string_view URL, std::string& Scheme, std::string& Host, std::string& Document,
              std::string& Folder) {
    std::string_view work = URL;
    Scheme.clear();
    const size_t sep = URL.find("://");
    if (sep != npos) {
        Scheme = std::string(URL.substr(0, sep));
        work = URL.substr(sep + 3);
    }
    const size_t slash = work.find('/');
    const std::string_view rest = slash == npos ? std::string_view() : work.substr(slash);
    Host = std::string(work.substr(0, slash));
    Folder = ExtractURLFolder(rest);
    Document = ExtractURLDocument(rest);
}

TURLParts SplitURLParts(std::string_view URL) {
    TURLParts Parts;
    std::string_view url = URL;
    const size_t question = url.find('?');
    if (question != npos) {
        Parts.Query = url.substr(question + 1);
        url = url.substr(0, question);
    }
    const size_t sep = url.find("://");
    if (sep != npos) {
        Parts.Scheme = url.substr(0, sep);
        url = url.substr(sep + 3);
        if (!url.empty() && url.front() == '/')
            url.remove_prefix(1);
    }
    const size_t slash = url.find('/');
    Parts.Host = url.substr(0, slash);
    if (slash == npos)
        return Parts;
    const std::string_view path = url.substr(slash);
    const size_t last = path.rfind('/');
    Parts.Folder = path.substr(0, last + 1);
    const std::string_view file = path.substr(last + 1);
    const size_t dot = file.rfind('.');
    Parts.Name = file.substr(0, dot);
    if (dot != npos)
        Parts.Extension = file.substr(dot + 1);
    return Parts;
}

void ParseURLParts(std::string_view URL, std::string& Scheme, std::string& Host, std::string& Query,
                   std::string& Extension, std::string& Name, std::string& Folder) {
    const TURLParts Parts = SplitURLParts(URL);
    Scheme.assign(Parts.Scheme);
    Host.assign(Parts.Host);
    Query.assign(Parts.Query);
    Extension.assign(Parts.Extension);
    Name.assign(Parts.Name);
    Folder.assign(Parts.Folder);
}
