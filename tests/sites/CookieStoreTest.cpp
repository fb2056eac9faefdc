#include "sites/CookieList.h"

#include "foundation/DateUtil.h"
#include "tests/support/FixedClock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testsupport::FixedClock;

const TDateTime Noon = EncodeDateTime(2024, 1, 1, 12, 0, 0, 0);
const TDateTime Second = 1.0 / 86400;

std::vector<std::string> Names(const TCookieList& List) {
    std::vector<std::string> Result;
    for (int I = 0; I < List.Count(); ++I) {
        Result.push_back(List.Items(I)->Name);
    }
    return Result;
}

TEST(CookieStore, ANetscapeCookieIsKeptOnceAndExpiresOnItsDate) {
    FixedClock Clock(EncodeDate(1999, 1, 1));
    TCookieList List;
    const std::string Header =
        "Set-Cookie: CUSTOMER=WILE_E_COYOTE; path=/; expires=Wednesday, 09-Nov-99 23:12:40 GMT";
    List.StoreCookies(Header, "http://example.com/shop/");
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.Items(0)->Name, "CUSTOMER");
    EXPECT_EQ(List.Items(0)->Value, "WILE_E_COYOTE");
    EXPECT_EQ(List.Items(0)->Path, "/");
    EXPECT_EQ(List.Items(0)->Domain, "example.com");
    List.StoreCookies(Header, "http://example.com/shop/");
    EXPECT_EQ(List.Count(), 1);
    EXPECT_EQ(List.GetCookies("http://example.com/other/page.html"), "CUSTOMER=WILE_E_COYOTE");

    Clock.Set(EncodeDate(2000, 1, 1));
    EXPECT_EQ(List.GetCookies("http://example.com/other/page.html"), "");
}

TEST(CookieStore, SeveralCookiesInOneHeaderTakeTheAttributesAfterThem) {
    FixedClock Clock(Noon);
    TCookieList List;
    List.StoreCookies("item1=value1;path=verylong;item2=value2;path=short", "http://example.com/");
    ASSERT_EQ(Names(List), (std::vector<std::string>{"item1", "item2"}));
    EXPECT_EQ(List.Items(0)->Path, "verylong");
    EXPECT_EQ(List.Items(1)->Path, "short");

    List.StoreCookies("item1=newvalue;path=verylong", "http://example.com/");
    ASSERT_EQ(Names(List), (std::vector<std::string>{"item1", "item2"}));
    EXPECT_EQ(List.Items(0)->Value, "newvalue");
}

TEST(CookieStore, DomainCookiesGoToTheirDomainAndPathOnly) {
    FixedClock Clock(Noon);
    TCookieList List;
    const std::string From = "http://www.example.com/a/b/page.html";
    List.StoreCookies("a=b; domain=.example.com; path=/a", From);
    List.StoreCookies("b=c; domain=www.example.com; path=/", From);
    List.StoreCookies("c=d; domain=.example.com; path=/a/b", From);
    EXPECT_EQ(List.GetCookies("http://example.com/a/b/"), "c=d; a=b");
    EXPECT_EQ(List.GetCookies("http://example.com/"), "");
    EXPECT_EQ(List.GetCookies("http://www.example.com/a/b/x.html"), "c=d; a=b; b=c");
    EXPECT_EQ(List.GetCookies("http://deeper.www.example.com/"), "");
    EXPECT_EQ(List.GetCookies("http://notexample.com/a/b/"), "");

    // A domain the answering host does not belong to.
    List.StoreCookies("x=1; domain=other.com", From);
    List.StoreCookies("y=1; domain=.com", From);
    EXPECT_EQ(List.Count(), 3);
}

TEST(CookieStore, AttributesNeverBecomeCookies) {
    FixedClock Clock(Noon);
    const std::vector<std::string> Attributes = {
        "Path=/",
        "Domain=example.com",
        "Expires=Wed, 09 Jun 2100 10:18:14 GMT",
        "Max-Age=60",
        "Secure",
        "HttpOnly",
        "SameSite=Lax",
        "samesite=None",
        "Priority=High",
        "Partitioned",
        "HTTPONLY",
        "Version=1",
        "Comment=hello",
        "Discard",
    };
    for (const std::string& Attribute : Attributes) {
        TCookieList List;
        List.StoreCookies("Set-Cookie: sid=1; " + Attribute + "; " + Attribute,
                          "https://example.com/");
        ASSERT_EQ(Names(List), std::vector<std::string>{"sid"}) << Attribute;
        // Before any cookie they are dropped as well.
        List.Clear();
        List.StoreCookies(Attribute, "https://example.com/");
        EXPECT_EQ(List.Count(), 0) << Attribute;
    }
}

