#include "platform/http/HttpUrl.h"

#include <gtest/gtest.h>

#include <string>

using platform::detail::HttpOrigin;
using platform::detail::ParseHttpOrigin;

namespace {

struct OriginCase {
    std::string Url;
    bool Read;
    HttpOrigin Origin;
};

// Every address is read twice, and after others of its origin: an origin
// known from an earlier address answers only for addresses that libcurl
// would read to the same origin, never for one it refuses.
TEST(HttpUrl, OriginsAreReadAlikeWhetherTheirBeginningWasSeenOrNot) {
    const OriginCase Cases[] = {
        {"http://Example.COM/a.html", true, {"http", "example.com", 80}},
        {"http://Example.COM/b?c=d#e", true, {"http", "example.com", 80}},
        {"http://Example.COM", true, {"http", "example.com", 80}},
        {"http://Example.COM?q", true, {"http", "example.com", 80}},
        {"https://example.com:8443/x", true, {"https", "example.com", 8443}},
        {"https://example.com:8443/a b", true, {"https", "example.com", 8443}},
        {"https://example.com:8443/\x01", false, {}},
        {"http://Example.COM/\x7f", false, {}},
        {"http://Example.COM/\xc3\xa4", true, {"http", "example.com", 80}},
        {"http://user:pw@example.com/", true, {"http", "example.com", 80}},
        {"http://[::1]:81/", true, {"http", "::1", 81}},
        {"http://example.com:99999/", false, {}},
        {"http://example.com:99999/other", false, {}},
        {"ftp://example.com/", false, {}},
        {"HTTP://EXAMPLE.com/", true, {"http", "example.com", 80}},
    };
    for (int Round = 0; Round < 2; ++Round)
        for (const OriginCase& C : Cases) {
            HttpOrigin Origin;
            std::string Error;
            const bool Read = ParseHttpOrigin(C.Url, Origin, Error);
            EXPECT_EQ(Read, C.Read) << C.Url;
            if (Read && C.Read) {
                EXPECT_EQ(Origin, C.Origin) << C.Url;
            } else if (!Read) {
                EXPECT_FALSE(Error.empty()) << C.Url;
            }
        }
}

} // namespace
