#include "foundation/UrlAddress.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Resolve {
    std::string Link;
    std::string Base;
    std::string Expected;
};

TEST(UrlAddress, MakeAbsoluteURLOnWebPages) {
    const std::vector<Resolve> Cases = {
        {"b.html", "http://H/dir/a.html", "http://H/dir/b.html"},
        {"/b.html", "http://H/dir/a.html", "http://H/b.html"},
        {"./b.html", "http://H/dir/a.html", "http://H/dir/b.html"},
        {"sub/./c/../b.html", "http://H/dir/a.html", "http://H/dir/sub/b.html"},
        {"../../../b.html", "http://H/dir/a.html", "http://H/b.html"},
        {"../b.html", "http://H/dir/sub/a.html", "http://H/dir/b.html"},
        {"?x=1", "http://H/dir/a.html?y=2", "http://H/dir/a.html?x=1"},
        {"b.html", "http://H", "http://H/b.html"},
        {"", "http://H/dir/a.html?q", "http://H/dir/"},
        {"HTTP://H/x", "http://H/dir/a.html", "HTTP://H/x"},
        {"https://H/x", "http://H/dir/a.html", "https://H/x"},
        {"file:///etc/passwd", "http://H/dir/a.html", "file:///etc/passwd"},
        // Other schemes name no file on the server and stay as written.
        {"mailto:me@H", "http://H/dir/a.html", "mailto:me@H"},
        {"javascript:go('a/b')", "http://H/dir/a.html", "javascript:go('a/b')"},
        // A colon after other characters is no scheme.
        {"page.php?a=b:c", "http://H/dir/a.html", "http://H/dir/page.php?a=b:c"},
        // Dot segments anywhere in the path are resolved, not mangled.
        {"/a/../b.html", "http://H/dir/a.html", "http://H/b.html"},
        {"/../../x", "http://H/dir/a.html", "http://H/x"},
        {"x../y", "http://H/dir/a.html", "http://H/dir/x../y"},
        {"..", "http://H/dir/sub/a.html", "http://H/dir/"},
        {"a/%2e%2e/%2E%2e/b", "http://H/dir/a.html", "http://H/b"},
        // The query is not a path.
        {"s?next=./a/../b", "http://H/dir/a.html", "http://H/dir/s?next=./a/../b"},
        {"../s?p=a/../x", "http://H/dir/a.html", "http://H/s?p=a/../x"},
    };
    for (const Resolve& Case : Cases)
        EXPECT_EQ(MakeAbsoluteURL(Case.Link, Case.Base), Case.Expected)
            << Case.Link << " on " << Case.Base;
}

TEST(UrlAddress, MakeAbsoluteURLOnLocalPages) {
    const std::vector<Resolve> Cases = {
        {"b.html", "/Sites/dir/a.html", "file:///Sites/dir/b.html"},
        {"..\\b.html", "/Sites/dir/a.html", "file:///Sites/b.html"},
        {"/b.html", "/Sites/dir/a.html", "file:///b.html"},
        {"?q", "/Sites/dir/a.html", "file:///Sites/dir/a.html?q"},
        {"b.html", "file:///Sites/dir/a.html", "file:///Sites/dir/b.html"},
        {"b.html", "FILE:///Sites/dir/a.html?x", "file:///Sites/dir/b.html"},
        {"file:///other/x.html", "/Sites/dir/a.html", "file:///other/x.html"},
        {"../../../../x", "/Sites/dir/a.html", "file:///x"},
        {"http://H/x", "/Sites/dir/a.html", "http://H/x"},
    };
    for (const Resolve& Case : Cases)
        EXPECT_EQ(MakeAbsoluteURL(Case.Link, Case.Base), Case.Expected)
            << Case.Link << " on " << Case.Base;
}

TEST(UrlAddress, RemoveURLDotSegmentsKeepsHostQueryAndFragment) {
    EXPECT_EQ(RemoveURLDotSegments("http://H/a/b/c/./../../g"), "http://H/a/g");
    EXPECT_EQ(RemoveURLDotSegments("http://H/../../x?y=/../z#/.."), "http://H/x?y=/../z#/..");
    EXPECT_EQ(RemoveURLDotSegments("http://../x"), "http://../x");
    EXPECT_EQ(RemoveURLDotSegments("http://H"), "http://H");
    EXPECT_EQ(RemoveURLDotSegments("mid/content=5/../6"), "mid/6");
}

