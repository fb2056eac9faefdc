/*
 * Checks which addresses are passed to the desktop's opener and in what form. The fixture replaces
 * the process launcher with a recorder, so no browser starts, and the tests compare the recorded
 * arguments with the expected address. Some tests instead look at the result returned to the
 * caller.
 */
#include "foundation/WebPageLauncher.h"
#include "foundation/GlobalLocations.h"
#include "platform/OpenUrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what would be handed to the desktop's opener.
class WebPageLauncher : public ::testing::Test {
protected:
    void SetUp() override {
        // The runner is global state that outlives a single test, and the lambda keeps a pointer
        // to this fixture. TearDown must therefore remove it before the fixture is destroyed.
        platform::SetOpenUrlRunner(
            [this](const std::string& program, const std::vector<std::string>& arguments) {
                EXPECT_EQ(program, "xdg-open");
                // Arguments are appended, so a second launch or an extra argument would show up as
                // a longer list.
                Opened.insert(Opened.end(), arguments.begin(), arguments.end());
                return true;
            });
    }
    void TearDown() override { platform::SetOpenUrlRunner(nullptr); }

    std::vector<std::string> Opened;
};

TEST_F(WebPageLauncher, VersionQueryCarriesTheProgramVersion) {
    EXPECT_EQ(ProgramVersion, "3.30");
    EXPECT_EQ(GetVersionQuery(), "?v=3.30");
}

TEST_F(WebPageLauncher, AddressesReachTheOpenerWithTheVersionQueryWhenAsked) {
    // The version joins with "?" or, where a query exists, with "&", and goes in before any
    // fragment. In "b?x=1#t?u" the "?" after "#" belongs to the fragment and is left alone.
    const std::vector<std::tuple<std::string, bool, std::string>> cases = {
        {"http://example.com/page?a=1&b", false, "http://example.com/page?a=1&b"},
        {"https://example.com/", true, "https://example.com/?v=3.30"},
        {"HTTP://example.com/buy", true, "HTTP://example.com/buy?v=3.30"},
        {"http://example.com/buy?id=5", true, "http://example.com/buy?id=5&v=3.30"},
        {"http://example.com/buy#top", true, "http://example.com/buy?v=3.30#top"},
        {"http://example.com/b?x=1#t?u", true, "http://example.com/b?x=1&v=3.30#t?u"},
        {"mailto:help@example.com", false, "mailto:help@example.com"},
    };
    for (const auto& [url, addQuery, expected] : cases) {
        Opened.clear();
        OpenWebPage(url, addQuery);
        EXPECT_EQ(Opened, std::vector<std::string>{expected}) << url;
    }
}

TEST_F(WebPageLauncher, TellsWhetherTheAddressWasHandedOn) {
    EXPECT_TRUE(MayOpenWebPage("Mailto:me@example.org"));
    EXPECT_FALSE(MayOpenWebPage("file:///etc/passwd"));
    EXPECT_TRUE(OpenWebPage("https://example.com/", false));
    EXPECT_FALSE(OpenWebPage("file:///etc/passwd", false));
    // Replaces the recorder to show that a failed launch is reported even for an acceptable
    // address.
    platform::SetOpenUrlRunner([](const std::string&, const std::vector<std::string>&) {
        return false; // no opener on this desktop
    });
    EXPECT_FALSE(OpenWebPage("https://example.com/", false));
}

TEST_F(WebPageLauncher, OnlyWebAndMailAddressesAreOpened) {
    for (const std::string url :
         {"file:///usr/bin/xterm", "/usr/bin/xterm", "xterm", "javascript:alert(1)",
          "ftp://example.com/", "smb://host/share", "-e", "", "http://", " http://example.com/",
          "app://viewsite?id=1"}) {
        OpenWebPage(url, false);
        OpenWebPage(url, true);
    }
    EXPECT_TRUE(Opened.empty());
}

} // namespace
