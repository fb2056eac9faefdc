/*
 * Checks the rules by which a cookie fits a host and a path, and the order in which a TCookieList
 * keeps its cookies. The matching tests pass a static function and a table of cases to
 * ExpectMatches, which needs no list object. The last test fills a real list and looks at the
 * positions, because longer paths have to come before shorter ones.
 */
#include "sites/CookieList.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct TMatchCase {
    std::string Pattern;
    std::string Subject;
    bool Matches;
};

void ExpectMatches(bool (*Matches)(std::string_view, std::string_view),
                   const std::vector<TMatchCase>& Cases) {
    for (const TMatchCase& Case : Cases) {
        // Does not stop at a failure, so one run shows all the cases that went wrong, each with
        // its two strings.
        EXPECT_EQ(Matches(Case.Pattern, Case.Subject), Case.Matches)
            << Case.Pattern << " for " << Case.Subject;
    }
}

TEST(CookieList, DomainMatches) {
    // A pattern fits the same host or one below it, whatever the letter case. "ample.com" is the
    // tail of "example.com", but the character before it is "x" and not a dot. Patterns as broad
    // as ".com" or "co.uk" fit nothing here, not even themselves, so a cookie cannot spread over a
    // whole public suffix.
    ExpectMatches(TCookieList::DomainMatches, {
                                                  {"example.com", "example.com", true},
                                                  {"example.com", "www.example.com", true},
                                                  {"www.example.com", "example.com", false},
                                                  {".com", ".com", false},
                                                  {".com", "com", false},
                                                  {"example.co.uk", "example.co.uk", true},
                                                  {"example.co.uk", "www.example.co.uk", true},
                                                  {".co.uk", ".co.uk", false},
                                                  {"co.uk", "example.co.uk", false},
                                                  {".example.com", "www.example.com", true},
                                                  {".example.com", "a.b.example.com", true},
                                                  {"Example.COM", "WWW.example.com", true},
                                                  // The match ends on a label boundary.
                                                  {"ample.com", "example.com", false},
                                                  {"example", "www.example", false},
                                                  // An IP address has no parent domain.
                                                  {"0.0.1", "127.0.0.1", false},
                                                  {"127.0.0.1", "127.0.0.1", true},
                                              });
}

TEST(CookieList, PathMatches) {
    // Both kinds of slash separate folders and count as equal, and letter case matters. A pattern
    // has to end at a folder boundary: "/a/b" covers "/a/b/c" but not "/a/bc", where a "c"
    // follows. A slash at the pattern's end is optional, so "/a/b/" also covers "/a/b".
    ExpectMatches(TCookieList::PathMatches, {
                                                {"/a/b", "/a/b/c", true},
                                                {R"(\a\b\d)", R"(\a\b\c)", false},
                                                {R"(\a\bc)", R"(\a\b\c)", false},
                                                {R"(\a\b\)", R"(\a\b\c)", true},
                                                {R"(\a\bc\)", R"(\a\b\c)", false},
                                                {"/x", "/a/c", false},
                                                {"/", "/anything/at/all", true},
                                                {"\\", "/x/", true},
                                                {"/a/b", "/a/b", true},
                                                {"/a/b/", "/a/b", true},
                                                {"/a/b", "/a/bc", false},
                                                {"/A/", "/a/", false},
                                                {"/a/b", "/a/", false},
                                            });
}

TEST(CookieList, InsertKeepsLongestPathsFirstAndNewestFirstAmongEqualLengths) {
    TCookieList List;
    // Name and Path vary while Domain is fixed, so the resulting order depends on path length and
    // time of insertion alone.
    auto Add = [&List](const std::string& Name, const std::string& Path) {
        auto Cookie = std::make_unique<TCookie>();
        Cookie->Name = Name;
        Cookie->Path = Path;
        Cookie->Domain = "example.com";
        List.Insert(std::move(Cookie));
    };
    Add("root", "/");
    Add("abc1", "/abc");
    Add("ab", "/ab");
    // Has the same length as the path of abc1 but is newer, so it goes in front of it: abc1, ab,
    // root becomes abc2, abc1, ab, root.
    Add("abc2", "/abc");
    std::vector<std::string> Names;
    for (int I = 0; I < List.Count(); ++I) {
        Names.push_back(List.Items(I)->Name);
    }
    EXPECT_EQ(Names, (std::vector<std::string>{"abc2", "abc1", "ab", "root"}));

    // Same Domain, Path and Name: replaced where it stands.
    auto Again = std::make_unique<TCookie>();
    Again->Name = "abc1";
    Again->Path = "/abc";
    Again->Domain = "example.com";
    Again->Value = "new";
    List.Insert(std::move(Again));
    // The count stays at 4 and the new value is found at index 1. Had the old cookie been removed
    // and the new one inserted, it would have come to index 0 as the newest of its length.
    ASSERT_EQ(List.Count(), 4);
    EXPECT_EQ(List.Items(1)->Value, "new");
}

} // namespace