TEST(UrlAddress, NormalizedWebAddress) {
    const std::vector<std::pair<std::string, std::string>> Cases = {
        {"http://h/x", "http://h/x"},
        {"HTTP://Site.Test/Dir/A.html", "http://site.test/Dir/A.html"},
        {"http://h:80/x", "http://h/x"},
        {"https://h:443/", "https://h/"},
        {"http://h:/x", "http://h/x"},
        {"http://h:00080/x", "http://h/x"},
        {"https://h:80/x", "https://h:80/x"},
        {"http://h:8o/x", "http://h:8o/x"},
        {"http://h", "http://h/"},
        {"http://h?q", "http://h/?q"},
        {"http://h#top", "http://h/#top"},
        {"http://User:PW@H:80", "http://User:PW@h/"},
        {"http://[::1]:80/x", "http://[::1]/x"},
        {"http://[::1]/x", "http://[::1]/x"},
        {"http://a::80/x", "http://a::80/x"},
        {"http://::", "http://::/"},
        {"http://h/my file.html?a b", "http://h/my%20file.html?a%20b"},
        {"http://h/\x01\"'<>`\x7f\xC3\xA9", "http://h/%01%22%27%3C%3E%60%7F\xC3\xA9"},
        {"http://h/a%20b%zz", "http://h/a%20b%zz"},
        // A host holds no byte a page would have to encode either, and its
        // escapes keep the form they are written in.
        {"http://S<a/", "http://s%3Ca/"},
        {"http://s%3ca/x", "http://s%3Ca/x"},
        {"http://H%ZZ%2e/", "http://h%zz%2E/"},
        {"http://%%\x1a"
         "e/",
         "http://%%%1Ae/"},
        {"http://u\"@h:8\"/", "http://u%22@h:8%22/"},
        {"http://h/a b#c d", "http://h/a%20b#c d"},
        {"mailto:A@B", "mailto:A@B"},
        {"H/x", "H/x"},
    };
    for (const auto& [URL, Expected] : Cases) {
        EXPECT_EQ(NormalizedWebAddress(URL), Expected) << URL;
        EXPECT_EQ(NormalizedWebAddress(Expected), Expected) << URL;
        EXPECT_EQ(IsNormalizedWebAddress(URL), URL == Expected) << URL;
    }
}

TEST(UrlAddress, NormalizeURL) {
    EXPECT_EQ(NormalizeURL("H"), "http://H/");
    EXPECT_EQ(NormalizeURL("www.example.com"), "http://www.example.com/");
    EXPECT_EQ(NormalizeURL("http://H/dir"), "http://H/dir/");
    EXPECT_EQ(NormalizeURL("http://H/dir/a.html"), "http://H/dir/a.html");
    EXPECT_EQ(NormalizeURL("http://H.com/v1.2/dir"), "http://H.com/v1.2/dir/");
    EXPECT_EQ(NormalizeURL("/Sites/dir"), "/Sites/dir/");
    EXPECT_EQ(NormalizeURL("/Sites/dir/"), "/Sites/dir/");
}

TEST(UrlAddress, IsInURLFolder) {
    EXPECT_TRUE(IsInURLFolder("http://H/dir", "http://H/dir/a.html"));
    EXPECT_TRUE(IsInURLFolder("http://H/dir/index.html", "http://H/dir/sub/b.html"));
    EXPECT_FALSE(IsInURLFolder("http://H/dir/index.html", "http://H/other/b.html"));
    EXPECT_TRUE(IsInURLFolder("http://H/dir/list.php?a/b", "http://H/dir/x"));
    EXPECT_FALSE(IsInURLFolder("http://H/dir/", "http://h/dir/x"));
}

