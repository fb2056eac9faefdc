/*
 * Cuts a web address down to scheme, host and port so that two addresses can be compared by
 * origin. ReadURLOrigin does the cutting, and the comparison and the message text both rest on it.
 * An address it refuses equals nothing, not even itself.
 */
#include "parsing/FormOrigin.h"

#include "foundation/TextScan.h"
#include "platform/ByteText.h"

#include <charconv>

std::string TURLOrigin::Text() const {
    return Scheme + "://" + Host + ":" + std::to_string(Port);
}

// Origin counts only when the result is true: the scheme is already stored when a later check
// fails.
bool ReadURLOrigin(std::string_view URL, TURLOrigin& Origin) {
    int DefaultPort = 0;
    if (AsciiStartsText(URL, "http://")) {
        Origin.Scheme = "http";
        DefaultPort = 80;
        URL.remove_prefix(7);
    } else if (AsciiStartsText(URL, "https://")) {
        Origin.Scheme = "https";
        DefaultPort = 443;
        URL.remove_prefix(8);
    } else {
        return false;
    }
    // The authority ends where a browser ends it: a backslash counts as a
    // slash in web addresses, so "http://a\@b/" is a request to a.
    std::string_view Authority = URL.substr(0, URL.find_first_of("/?#\\"));
    const size_t At = Authority.rfind('@');
    if (At != std::string_view::npos)
        Authority.remove_prefix(At + 1);
    std::string_view Host = Authority;
    std::string_view Port;
    // Brackets hold an IPv6 address, whose own colons must not be taken for the port's:
    // "[::1]:8080" gives host "::1" and port "8080".
    if (!Authority.empty() && Authority.front() == '[') {
        const size_t Close = Authority.find(']');
        if (Close == std::string_view::npos)
            return false;
        Host = Authority.substr(1, Close - 1);
        const std::string_view Rest = Authority.substr(Close + 1);
        if (!Rest.empty() && Rest.front() != ':')
            return false;
        Port = Rest.empty() ? Rest : Rest.substr(1);
    } else {
        const size_t Colon = Authority.find(':');
        Host = Authority.substr(0, Colon);
        Port = Colon == std::string_view::npos ? std::string_view() : Authority.substr(Colon + 1);
    }
    if (Host.empty())
        return false;
    Origin.Host = platform::AsciiLowerCase(Host);
    Origin.Port = DefaultPort;
    if (!Port.empty()) {
        int Number = 0;
        const auto [End, Error] = std::from_chars(Port.data(), Port.data() + Port.size(), Number);
        // The whole text must be a number: "80x" stops before its end and is refused.
        if (Error != std::errc() || End != Port.data() + Port.size() || Number < 0 ||
            Number > 65535)
            return false;
        Origin.Port = Number;
    }
    return true;
}

bool SameOrigin(std::string_view A, std::string_view B) {
    TURLOrigin OriginA;
    TURLOrigin OriginB;
    return ReadURLOrigin(A, OriginA) && ReadURLOrigin(B, OriginB) && OriginA == OriginB;
}

std::string OriginHostText(std::string_view URL) {
    TURLOrigin Origin;
    if (ReadURLOrigin(URL, Origin))
        return Origin.Text();
    return "(no web address)";
}
