#include "tests/fuzz/FastHTMLTarget.h"
#include "tests/support/FuzzInputs.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// Malformed and awkward documents; each must come back byte for byte and keep
// its records inside the text, as a page, a script file and a style sheet.
const std::vector<std::string> MalformedInputs = {
    "",
    "<",
    "<<<<",
    ">>>",
    "a < b > c",
    "<a href=\"unclosed",
    "<a href='unclosed>text</a>",
    "<a href=x",
    "<a href=",
    "<a href= ",
    "<a =x>",
    "<a\"b\"='c'>",
    "<a x=\"1\"glued y=2>",
    "<a x='1'\"\">",
    "<//a>",
    "</>",
    "<>",
    "<!",
    "<!-",
    "<!-- never closed",
    "<!-- a > b -->",
    "<!DOCTYPE html>",
    "<! x>",
    "<script>var a = \"unclosed",
    "<script>if (a < b && c > d) {}</script>",
    "<script>\"a\\\"b\" 'c\\'d'</script>",
    "<script>\"ends with backslash\\\"</script>",
    "<script></scr",
    "<script src=x></SCRIPT >tail",
    "<script>< /script></script>",
    "<style>url(",
    "<style>url(\"unclosed</style>",
    "<style>/* unclosed comment",
    "<style>@import",
    "<style>@import \"a.css\r\nb\";</style>",
    "<style>@import url( \"a.css\" );</style>",
    "<style>a{background:url()}</style>",
    "<p style=\"background:url('x.gif\">",
    "<p style=url(a)>",
    "<p style='@import \"x\"'>",
    "<a onclick=\"go('x\">",
    "<a onclick='go(\"x\")' onmouseover=\"a('b') + c('d')\">",
    "<a on=x onx=y>",
    "text\0with<b\0>nul\0bytes"s,
    "<a\0href=\"\0\">"s,
    "<a href=\"x\"",
    "<a href=\"x\" /",
    "<br/><br /><br/ >",
    "<a x= y = z>",
    "<A HREF=X>",
    "\xEF\xBB\xBF<p>utf-8 \xC3\xA9</p>",
    "<p>&amp; &lt; &#169; &nbsp;</p>",
    "url(a) @import 'b'; \"c\" 'd'",
    "'unclosed string",
    "\"\\",
    "/*",
    "@import (",
    "@import url(",
    // An empty quoted address in a style attribute left open at the end of
    // the text must not hide the addresses after it.
    "<< style='url(\"\">url(/",
    "<\" style='@import\"\" @import\"\"",
    "<\" style='url(\"\" url(\"",
};

TEST(FastHTMLRoundTrip, MalformedInputsComeBackUnchanged) {
    for (const std::string& Input : MalformedInputs)
        EXPECT_EQ(testsupport::FuzzFastHTML(Input), "") << "input: " << Input;
}

// The fuzzer's seed corpus (and any input it ever found wanting, once added
// there) replays here without the fuzzer.
TEST(FastHTMLRoundTrip, SeedCorpusKeepsEveryProperty) {
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("fasthtml");
    ASSERT_FALSE(Seeds.empty());
    for (std::size_t I = 0; I < Seeds.size(); ++I)
        EXPECT_EQ(testsupport::FuzzFastHTML(Seeds[I]), "")
            << "seed #" << I << ": " << testsupport::EscapedInput(Seeds[I]);
}

// Pieces of the constructs the tokenizer knows and the characters it reacts
// to: random inputs are made of them and mutations put them in, so both
// reach its corners.
const std::vector<std::string_view> Pieces = {
    "<",       ">",     "/",    "=",        "\"",        "'",       " ",        "\n",
    "\r",      "\t",    "!",    "-",        "<!--",      "-->",     "a",        "href",
    "script",  "style", "url(", ")",        "@import",   "/*",      "*/",       "\\",
    "onclick", "x.gif", "(",    "<script>", "</script>", "<style>", "</style>", "\0"sv,
    "\xFF",    "&amp;", "`",    ",",        "@",         "*"};

// Up to 60 pieces in random order.
std::string RandomInput(std::mt19937& Random) {
    std::uniform_int_distribution<size_t> PieceCount(0, 60);
    std::uniform_int_distribution<size_t> Which(0, Pieces.size() - 1);
    std::string S;
    const size_t Count = PieceCount(Random);
    for (size_t I = 0; I < Count; ++I)
        S += Pieces[Which(Random)];
    return S;
}

TEST(FastHTMLRoundTrip, DeterministicRandomInputsKeepEveryProperty) {
    std::mt19937 Random(20240611u);
    const std::vector<std::string> Seeds = testsupport::FuzzSeeds("fasthtml");
    ASSERT_FALSE(Seeds.empty());
    std::uniform_int_distribution<size_t> WhichSeed(0, Seeds.size() - 1);
    for (int I = 0; I < 3000; ++I) {
        // A seed with some bytes changed, pieces put in, stretches removed
        // or repeated, or the end cut off.
        const std::string Input =
            I % 2 == 0 ? RandomInput(Random)
                       : testsupport::MutateInput(Seeds[WhichSeed(Random)], Pieces, 64, 8, Random);
        const std::string Problem = testsupport::FuzzFastHTML(Input);
        ASSERT_EQ(Problem, "") << "input #" << I << ": " << testsupport::EscapedInput(Input);
    }
}

} // namespace
