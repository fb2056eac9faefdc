#pragma once

#include <string>
#include <string_view>

// The parts of a request or response address that cookies are matched on.
struct TCookieAddress {
    std::string Scheme;
    // Lower case, without user name, password or port: cookies do not tell
    // ports apart (RFC 6265 §8.5).
    std::string Host;
    // The folder of the path ("/" at least), without query or fragment.
    std::string Folder;
};

TCookieAddress SplitCookieAddress(std::string_view Address);

// True for an IPv4 address in dotted form or an IPv6 address (bracketed or
// not): such hosts have no parent domain to share cookies with.
bool IsIPAddressHost(std::string_view Host);
