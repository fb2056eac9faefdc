#include "foundation/UrlLocalName.h"

#include "foundation/PathContainment.h"
#include "foundation/UrlAddress.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string Root = "/srv/Sites/site/";
const std::string Remote = "http://H/";

struct NameCase {
    std::string URL;
    std::string Expected; // empty: refused
};

TEST(UrlLocalName, OrdinaryAddresses) {
    const std::vector<NameCase> Cases = {
        {"http://H/dir/a.html", Root + "dir/a.html"},
        {"HTTP://h/dir/a.html", Root + "dir/a.html"},
        {"http://H/", Root},
        {"http://Other.org/x/y.gif", Root + "other.org/x/y.gif"},
        {"https://H/dir/a.html", Root + "h/dir/a.html"},
        {"http://H/list.php?id=3&x=a/b", Root + "list.php?id=3&x=a%2Fb"},
        {"http://H/a/./b/../c.html", Root + "a/c.html"},
        {"http://H/a\\b.gif", Root + "a/b.gif"},
        // The escapes of an address are decoded, but those that would make
        // a folder; a blank read as it is fetched.
        {"http://H/my%20file.html", Root + "my file.html"},
        {"http://H/my file.html", Root + "my file.html"},
        {"http://H/100%25.html", Root + "100%.html"},
        {"http://H/a%2Fb%5Cc%2fd", Root + "a%2Fb%5Cc%2fd"},
        {"http://H/%C3%A9t%C3%A9.html", Root + "\xC3\xA9t\xC3\xA9.html"},
        {"http://H/bad%zz%4", Root + "bad%zz%4"},
    };
    for (const NameCase& Case : Cases)
        EXPECT_EQ(URLToLocalFileName(Case.URL, Root, Remote), Case.Expected) << Case.URL;
}

// An address is the same file however it is written: default port, case of
// the host, an empty path, the fragment.
TEST(UrlLocalName, AddressesAreNormalisedFirst) {
    const std::vector<NameCase> Cases = {
        {"http://H:80/x", Root + "x"},
        {"http://H:/x", Root + "x"},
        {"HTTP://h:0080/x", Root + "x"},
        {"http://H:8080/x", Root + "h:8080/x"},
        {"https://H:443/", Root + "h/"},
        {"https://H:80/", Root + "h:80/"},
        {"http://H", Root},
        {"http://H?q=1", Root + "?q=1"},
        {"http://[::1]:80/x", Root + "[::1]/x"},
        // A login in the address names no folder.
        {"http://user@H:80/x", Root + "x"},
        {"http://angler:s3cret@Other.org:8080/x.gif", Root + "other.org:8080/x.gif"},
        {"http://H/a#frag", Root + "a"},
        {"http://H/a#../../x", Root + "a"},
        {"http://H/a?b#c/../../x", Root + "a?b"},
    };
    for (const NameCase& Case : Cases)
        EXPECT_EQ(URLToLocalFileName(Case.URL, Root, Remote), Case.Expected) << Case.URL;
    // The base is normalised the same way.
    EXPECT_EQ(URLToLocalFileName("http://site.test/x", Root, "HTTP://Site.Test:80"), Root + "x");
}

// A query is data: its "/" never makes a folder, so nothing in it climbs.
TEST(UrlLocalName, TheQueryMakesNoFolder) {
    const std::vector<NameCase> Cases = {
        {"http://H/dir/page?/../../index.html", Root + "dir/page?%2F..%2F..%2Findex.html"},
        {"http://H/q?a=/../../../../x", Root + "q?a=%2F..%2F..%2F..%2F..%2Fx"},
        {"http://H/q?a=..\\..\\x", Root + "q?a=..%2F..%2Fx"},
        {"http://H/q?a=%2e%2e%2F%2e%2e", Root + "q?a=..%2F.."},
        {"http://H/q?a=b?c", Root + "q?a=b?c"},
    };
    for (const NameCase& Case : Cases) {
        const std::string Name = URLToLocalFileName(Case.URL, Root, Remote);
        EXPECT_EQ(Name, Case.Expected) << Case.URL;
        EXPECT_TRUE(IsPathInsideFolder(Name, Root)) << Case.URL;
    }
}