TEST(UrlAddress, MakeSiteName) {
    const std::pair<const char*, const char*> Cases[] = {
        {"http://www.example.com/", "Example"},
        {"WWW.example.com", "Example"},
        {"http://example.com", "Example.com"},
        {"http://example.com/", "Example"},
        {"http://intranet/docs", "Intranet/docs"},
        {"www", "WebSite"},
        {"", ""},
        // An address keeps all of itself and its port: sites of one host
        // on two ports are two names.
        {"http://127.0.0.1:18501/c5/", "127.0.0.1:18501"},
        {"http://127.0.0.1:18502/", "127.0.0.1:18502"},
        {"http://192.168.1.20/docs/", "192.168.1.20"},
        {"https://[::1]:8443/a", "[::1]:8443"},
        {"http://[fe80::1]/", "[fe80::1]"},
        // The login stays out of the name.
        {"http://u:s3cret@127.0.0.1:18501/c5/", "127.0.0.1:18501"},
        {"http://u:s3cret@www.example.com/", "Example"},
        {"http://user@example.com", "Example.com"},
        {"https://a@b:p%40ss@intranet/docs", "Intranet/docs"},
        // An "@" after the host is no login.
        {"http://example.com/~a@b", "Example"},
    };
    for (const auto& [URL, Name] : Cases)
        EXPECT_EQ(MakeSiteName(URL), Name) << URL;
}

TEST(UrlAddress, QueriesAndLastParts) {
    EXPECT_TRUE(URLHasQuery("a?b"));
    EXPECT_FALSE(URLHasQuery("a"));
    EXPECT_EQ(RemoveURLQuery("http://H/a?b?c"), "http://H/a");
    EXPECT_EQ(RemoveURLQuery("http://H/a"), "http://H/a");
    EXPECT_EQ(ExtractURLDocument("http://H/d/a.html"), "a.html");
    EXPECT_EQ(ExtractURLDocument("a.html"), "a.html");
    EXPECT_EQ(ExtractURLFolder("http://H/d/a.html"), "http://H/d/");
    EXPECT_EQ(ExtractURLFolder("a.html"), "");
}

TEST(UrlAddress, IsHTMLPageURL) {
    EXPECT_TRUE(IsHTMLPageURL("http://H/a.PHP"));
    EXPECT_TRUE(IsHTMLPageURL("http://H/a.shtml"));
    EXPECT_FALSE(IsHTMLPageURL("http://H/a.jpg"));
    EXPECT_FALSE(IsHTMLPageURL("http://H/a.php?x=1"));
    EXPECT_TRUE(IsHTMLPageURL("http://H/dir/"));
    EXPECT_TRUE(IsHTMLPageURL("http://H/dir/name"));
    EXPECT_TRUE(IsHTMLPageURL("http://H.com/dir/name"));
}

TEST(UrlAddress, HostsDifferOnlyAcrossLabels) {
    EXPECT_TRUE(HostsDiffer("http://abc.com/x", "http://xyz.com/x"));
    EXPECT_FALSE(HostsDiffer("http://www.example.com/a", "http://example.com/b"));
    EXPECT_FALSE(HostsDiffer("http://example.com/a", "https://EXAMPLE.com"));
    EXPECT_FALSE(HostsDiffer("http://a.b.example.com/", "http://example.com/"));
    EXPECT_TRUE(HostsDiffer("http://evilexample.com/", "http://example.com/"));
    EXPECT_TRUE(HostsDiffer("http://example.com/", "http://evilexample.com/"));
    EXPECT_TRUE(HostsDiffer("http://example.com/", "relative/link"));
    EXPECT_FALSE(HostsDiffer("no/host", "relative/link"));
}

TEST(UrlAddress, SplitURL) {
    std::string Scheme, Host, Document, Folder;
    SplitURL("http://H", Scheme, Host, Document, Folder);
    EXPECT_EQ(Scheme, "http");
    EXPECT_EQ(Host, "H");
    EXPECT_EQ(Document, "");
    EXPECT_EQ(Folder, "");
    SplitURL("https://H/a/b/c.html", Scheme, Host, Document, Folder);
    EXPECT_EQ(Host, "H");
    EXPECT_EQ(Folder, "/a/b/");
    EXPECT_EQ(Document, "c.html");
    SplitURL("/a/b", Scheme, Host, Document, Folder);
    EXPECT_EQ(Scheme, "");
    EXPECT_EQ(Host, "");
    EXPECT_EQ(Folder, "/a/");
    EXPECT_EQ(Document, "b");
}

