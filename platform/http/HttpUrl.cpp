/*
 * Breaks http and https addresses into origins, joins redirect targets to their base and prepares
 * text for requests, with libcurl's URL parser doing the real reading. ParseHttpOrigin first tries
 * a cheap scan whose result is the key of a small per-thread cache; a miss, or an address the scan
 * declines, goes through the full parser. SameHttpOrigin builds on it, encoding both addresses
 * before comparing them. The remaining functions keep no state and can be called in any order.
 */
#include "platform/http/HttpUrl.h"

#include "platform/ByteText.h"

#include <curl/curl.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::detail {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// An absent part and a failed read both come back as an empty string. libcurl allocates the text,
// so it is copied and then released with curl_free.
std::string Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) {
        return {};
    }
    std::string result(value);
    curl_free(value);
    return result;
}

// The "scheme://authority" beginning of an http or https address whose
// authority holds only the letters, digits, dots, hyphens and colons of a
// host name and port, and whose rest holds only visible ASCII, which libcurl
// reads without judging it; empty for any other address.
std::string_view PlainOriginPart(const std::string& url) {
    std::size_t start = 0;
    if (url.starts_with("http://")) {
        start = 7;
    } else if (url.starts_with("https://")) {
        start = 8;
    } else {
        return {};
    }
    std::size_t end = start;
    for (; end < url.size() && url[end] != '/' && url[end] != '?' && url[end] != '#'; ++end) {
        const char c = url[end];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':';
        if (!plain) {
            return {};
        }
    }
    // libcurl refuses addresses past its input limit: those take the full way.
    constexpr std::size_t kLongest = 100000;
    if (end == start || url.size() > kLongest) {
        return {};
    }
    // Where char is signed, bytes above 127 are negative and the first test catches them; where it
    // is unsigned, the second does.
    for (std::size_t at = end; at < url.size(); ++at) {
        if (url[at] <= ' ' || url[at] >= 0x7f) {
            return {};
        }
    }
    return std::string_view(url).substr(0, end);
}

// Origins read lately, by the beginning of the address they were read from:
// the addresses of one site share a few, and reading a whole address with
// libcurl costs more than the rest of starting its transfer.
struct OriginCache {
    static constexpr std::size_t kKept = 64;
    std::vector<std::pair<std::string, HttpOrigin>> Entries;

    // The pointer is good only until the next Keep, which may move or erase entries.
    const HttpOrigin* Find(std::string_view part) const {
        for (const auto& [key, origin] : Entries) {
            if (key == part) {
                return &origin;
            }
        }
        return nullptr;
    }
    void Keep(std::string_view part, const HttpOrigin& origin) {
        // The oldest entry goes first; a hit does not renew an entry's place.
        if (Entries.size() >= kKept) {
            Entries.erase(Entries.begin());
        }
        Entries.emplace_back(std::string(part), origin);
    }
};

bool ParseWholeHttpOrigin(const std::string& url, HttpOrigin& origin, std::string& error);

} // namespace

bool ParseHttpOrigin(const std::string& url, HttpOrigin& origin, std::string& error) {
    // One cache per thread, so no lock is needed.
    thread_local OriginCache cache;
    const std::string_view part = PlainOriginPart(url);
    if (!part.empty()) {
        if (const HttpOrigin* known = cache.Find(part)) {
            origin = *known;
            return true;
        }
    }
    if (!ParseWholeHttpOrigin(url, origin, error)) {
        return false;
    }
    // Only origins that parsed are kept, so a bad address is read again each time and gets its
    // error text anew.
    if (!part.empty()) {
        cache.Keep(part, origin);
    }
    return true;
}

namespace {

bool ParseWholeHttpOrigin(const std::string& url, HttpOrigin& origin, std::string& error) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed) {
        error = "Out of memory";
        return false;
    }
    // Other schemes are let through here so that the check below can name them in its message. An
    // address without a scheme fails at this call, as no default is asked for.
    const CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(),
                                        CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE);
    if (code != CURLUE_OK) {
        error = std::string("Malformed address: ") + curl_url_strerror(code);
        return false;
    }
    origin.Scheme = AsciiLowerCase(Part(parsed.get(), CURLUPART_SCHEME));
    if (origin.Scheme != "http" && origin.Scheme != "https") {
        error = "Protocol \"" + origin.Scheme + "\" not supported";
        return false;
    }
    origin.Host = AsciiLowerCase(Part(parsed.get(), CURLUPART_HOST));
    if (origin.Host.size() >= 2 && origin.Host.front() == '[' && origin.Host.back() == ']') {
        origin.Host = origin.Host.substr(1, origin.Host.size() - 2);
    }
    if (origin.Host.empty()) {
        error = "Malformed address: no host name";
        return false;
    }
    const std::string port = Part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    origin.Port = port.empty() ? 0 : std::stoi(port);
    return true;
}

} // namespace

std::string ResolveUrl(const std::string& base, const std::string& location) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE;
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), flags) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, location.c_str(), flags) != CURLUE_OK) {
        return {};
    }
    return Part(url.get(), CURLUPART_URL);
}

bool IsReservedInvalidHost(const std::string& host) {
    std::string name = AsciiLowerCase(host);
    // A rooted name such as "x.invalid." counts too.
    while (!name.empty() && name.back() == '.') {
        name.pop_back();
    }
    constexpr std::string_view suffix = ".invalid";
    return name == "invalid" ||
           (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
}

std::string EncodeUnsafeUrlBytes(const std::string& url) {
    std::size_t start = url.find("://");
    // The authority is copied untouched; text without "://" is encoded from its first byte.
    start = start == std::string::npos ? 0 : url.find_first_of("/?#", start + 3);
    if (start == std::string::npos) {
        return url;
    }
    static const char hex[] = "0123456789ABCDEF";
    std::string result = url.substr(0, start);
    for (std::size_t i = start; i < url.size(); ++i) {
        // Unsigned, so that the shift gives a table index from 0 to 15: byte 0xE9 becomes "%E9".
        const auto byte = static_cast<unsigned char>(url[i]);
        if (byte <= 0x20 || byte >= 0x7f) {
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 0x0f];
        } else {
            result += url[i];
        }
    }
    return result;
}

std::string HeaderSafe(const std::string& value) {
    std::string result;
    result.reserve(value.size());
    for (char c : value) {
        // Dropped, not replaced: a value broken over two lines becomes one.
        if (c != '\r' && c != '\n' && c != '\0') {
            result += c;
        }
    }
    return result;
}

} // namespace platform::detail

namespace platform {

bool SameHttpOrigin(const std::string& a, const std::string& b) {
    detail::HttpOrigin first;
    detail::HttpOrigin second;
    std::string error;
    // Both must parse before they are compared, so two unreadable addresses never match as equal
    // empty origins.
    return detail::ParseHttpOrigin(detail::EncodeUnsafeUrlBytes(a), first, error) &&
           detail::ParseHttpOrigin(detail::EncodeUnsafeUrlBytes(b), second, error) &&
           first == second;
}

} // namespace platform