// Names a file system cannot take are shortened: the same address always to
// the same name, different addresses to different names, the files of one
// long folder into one shortened folder.
TEST(UrlLocalName, OverlongNamesAreShortenedTheSameWayEveryTime) {
    const std::string Long(300, 'a');
    const std::string File = URLToLocalFileName("http://H/" + Long + ".html", Root, Remote);
    ASSERT_FALSE(File.empty());
    const std::string Name = File.substr(Root.size());
    EXPECT_LE(Name.size(), 200u);
    EXPECT_TRUE(Name.starts_with("aaaa")) << Name;
    EXPECT_TRUE(Name.ends_with(".html")) << Name;
    EXPECT_NE(Name.find('~'), std::string::npos) << Name;
    EXPECT_EQ(URLToLocalFileName("http://H/" + Long + ".html", Root, Remote), File);
    EXPECT_NE(URLToLocalFileName("http://H/" + Long + "b.html", Root, Remote), File);
    // The same beginning with another query is another file.
    EXPECT_NE(URLToLocalFileName("http://H/" + Long + ".html?x=1", Root, Remote), File);

    const std::string A = URLToLocalFileName("http://H/" + Long + "/a.gif", Root, Remote);
    const std::string B = URLToLocalFileName("http://H/" + Long + "/b.gif", Root, Remote);
    ASSERT_TRUE(A.ends_with("/a.gif")) << A;
    ASSERT_TRUE(B.ends_with("/b.gif")) << B;
    EXPECT_EQ(A.substr(0, A.size() - 5), B.substr(0, B.size() - 5));

    // A path too long as a whole keeps the folders that fit.
    std::string Deep = "http://H";
    for (int I = 0; I < 40; ++I)
        Deep += "/" + std::string(150, static_cast<char>('a' + I % 26));
    Deep += "/page.html";
    const std::string DeepName = URLToLocalFileName(Deep, Root, Remote);
    ASSERT_FALSE(DeepName.empty());
    EXPECT_LE(DeepName.size(), 3800u);
    EXPECT_TRUE(DeepName.ends_with(".html")) << DeepName;
    EXPECT_TRUE(IsPathInsideFolder(DeepName, Root));
    EXPECT_EQ(URLToLocalFileName(Deep, Root, Remote), DeepName);
    for (size_t Start = Root.size(), End = 0; Start < DeepName.size(); Start = End + 1) {
        End = std::min(DeepName.find('/', Start), DeepName.size());
        EXPECT_LE(End - Start, 200u);
    }
    // No name fits below a root that is itself too long.
    EXPECT_EQ(URLToLocalFileName("http://H/x", "/" + std::string(3900, 'r') + "/", Remote), "");
}

TEST(UrlLocalName, RootWithoutFinalSlashStillGetsOne) {
    EXPECT_EQ(URLToLocalFileName("http://H/dir/a.html", "/srv/site", "http://H/"),
              "/srv/site/dir/a.html");
    EXPECT_EQ(URLToLocalFileName("http://H/dir/a.html", "/srv/site", "http://H"),
              "/srv/site/dir/a.html");
}

TEST(UrlLocalName, HostileAddressesStayInsideTheRoot) {
    const std::vector<NameCase> Cases = {
        {"http://H/../../etc/passwd", Root + "etc/passwd"},
        {"http://H/dir/../../../x", Root + "x"},
        {"http://H/%2e%2e/%2E%2E/x", Root + "x"},
        {"http://H/.%2e/x", Root + "x"},
        {"http://H\\..\\..\\x", Root + "x"},
        {"http://H/a\\..\\..\\..\\x", Root + "x"},
        {"http://H/..%2f..%2fetc%2fpasswd", Root + "..%2f..%2fetc%2fpasswd"},
        {"http://H/%2e%2e%5c%2e%2e%5cx", Root + "..%5c..%5cx"},
        {"http://../x", ""},
        {"http://%2e%2e/%2e%2e/x", ""},
        {"http://H/q?next=../x", Root + "q?next=..%2Fx"},
        {"http://H/a%00b", ""},
        // Nothing but http and https is ever stored.
        {"ftp://H/x", ""},
        {"file:///etc/passwd", ""},
        {"mailto:a@H", ""},
        {"javascript:alert(1)", ""},
        {"H/x", ""},
        {"", ""},
    };
    for (const NameCase& Case : Cases) {
        const std::string Name = URLToLocalFileName(Case.URL, Root, Remote);
        EXPECT_EQ(Name, Case.Expected) << Case.URL;
        if (!Name.empty()) {
            EXPECT_TRUE(IsPathInsideFolder(Name, Root)) << Case.URL;
        }
    }
    const std::string WithZero = std::string("http://H/a") + '\0' + "/x";
    EXPECT_EQ(URLToLocalFileName(WithZero, Root, Remote), "");
}

