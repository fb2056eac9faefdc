#include "tests/fuzz/RSSReaderTarget.h"
#include "tests/support/FuzzInputs.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using namespace std::string_view_literals;

// Pieces of a feed the mutations splice in: its elements, markup that
// breaks it, references, dates and numbers at their edges, and bytes of
// other encodings.
const std::vector<std::string_view> Tokens = {
    "<item>",
    "</item>",
    "<item/>",
    "<title>",
    "</title>",
    "<pubDate>Mon, 01 Jan 2024 09:30:00 GMT</pubDate>",
    "<pubdate>Wed, 03 Jan 2024 09:30:00 GMT</pubdate>",
    "<versiongteq>330</versiongteq>",
    "<versionlt>2147483648</versionlt>",
    "<append products=\"a, b\">",
    "</append>",
    "<products> x , y </products>",
    "<guid ispermalink=\"yes\">",
    "<image><width>-1</width></image>",
    "<skiphours><hour>24</hour></skiphours>",
    "<skipdays><day>Sunday</day></skipdays>",
    "<cloud port=\"65536\" domain=\"&quot;\"/>",
    "<![CDATA[<b>]]>",
    "&amp;",
    "&#8364;",
    "&#13;",
    "&#xD800;",
    "\r\n",
    "\t",
    "\0"sv,
    "\xE2\x82\xAC",
    "\xFF",
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
    "</channel></rss>",
};

TEST(RSSReaderFuzz, SeedInputsKeepTheRules) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("rss-reader");
    ASSERT_FALSE(Seeds.empty());
    for (const std::string& Seed : Seeds) {
        EXPECT_EQ(testsupport::FuzzRSSReader(Seed), "") << testsupport::EscapedInput(Seed);
    }
}

TEST(RSSReaderFuzz, MutatedInputsKeepTheRules) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("rss-reader");
    ASSERT_FALSE(Seeds.empty());
    std::mt19937 Random(20240105);
    std::string Input;
    for (int Round = 0; Round < 3000; ++Round) {
        // Half the rounds build on the previous input, so feeds grow long
        // and odd.
        Input = testsupport::MutateInput(
            Round % 2 == 0 ? Seeds[static_cast<std::size_t>(Round) % Seeds.size()] : Input, Tokens,
            400, 16, Random);
        ASSERT_EQ(testsupport::FuzzRSSReader(Input), "") << testsupport::EscapedInput(Input);
    }
}

} // namespace