TEST(CookieStore, AModernSetCookieLineLivesForItsMaxAge) {
    FixedClock Clock(Noon);
    TCookieList List;
    List.StoreCookies("Set-Cookie: sid=1; Path=/; HttpOnly; SameSite=Lax; Max-Age=60\r\n",
                      "https://example.com/app/login");
    ASSERT_EQ(List.Count(), 1);
    const TCookie& Cookie = *List.Items(0);
    EXPECT_EQ(Cookie.Value, "1");
    EXPECT_EQ(Cookie.Path, "/");
    EXPECT_EQ(Cookie.Domain, "example.com");
    EXPECT_DOUBLE_EQ(Cookie.Expires, Noon + 60 * Second);
    EXPECT_EQ(List.GetCookies("https://example.com/other"), "sid=1");

    Clock.Set(Noon + 61 * Second);
    EXPECT_EQ(List.GetCookies("https://example.com/other"), "");
}

TEST(CookieStore, ExpiryAttributes) {
    FixedClock Clock(Noon);
    struct TCase {
        std::string Attributes;
        TDateTime Expires;
    };
    const std::vector<TCase> Cases = {
        {"Expires=Wed, 09 Jun 2100 10:18:14 GMT", EncodeDateTime(2100, 6, 9, 10, 18, 14, 0)},
        {"Expires=Thu, 01-Jan-2099 00:00:01 GMT", EncodeDateTime(2099, 1, 1, 0, 0, 1, 0)},
        // Max-Age wins over Expires, in either order.
        {"Max-Age=3600; Expires=Wed, 09 Jun 2100 10:18:14 GMT", Noon + 3600 * Second},
        {"Expires=Wed, 09 Jun 2100 10:18:14 GMT; Max-Age=3600", Noon + 3600 * Second},
        // Texts that are no date or number leave a session cookie.
        {"Expires=0", -1},
        {"Expires=soon", -1},
        {"Max-Age=+5", -1},
        {"Max-Age=5s", -1},
        {"Max-Age=", -1},
        // Beyond the last representable day.
        {"Max-Age=99999999999999999999999", EncodeDate(9999, 12, 31)},
    };
    for (const TCase& Case : Cases) {
        TCookieList List;
        List.StoreCookies("a=1; " + Case.Attributes, "http://example.com/");
        ASSERT_EQ(List.Count(), 1) << Case.Attributes;
        if (Case.Expires < 0) {
            EXPECT_EQ(List.Items(0)->Expires, -1.0) << Case.Attributes;
        } else {
            EXPECT_TRUE(SameDateTime(List.Items(0)->Expires, Case.Expires)) << Case.Attributes;
        }
    }
}

TEST(CookieStore, HttpDatesAreUtcAndStoredAsLocalTime) {
    struct TCase {
        const char* Zone;
        int Hours; // local time minus UTC on 9 June 2100
    };
    const std::vector<TCase> Cases = {
        {"UTC0", 0},
        {"CET-1", 1},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2},
        {"EST5EDT,M3.2.0,M11.1.0", -4},
    };
    for (const TCase& Case : Cases) {
        testsupport::ZoneSetting Zone(Case.Zone);
        FixedClock Clock(Noon);
        TCookieList List;
        List.StoreCookies("a=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT", "http://example.com/");
        ASSERT_EQ(List.Count(), 1) << Case.Zone;
        EXPECT_TRUE(SameDateTime(List.Items(0)->Expires,
                                 EncodeDateTime(2100, 6, 9, 10 + Case.Hours, 18, 14, 0)))
            << Case.Zone;
    }
}

TEST(CookieStore, AnExpiredCookieDeletesItsNamesake) {
    FixedClock Clock(Noon);
    const std::vector<std::string> Deletions = {
        "a=gone; Max-Age=0",
        "a=gone; Max-Age=-1",
        "a=gone; Expires=Thu, 01 Jan 1970 00:00:00 GMT",
        "a=gone; Expires=Thu, 01-Jan-1970 00:00:01 GMT",
    };
    for (const std::string& Deletion : Deletions) {
        TCookieList List;
        List.StoreCookies("a=1; Path=/", "http://example.com/");
        List.StoreCookies("b=2; Path=/", "http://example.com/");
        List.StoreCookies(Deletion + "; Path=/", "http://example.com/");
        EXPECT_EQ(Names(List), std::vector<std::string>{"b"}) << Deletion;
    }
}