TEST(UrlLocalName, RefusedWithoutRootOrForAnAddressThatClimbsPastTheBase) {
    EXPECT_EQ(URLToLocalFileName("http://H/x", "", Remote), "");
    // The base folder ends where its text ends; an address above it is
    // stored under its host name, still inside the root.
    EXPECT_EQ(URLToLocalFileName("http://H/dir/../x", Root, "http://H/dir/"), Root + "h/x");
    EXPECT_EQ(URLToLocalFileName("http://H/dir/x", Root, ""), Root + "h/dir/x");
}

// Random addresses built from pieces that have led names out of their folder
// before, mutated byte by byte: whatever comes out must lie inside the root.
// Run under the sanitizers this also shows that no input is read out of
// bounds.
TEST(UrlLocalName, MutatedAddressesNeverEscapeTheRoot) {
    const std::vector<std::string> Pieces = {
        "http://", "https://", "HTTP://", "H", "/",  "\\", "..", ".", "%2e",
        "%2E",     "%2f",      "%5c",     "?", "#",  ":",  "@",  "a", "b.html",
        "//",      "../",      "./",      "%", "%2", ";",  "&",  "=",
    };
    const std::vector<std::string> Roots = {"/srv/Sites/site/", "/srv/Sites/site", "/"};
    const std::vector<std::string> Bases = {"http://H/", "http://H/dir/", "http://H", ""};
    std::mt19937 Random(20240611);
    int Stored = 0;
    for (int Round = 0; Round < 20000; ++Round) {
        std::string URL = Round % 2 == 0 ? "http://H/" : "";
        const int Count = static_cast<int>(Random() % 12);
        for (int I = 0; I < Count; ++I)
            URL += Pieces[Random() % Pieces.size()];
        const int Flips = static_cast<int>(Random() % 3);
        for (int I = 0; I < Flips && !URL.empty(); ++I)
            URL[Random() % URL.size()] = static_cast<char>(Random() % 256);
        const std::string& LocalRoot = Roots[Random() % Roots.size()];
        const std::string& Base = Bases[Random() % Bases.size()];
        const std::string Name = URLToLocalFileName(URL, LocalRoot, Base);
        if (!Name.empty()) {
            ++Stored;
            ASSERT_TRUE(IsPathInsideFolder(Name, LocalRoot))
                << "address " << URL << " root " << LocalRoot << " base " << Base;
        }
        // Resolving the same text as a link must not fault either, and what
        // it resolves to is held to the same rule.
        const std::string Absolute = MakeAbsoluteURL(URL, "http://H/dir/page.html?q");
        const std::string Resolved = URLToLocalFileName(Absolute, LocalRoot, Base);
        if (!Resolved.empty()) {
            ASSERT_TRUE(IsPathInsideFolder(Resolved, LocalRoot)) << "link " << URL;
        }
    }
    // The generator must reach the interesting part: most rounds form a name.
    EXPECT_GT(Stored, 5000);
}

} // namespace

namespace {

// A prepared root names every address as URLToLocalFileName does, and for an
// address that needs no cleaning the shorter way gives the same name.
TEST(UrlLocalName, PreparedRootGivesTheSameNames) {
    const std::vector<std::string> Roots = {Root, "/srv/site", ""};
    const std::vector<std::string> Bases = {Remote, "HTTP://h", "http://H/a/../dir/",
                                            "http://H\\x/"};
    const std::vector<std::string> URLs = {"http://H/dir/a.html",
                                           "HTTP://h/dir/a.html",
                                           "http://H/",
                                           "http://Other.org/x/y.gif",
                                           "https://H/dir/a.html",
                                           "http://H/list.php?id=3&x=a/b",
                                           "http://H/a/./b/../c.html",
                                           "http://H/a\\b.gif",
                                           "http://H/%2e%2e/x",
                                           "http://H/q?a=/../../../../x",
                                           "ftp://H/x",
                                           "http://H/x/y",
                                           "http://H\\x/y"};
    std::string Buffer = "left over from an earlier name";
    for (const std::string& LocalRoot : Roots)
        for (const std::string& Base : Bases) {
            const TLocalNameRoot Prepared(LocalRoot, Base);
            EXPECT_TRUE(Prepared.IsFor(LocalRoot, Base));
            for (const std::string& URL : URLs) {
                const std::string Expected = URLToLocalFileName(URL, LocalRoot, Base);
                Prepared.LocalFileName(URL, Buffer);
                EXPECT_EQ(Buffer, Expected) << URL << " under " << LocalRoot << " for " << Base;
                if (URL.find('\\') != std::string::npos || URLMayHaveDotSegments(URL) ||
                    !IsNormalizedWebAddress(URL))
                    continue;
                Prepared.CleanLocalFileName(URL, Buffer);
                EXPECT_EQ(Buffer, Expected) << URL << " under " << LocalRoot << " for " << Base;
            }
        }
}

} // namespace
