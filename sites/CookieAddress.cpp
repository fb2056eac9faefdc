/*
 * Reduces an address to the parts cookies are matched on and tells numeric hosts from named ones.
 * SplitCookieAddress removes query and fragment, lets SplitURL do the splitting, then strips the
 * host down and lower-cases it.
 */
#include "sites/CookieAddress.h"

#include "foundation/UrlAddress.h"
#include "platform/ByteText.h"

#include <algorithm>

namespace {

std::string_view CookieHost(std::string_view Host) {
    const std::size_t At = Host.rfind('@');
    if (At != std::string_view::npos) {
        Host.remove_prefix(At + 1);
    }
    // An IPv6 address holds colons itself, so it is cut after the bracket: "[::1]:80" gives
    // "[::1]".
    if (!Host.empty() && Host.front() == '[') {
        const std::size_t Close = Host.find(']');
        return Close == std::string_view::npos ? Host : Host.substr(0, Close + 1);
    }
    return Host.substr(0, Host.find(':'));
}

} // namespace

TCookieAddress SplitCookieAddress(std::string_view Address) {
    // Cut before splitting, so that a "/" inside a query or fragment cannot count as part of the
    // path.
    Address = Address.substr(0, Address.find('#'));
    Address = Address.substr(0, Address.find('?'));
    TCookieAddress Result;
    std::string Host;
    std::string Document;
    SplitURL(Address, Result.Scheme, Host, Document, Result.Folder);
    Result.Host = platform::AsciiLowerCase(CookieHost(Host));
    if (Result.Folder.empty()) {
        Result.Folder.push_back('/');
    }
    return Result;
}

bool IsIPAddressHost(std::string_view Host) {
    if (Host.empty()) {
        return false;
    }
    if (Host.front() == '[' || Host.find(':') != std::string_view::npos) {
        return true;
    }
    // Any text of digits and dots counts; the number of parts and their ranges are not checked.
    return std::all_of(Host.begin(), Host.end(),
                       [](char C) { return (C >= '0' && C <= '9') || C == '.'; });
}