TEST(UrlAddress, ParseURLParts) {
    struct Parts {
        std::string URL, Scheme, Host, Query, Extension, Name, Folder;
    };
    const std::vector<Parts> Cases = {
        {"http://H/a/page.html?x=1/2", "http", "H", "x=1/2", "html", "page", "/a/"},
        {"http://H", "http", "H", "", "", "", ""},
        {"http://H/", "http", "H", "", "", "", "/"},
        {"http://H/.htaccess", "http", "H", "", "htaccess", "", "/"},
        {"http://H/a/README", "http", "H", "", "", "README", "/a/"},
        {"http://H/a.tar.gz", "http", "H", "", "gz", "a.tar", "/"},
        {"file:///D/x/y.txt", "file", "D", "", "txt", "y", "/x/"},
        {"H/x", "", "H", "", "", "x", "/"},
    };
    for (const Parts& Case : Cases) {
        Parts Got;
        ParseURLParts(Case.URL, Got.Scheme, Got.Host, Got.Query, Got.Extension, Got.Name,
                      Got.Folder);
        EXPECT_EQ(Got.Scheme, Case.Scheme) << Case.URL;
        EXPECT_EQ(Got.Host, Case.Host) << Case.URL;
        EXPECT_EQ(Got.Query, Case.Query) << Case.URL;
        EXPECT_EQ(Got.Extension, Case.Extension) << Case.URL;
        EXPECT_EQ(Got.Name, Case.Name) << Case.URL;
        EXPECT_EQ(Got.Folder, Case.Folder) << Case.URL;
    }
}

} // namespace

namespace {

// The prepared base and the form with a result buffer resolve as
// MakeAbsoluteURL does, whatever the buffer held; a result they call free of
// dot segments is.
TEST(UrlAddress, PreparedBaseAndResultBufferResolveTheSame) {
    const std::vector<std::string> Bases = {"http://H/dir/a.html?q=1",
                                            "http://H",
                                            "https://H/a/./b/",
                                            "http://H/%2e/x/",
                                            "http://H#f/a/",
                                            "H/dir/",
                                            "/Sites\\dir\\a.html",
                                            "file:///Sites/dir/a.html",
                                            ""};
    const std::vector<std::string> Links = {
        "b.html",          "/b.html",  "./b",       "../b",       "..",      ".",
        "x/.hidden",       "%2e%2e/x", "/%2E/x",    "a/b?c=../d", "?q",      "",
        "http://H/a/../b", "mailto:x", "file:///x", "..\\x",      "a:b/../c"};
    std::string Buffer = "left over from an earlier link";
    for (const std::string& Base : Bases) {
        const TURLBase Prepared(Base);
        EXPECT_TRUE(Prepared.IsFor(Base));
        for (const std::string& Link : Links) {
            const std::string Expected = MakeAbsoluteURL(Link, Base);
            const bool NoDots = MakeAbsoluteURL(Link, Base, Buffer);
            EXPECT_EQ(Buffer, Expected) << Link << " on " << Base;
            if (NoDots) {
                EXPECT_FALSE(URLMayHaveDotSegments(Buffer)) << Link << " on " << Base;
            }
            EXPECT_EQ(Prepared.MakeAbsolute(Link, Buffer), NoDots) << Link << " on " << Base;
            EXPECT_EQ(Buffer, Expected) << Link << " on " << Base;
        }
    }
}

// The dot segments of the base's own path are removed as well.
TEST(UrlAddress, MakeAbsoluteURLOnBasesWithDotSegments) {
    const std::vector<Resolve> Cases = {
        {"b", "http://H/%2e/x/", "http://H/x/b"},
        {"b", "https://H/a/./b/", "https://H/a/b/b"},
        {"../b", "http://H/a/../c/d", "http://H/b"},
    };
    for (const Resolve& Case : Cases)
        EXPECT_EQ(MakeAbsoluteURL(Case.Link, Case.Base), Case.Expected)
            << Case.Link << " on " << Case.Base;
}

} // namespace
