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
        {"http://Other.org/x/y.gif", Root + "Other.org/x/y.gif"},
        {"https://H/dir/a.html", Root + "H/dir/a.html"},
        {"http://H/list.php?id=3&x=a/b", Root + "list.php?id=3&x=a/b"},
        {"http://H/a/./b/../c.html", Root + "a/c.html"},
        {"http://H/a\\b.gif", Root + "a/b.gif"},
    };
    for (const NameCase& Case : Cases)
        EXPECT_EQ(URLToLocalFileName(Case.URL, Root, Remote), Case.Expected) << Case.URL;
}

TEST(UrlLocalName, RootWithoutFinalSlashStillGetsOne) {
    EXPECT_EQ(URLToLocalFileName("http://H/dir/a.html", "/srv/site", "http://H/"),
              "/srv/site/dir/a.html");
    EXPECT_EQ(URLToLocalFileName("http://H/dir/a.html", "/srv/site", "http://H"),
              "/srv/site/dir/a.html");
}

TEST(UrlLocalName, HostileAddressesStayInsideTheRoot) {
    const std::string LongName(100000, 'a');
    const std::vector<NameCase> Cases = {
        {"http://H/../../etc/passwd", Root + "etc/passwd"},
        {"http://H/dir/../../../x", Root + "x"},
        {"http://H/%2e%2e/%2E%2E/x", Root + "x"},
        {"http://H/.%2e/x", Root + "x"},
        {"http://H\\..\\..\\x", Root + "x"},
        {"http://H/a\\..\\..\\..\\x", Root + "x"},
        {"http://H/..%2f..%2fetc%2fpasswd", Root + "..%2f..%2fetc%2fpasswd"},
        {"http://H/%2e%2e%5c%2e%2e%5cx", Root + "%2e%2e%5c%2e%2e%5cx"},
        {"http://../x", ""},
        {"http://%2e%2e/%2e%2e/x", ""},
        {"http://H/q?a=/../../../../x", ""},
        {"http://H/q?a=..\\..\\..\\x", ""},
        {"http://H/q?next=../x", Root + "q?next=../x"},
        {"http://H/" + LongName, Root + LongName},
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
    EXPECT_EQ(URLToLocalFileName("http://H/dir/../x", Root, "http://H/dir/"), Root + "H/x");
    EXPECT_EQ(URLToLocalFileName("http://H/dir/x", Root, ""), Root + "H/dir/x");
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
                if (URL.find('\\') != std::string::npos || URLMayHaveDotSegments(URL))
                    continue;
                Prepared.CleanLocalFileName(URL, Buffer);
                EXPECT_EQ(Buffer, Expected) << URL << " under " << LocalRoot << " for " << Base;
            }
        }
}

} // namespace
