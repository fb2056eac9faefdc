/*
 * Compares whole output strings to check what is left of a feed's HTML and of its link addresses.
 * SanitizeFeedHTML gets a table of markup, from plain text to broken tags, and SafeFeedLink gets
 * addresses that must come back escaped or as an empty string. A refused link inside markup keeps
 * its text and loses only its href.
 */
#include "engine/FeedHTML.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SanitizeCase {
    const char* Name;
    const char* In;
    const char* Out;
};

TEST(FeedHTML, KeepsOnlySimpleFormattingAndWebLinks) {
    // An end tag also closes what was opened inside it: when b holds an i and b ends first, both
    // end tags are written there, and the later end of i finds nothing open and is dropped.
    const SanitizeCase Cases[] = {
        {"plain text", "Fish & chips > 3", "Fish &amp; chips &gt; 3"},
        {"entities stay", "a &amp; b &#60; &#x3c; &lt;", "a &amp; b &#60; &#x3c; &lt;"},
        {"allowed tags lose attributes", "<p class=\"x\" onclick='go()'>Hi<br/>there</p>",
         "<p>Hi<br>there</p>"},
        {"script with its content", "a<script>alert('x')</script>b", "ab"},
        {"script unclosed", "a<SCRIPT>alert(1)", "a"},
        {"style with its content", "<style>p{color:red}</style><b>bold</b>", "<b>bold</b>"},
        {"on* attributes", "<b onmouseover=\"x()\">t</b><img src=x onerror=alert(1)>", "<b>t</b>"},
        {"web link", "<a href=\"https://example.com/?a=1&amp;b=2\" title=t>go</a>",
         "<a href=\"https://example.com/?a=1&amp;b=2\" target=\"quillfen\">go</a>"},
        {"javascript link", "<a href=\" javascript:alert(1)\">x</a>", "<a>x</a>"},
        {"data link", "<a href='data:text/html,<b>x</b>'>x</a>", "<a>x</a>"},
        {"app link", "<a href=app://deletesite?id=1>x</a>", "<a>x</a>"},
        {"iframe", "<iframe src=\"http://evil/\">fallback</iframe>", "fallback"},
        {"comment", "a<!-- <script>x</script> -->b", "ab"},
        {"nested, closed in the wrong order", "<b><i>x</b></i>y", "<b><i>x</i></b>y"},
        {"unclosed tags", "<ul><li>one<li>two", "<ul><li>one<li>two</li></li></ul>"},
        {"stray end tag", "x</p></div>", "x"},
        {"lone angle bracket", "1 < 2 <3", "1 &lt; 2 &lt;3"},
        {"quote in text", "say \"hi\"", "say &quot;hi&quot;"},
        {"tag without end", "a<b title='x", "a<b></b>"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(SanitizeFeedHTML(Case.In), Case.Out) << Case.Name;
    }
}

TEST(FeedHTML, LinksOnlyToTheWeb) {
    // Outer spaces go, and the ampersand and quotes are escaped so that the result fits inside a
    // quoted attribute.
    EXPECT_EQ(SafeFeedLink(" http://a.example/x?y=1&z=\"2\" "),
              "http://a.example/x?y=1&amp;z=&quot;2&quot;");
    // The scheme is matched without regard to case but returned as written.
    EXPECT_EQ(SafeFeedLink("HTTPS://a.example/"), "HTTPS://a.example/");
    // An address without a scheme is refused just like one with a scheme other than http or https.
    for (const char* Bad : {"javascript:alert(1)", "app://addsite", "data:text/html,x",
                            "file:///etc/passwd", "/relative", ""}) {
        EXPECT_EQ(SafeFeedLink(Bad), "") << Bad;
    }
}

} // namespace
