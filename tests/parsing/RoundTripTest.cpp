#include "tests/parsing/fuzz/FastHTMLTarget.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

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
};

TEST(FastHTMLRoundTrip, MalformedInputsComeBackUnchanged) {
    for (const std::string& Input : MalformedInputs)
        EXPECT_EQ(testsupport::CheckParserOnInput(Input), "") << "input: " << Input;
}

std::string ReadFile(const std::filesystem::path& Path) {
    std::ifstream File(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
}

// The seed inputs of the fuzzer, sorted so that the random inputs built from
// them are the same on every machine.
std::vector<std::filesystem::path> SeedFiles() {
    const char* Data = std::getenv("TARNWICK_TEST_DATA");
    const std::filesystem::path Root =
        Data != nullptr ? std::filesystem::path(Data)
                        : std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
    std::vector<std::filesystem::path> Files;
    for (const auto& Entry : std::filesystem::directory_iterator(Root / "fuzz" / "fasthtml"))
        Files.push_back(Entry.path());
    std::sort(Files.begin(), Files.end());
    return Files;
}

// The fuzzer's seed corpus (and any input it ever found wanting, once added
// there) replays here without the fuzzer.
TEST(FastHTMLRoundTrip, SeedCorpusKeepsEveryProperty) {
    const std::vector<std::filesystem::path> Files = SeedFiles();
    ASSERT_FALSE(Files.empty());
    for (const std::filesystem::path& File : Files)
        EXPECT_EQ(testsupport::CheckParserOnInput(ReadFile(File)), "") << File.filename();
}

// Bytes drawn mostly from the characters the tokenizer reacts to, and pieces
// of the constructs it knows, so random inputs reach its corners.
std::string RandomInput(std::mt19937& Random) {
    static const std::vector<std::string> Pieces = {
        "<",         ">",       "/",        "=",
        "\"",        "'",       " ",        "\n",
        "\r",        "\t",      "!",        "-",
        "<!--",      "-->",     "a",        "href",
        "script",    "style",   "url(",     ")",
        "@import",   "/*",      "*/",       "\\",
        "onclick",   "x.gif",   "(",        "<script>",
        "</script>", "<style>", "</style>", std::string(1, '\0'),
        "\xFF",      "&amp;",   "`",        ",",
        "@",         "*"};
    std::uniform_int_distribution<size_t> PieceCount(0, 60);
    std::uniform_int_distribution<size_t> Which(0, Pieces.size() - 1);
    std::string S;
    const size_t Count = PieceCount(Random);
    for (size_t I = 0; I < Count; ++I)
        S += Pieces[Which(Random)];
    return S;
}

// A seed with a few bytes changed, inserted, removed, or the end cut off.
std::string Mutated(std::string S, std::mt19937& Random) {
    std::uniform_int_distribution<int> Kind(0, 3);
    std::uniform_int_distribution<int> Byte(0, 255);
    std::uniform_int_distribution<int> Steps(1, 8);
    for (int Step = Steps(Random); Step > 0; --Step) {
        const size_t Pos =
            S.empty() ? 0 : std::uniform_int_distribution<size_t>(0, S.size() - 1)(Random);
        switch (Kind(Random)) {
        case 0:
            if (!S.empty())
                S[Pos] = static_cast<char>(Byte(Random));
            break;
        case 1:
            S.insert(Pos, 1, "<>\"'=/ ("[static_cast<size_t>(Byte(Random)) % 8]);
            break;
        case 2:
            if (!S.empty())
                S.erase(Pos, 1);
            break;
        default:
            S.resize(Pos);
            break;
        }
    }
    return S;
}

TEST(FastHTMLRoundTrip, DeterministicRandomInputsKeepEveryProperty) {
    std::mt19937 Random(20240611u);
    std::vector<std::string> Seeds;
    for (const std::filesystem::path& File : SeedFiles())
        Seeds.push_back(ReadFile(File));
    ASSERT_FALSE(Seeds.empty());
    std::uniform_int_distribution<size_t> WhichSeed(0, Seeds.size() - 1);
    for (int I = 0; I < 3000; ++I) {
        const std::string Input =
            I % 2 == 0 ? RandomInput(Random) : Mutated(Seeds[WhichSeed(Random)], Random);
        const std::string Problem = testsupport::CheckParserOnInput(Input);
        ASSERT_EQ(Problem, "") << "input #" << I << ": " << Input;
    }
}

} // namespace
