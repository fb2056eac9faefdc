#include "sites/LinkAddress.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* Input;
    const char* Expected;
};

TEST(LinkAddress, EscapeURL) {
    for (const TextCase& C : {
             TextCase{"a b&amp;c", "a%20b&c"},
             TextCase{"&unknown;", "&unknown;"},
             TextCase{"caf\xE9", "caf%E9"},
             // The last ";" pairs with the only "&"; nothing is replaced.
             TextCase{"x&amp;y;z", "x&amp;y;z"},
             TextCase{"a&lt;b&gt;c", "a<b>c"},
             TextCase{"&amp;lt;", "&amp;lt;"},
             TextCase{"&lt;&amp;", "<&"},
             TextCase{"p?a=1&amp;b=2&amp;c=3", "p?a=1&b=2&c=3"},
             TextCase{"&eacute;", "%E9"},
             TextCase{"&;", "&;"},
             // UTF-8 bytes one by one.
             TextCase{"/\xC3\xA9t\xC3\xA9", "/%C3%A9t%C3%A9"},
             // Browsers drop TAB, CR and LF inside an address and blanks
             // and controls at its ends.
             TextCase{"http://h/long\r\n   name.html", "http://h/long%20%20%20name.html"},
             TextCase{"http://h/a\tb\nc", "http://h/abc"},
             TextCase{"  http://h/x  \n", "http://h/x"},
             TextCase{"http://h/\x01x\x7F", "http://h/%01x%7F"},
             TextCase{"", ""},
         }) {
        EXPECT_EQ(EscapeURL(C.Input), C.Expected) << C.Input;
    }
}

// A plain address is taken as it stands, without escaping: that is only
// right where escaping would leave it as it is.
TEST(LinkAddress, APlainAddressIsOneEscapingLeavesAsItIs) {
    for (const char* Plain : {"http://h/a.html", "http://h/p?a=1&b=2", "http://h/a;b",
                              "http://h/a;b&c", "https://h:8080/~x/%41#top", ""}) {
        EXPECT_TRUE(IsPlainAddress(Plain)) << Plain;
        EXPECT_EQ(EscapeURL(Plain), Plain) << Plain;
    }
    for (const char* Changed :
         {"http://h/a b", " http://h/", "http://h/a\tb", "http://h/\x7F", "http://h/caf\xE9",
          "http://h/?a=1&amp;b=2", "http://h/p?a=1&b=2;c", "http://h/x\n"}) {
        EXPECT_FALSE(IsPlainAddress(Changed)) << Changed;
    }
}

// Any blank, control, DEL or byte above 127 makes an address not plain,
// wherever it stands in a long one; the bytes around those limits do not.
TEST(LinkAddress, EveryPlaceOfALongAddressIsLookedAt) {
    const std::string Long = "http://h/" + std::string(40, 'a');
    EXPECT_TRUE(IsPlainAddress(Long));
    for (size_t At = 0; At < Long.size(); ++At) {
        for (const char Bad : {' ', '\x01', '\x7F', '\x80', '\xFF', '\0'}) {
            std::string Changed = Long;
            Changed[At] = Bad;
            EXPECT_FALSE(IsPlainAddress(Changed)) << At << " " << int(Bad);
        }
        for (const char Good : {'!', '~'}) {
            std::string Kept = Long;
            Kept[At] = Good;
            EXPECT_TRUE(IsPlainAddress(Kept)) << At << " " << Good;
        }
    }
}

TEST(LinkAddress, AnAddressSplitOverTwoLinesIsOneAddress) {
    EXPECT_EQ(WithoutAddressBreaks("http://host/pa\n  ge.html"), "http://host/pa  ge.html");
    EXPECT_EQ(WithoutAddressBreaks("http://host/pa\r\nge.html"), "http://host/page.html");
    EXPECT_EQ(WithoutAddressBreaks("\t http://host/ \r\n"), "http://host/");
}

TEST(LinkAddress, GetURLFolderKind) {
    struct Case {
        const char* URL;
        int Kind;
    };
    for (const Case& C : {
             Case{"http://host/page.html?x=1", 0},
             Case{"http://host/dir/?x", 0},
             Case{"http://host/page.html", 0},
             Case{"http://host/.hidden", 0},
             Case{"http://host", 1},
             Case{"http://host/", 1},
             Case{"http://host/a/b/", 1},
             Case{"http://host/a/b", 2},
             Case{"http://host/README", 2},
         }) {
        EXPECT_EQ(GetURLFolderKind(C.URL), C.Kind) << C.URL;
    }
}

TEST(LinkAddress, StripDefaultDocument) {
    for (const TextCase& C : {
             TextCase{"a/Index.HTML", "a/"},
             TextCase{"http://h/d/index.htm", "http://h/d/"},
             TextCase{"a\\index.html", "a\\"},
             TextCase{"a/index.php", "a/index.php"},
             TextCase{"a/myindex.html", "a/myindex.html"},
             TextCase{"http://h/", "http://h/"},
         }) {
        EXPECT_EQ(StripDefaultDocument(C.Input), C.Expected) << C.Input;
    }
}

} // namespace