TEST(CookieStore, WithoutDomainACookieBelongsToExactlyItsHost) {
    FixedClock Clock(Noon);
    struct TCase {
        std::string From;
        std::vector<std::string> Receivers;
        std::vector<std::string> Others;
    };
    const std::vector<TCase> Cases = {
        {"http://example.de/",
         {"http://example.de/x", "https://EXAMPLE.de/"},
         {"http://www.example.de/", "http://other.de/", "http://notexample.de/"}},
        {"http://127.0.0.1:8080/",
         {"http://127.0.0.1:8080/x", "http://127.0.0.1:9090/"},
         {"http://127.0.0.2:8080/", "http://10.127.0.0.1/"}},
        {"http://localhost/", {"http://localhost/"}, {"http://www.localhost/"}},
        {"http://user:secret@www.example.com:81/",
         {"http://www.example.com/"},
         {"http://example.com/", "http://a.www.example.com/"}},
    };
    for (const TCase& Case : Cases) {
        TCookieList List;
        List.StoreCookies("a=1", Case.From);
        // An explicit Domain naming the host itself keeps it to that host too.
        List.StoreCookies("b=2; Domain=" + List.Items(0)->Domain, Case.From);
        ASSERT_EQ(List.Count(), 2) << Case.From;
        for (const std::string& To : Case.Receivers) {
            EXPECT_EQ(List.GetCookies(To), "b=2; a=1") << Case.From << " to " << To;
        }
        for (const std::string& To : Case.Others) {
            EXPECT_EQ(List.GetCookies(To), "") << Case.From << " to " << To;
        }
    }

    // An IP address cannot set a cookie for a wider "domain".
    TCookieList List;
    List.StoreCookies("a=1; Domain=0.0.1", "http://127.0.0.1/");
    EXPECT_EQ(List.Count(), 0);
}

TEST(CookieStore, SecureCookiesGoOnlyOverHttps) {
    FixedClock Clock(Noon);
    TCookieList List;
    List.StoreCookies("s=1; Secure", "https://example.com/");
    List.StoreCookies("p=2", "https://example.com/");
    ASSERT_EQ(Names(List), (std::vector<std::string>{"p", "s"}));
    EXPECT_TRUE(List.Items(1)->Secure);
    EXPECT_EQ(List.GetCookies("https://example.com/"), "p=2; s=1");
    EXPECT_EQ(List.GetCookies("HTTPS://example.com/"), "p=2; s=1");
    EXPECT_EQ(List.GetCookies("http://example.com/"), "p=2");
}

TEST(CookieStore, DeleteSessionCookiesKeepsDatedOnes) {
    FixedClock Clock(Noon);
    TCookieList List;
    List.StoreCookies("session=1", "http://example.com/");
    List.StoreCookies("dated=1; Max-Age=600", "http://example.com/");
    List.DeleteSessionCookies();
    EXPECT_EQ(Names(List), std::vector<std::string>{"dated"});
}

TEST(CookieStore, HeaderShapes) {
    FixedClock Clock(Noon);
    struct TCase {
        std::string Header;
        std::string Sent; // the Cookie header for the same address afterwards
    };
    const std::vector<TCase> Cases = {
        {"a=1", "a=1"},
        {"set-cookie:a=1", "a=1"},
        {"SET-COOKIE : : a=1", "a=1"},
        {"  a = 1 ;; ; b=2", "b=2; a=1"},
        {"a=x=y", "a=x=y"},
        {"lonely", "lonely=lonely"},
        {"a=\"quoted value\"", "a=\"quoted value\""},
        // A value that merely holds the header's name stays as it is.
        {"a=set-cookie:x", "a=set-cookie:x"},
        // A header with a control character inside is ignored whole.
        {"a=1\x01; b=2", ""},
        {"a=1\r\nSet-Cookie: b=2", ""},
        {"a=1\x7f", ""},
        {"", ""},
    };
    for (const TCase& Case : Cases) {
        TCookieList List;
        List.StoreCookies(Case.Header, "http://example.com/dir/page.html");
        EXPECT_EQ(List.GetCookies("http://example.com/dir/"), Case.Sent) << Case.Header;
    }
}

TEST(CookieStore, QueryAndFragmentAreNoPartOfThePath) {
    FixedClock Clock(Noon);
    TCookieList List;
    List.StoreCookies("a=1", "http://example.com/a/b?next=/c/d/#x/y");
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.Items(0)->Path, "/a/");
    EXPECT_EQ(List.GetCookies("http://example.com/a/?q=/z/"), "a=1");

    // A bare host has the path "/", the same as its root page.
    List.Clear();
    List.StoreCookies("a=1", "http://example.com");
    List.StoreCookies("a=2", "http://example.com/");
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.GetCookies("http://example.com"), "a=2");

    // Without a host there is nobody to give the cookie to.
    List.Clear();
    List.StoreCookies("a=1", "/local/page.html");
    EXPECT_EQ(List.Count(), 0);
}

TEST(CookieStore, TheCookieEventStores) {
    FixedClock Clock(Noon);
    TCookieList List;
    List.CookieEvent(nullptr, "a=1; Path=/", "http://example.com/x/");
    EXPECT_EQ(List.GetCookies("http://example.com/"), "a=1");
}

} // namespace
