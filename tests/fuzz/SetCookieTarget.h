/*
 * Feeds one header to a new cookie list per address, then judges the list through its public
 * accessors. Check looks at the stored records first and then at the header built from them, and
 * its first failure text travels up through FuzzSetCookie, which adds the address. An input that
 * stores no cookie passes as long as the header sent is empty too.
 */
#pragma once

#include "foundation/TextScan.h"
#include "platform/ByteText.h"
#include "sites/CookieAddress.h"
#include "sites/CookieList.h"
#include "tests/support/FixedClock.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

namespace setcookiefuzz {

inline constexpr std::array<std::string_view, 8> Addresses = {
    "http://example.com/a/b.html", "https://www.example.co.uk/",
    "http://127.0.0.1:8080/x/",    "https://localhost",
    "http://[::1]:80/p?q=/r",      "http://user@Example.COM/dir/#frag",
    "/relative/page.html",         "https://a.b.c.example.org/deep/path/",
};

inline constexpr std::array<std::string_view, 14> AttributeNames = {
    "expires",  "max-age",     "domain",  "path",    "secure",     "httponly", "samesite",
    "priority", "partitioned", "version", "comment", "commenturl", "discard",  "port"};

// The explicit length 3 keeps the NUL in the set; built from the bare literal, the view would end
// before it.
inline bool HasLineBreakOrNul(std::string_view S) {
    return S.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Counts separators plus one, so "a=1; b=2" gives 2. A value holding "; " would count as more than
// one cookie.
inline int CountSent(const std::string& Header) {
    if (Header.empty()) {
        return 0;
    }
    int Count = 1;
    for (std::size_t At = Header.find("; "); At != std::string::npos;
         At = Header.find("; ", At + 2)) {
        ++Count;
    }
    return Count;
}

inline std::string Check(const TCookieList& List, std::string_view Address) {
    const std::string Host = SplitCookieAddress(Address).Host;
    const TDateTime Latest = EncodeDate(9999, 12, 31);
    for (int I = 0; I < List.Count(); ++I) {
        const TCookie& Cookie = *List.Items(I);
        for (const std::string_view Attribute : AttributeNames) {
            if (platform::AsciiSameText(Cookie.Name, Attribute)) {
                return "the attribute " + Cookie.Name + " became a cookie";
            }
        }
        if (HasLineBreakOrNul(Cookie.Name) || HasLineBreakOrNul(Cookie.Value) ||
            HasLineBreakOrNul(Cookie.Path)) {
            return "a control character was stored in " + Cookie.Name;
        }
        // A cookie belongs either to exactly this host or to a dotted domain that matches it, so a
        // domain without the leading dot passes only when it equals the host.
        const bool OwnHost = Cookie.Domain == Host;
        const bool Domain = !Cookie.Domain.empty() && Cookie.Domain.front() == '.' &&
                            TCookieList::DomainMatches(Cookie.Domain, Host);
        if (!OwnHost && !Domain) {
            return "the host " + Host + " set a cookie for " + Cookie.Domain;
        }
        // An expiry of -1.0 is exempt from the date range.
        if (Cookie.Expires != -1.0 && (Cookie.Expires < Now() || Cookie.Expires > Latest)) {
            return "an expired or impossible date was stored for " + Cookie.Name;
        }
        // Longer paths come first and equal lengths may stand in any order; comparing neighbours
        // is enough to prove the whole list.
        if (I > 0 && List.Items(I - 1)->Path.size() < Cookie.Path.size()) {
            return "the list is out of path order at " + Cookie.Name;
        }
        for (int J = 0; J < I; ++J) {
            const TCookie& Other = *List.Items(J);
            if (Other.Name == Cookie.Name && Other.Domain == Cookie.Domain &&
                Other.Path == Cookie.Path) {
                return "the cookie " + Cookie.Name + " is stored twice";
            }
        }
    }
    const std::string Sent = List.GetCookies(Address);
    if (HasLineBreakOrNul(Sent) || CountSent(Sent) > List.Count()) {
        return "the Cookie header is malformed: " + Sent;
    }
    // Over plain http never more than over https (Secure ones stay back).
    std::string Plain(Address);
    if (AsciiStartsText(Plain, "https://")) {
        Plain.erase(4, 1);
        if (CountSent(List.GetCookies(Plain)) > CountSent(Sent)) {
            return "plain http got more cookies than https";
        }
    }
    return {};
}

} // namespace setcookiefuzz

// Fuzz entry point of the Set-Cookie reader: the bytes are stored as a header
// answered by each of a few addresses (web hosts, IP addresses, a local
// path), twice, and what the list then holds and sends is checked against
// the rules no header may break. Returns the first rule broken, empty when
// none was.
inline std::string FuzzSetCookie(std::string_view Header) {
    using namespace setcookiefuzz;
    // Declared outside the loop so that it outlives every store and the Now() comparison in Check.
    const FixedClock Clock(EncodeDateTime(2024, 1, 1, 12, 0, 0, 0));
    for (const std::string_view Address : Addresses) {
        // A list shared between addresses would fail the host check on cookies set by an earlier
        // one.
        TCookieList List;
        List.StoreCookies(Header, Address);
        // Storing the same header again must replace cookies, not add them, which the duplicate
        // check then proves.
        List.StoreCookies(Header, Address);
        std::string Broken = Check(List, Address);
        if (!Broken.empty()) {
            return Broken + " (from " + std::string(Address) + ")";
        }
    }
    return {};
}

} // namespace testsupport
