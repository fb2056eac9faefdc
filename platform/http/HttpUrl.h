#pragma once

#include <string>
#include <string_view>

namespace platform::detail {

// Scheme, host and port of an absolute http or https address.
struct HttpOrigin {
    std::string Scheme; // lower case
    std::string Host;   // lower case, without brackets of an IPv6 literal
    int Port = 0;       // the scheme's default when the address names none

    bool operator==(const HttpOrigin&) const = default;
};

// Reads the origin of Url. False, with a reason in error, when Url is not an
// absolute http or https address.
bool ParseHttpOrigin(const std::string& url, HttpOrigin& origin, std::string& error);

// Resolves a Location (absolute, or relative to base) into an absolute
// address; empty when it cannot be read.
std::string ResolveUrl(const std::string& base, const std::string& location);

// Names under the reserved top-level domain "invalid" (RFC 6761 section 6.4)
// never resolve; they are refused without asking any resolver.
bool IsReservedInvalidHost(const std::string& host);

// Percent-encodes the bytes that may not appear in an address (blanks,
// control characters, bytes above 127) after its authority; '%' and every
// other character stay as they are, so an encoded address is unchanged.
std::string EncodeUnsafeUrlBytes(const std::string& url);

// Removes CR, LF and NUL, which would split or end a request header line.
std::string HeaderSafe(const std::string& value);

} // namespace platform::detail
