#include "tests/sites/SetCookieFuzz.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string RunInput(const std::string& Input) {
    return testsupport::RunSetCookieInput(reinterpret_cast<const uint8_t*>(Input.data()),
                                          Input.size());
}

// The seed corpus of the fuzzer; crash inputs found later belong there too.
std::vector<std::string> Seeds() {
    const char* Data = std::getenv("TARNWICK_TEST_DATA");
    std::vector<std::string> Result;
    if (Data == nullptr) {
        return Result;
    }
    std::vector<fs::path> Files;
    for (const auto& Entry : fs::directory_iterator(fs::path(Data) / "fuzz" / "set-cookie")) {
        Files.push_back(Entry.path());
    }
    std::sort(Files.begin(), Files.end());
    for (const fs::path& File : Files) {
        std::ifstream In(File, std::ios::binary);
        std::ostringstream Text;
        Text << In.rdbuf();
        Result.push_back(Text.str());
    }
    return Result;
}

// One random change of the kinds that break a header: a flipped bit, a byte
// or a meaningful token put in, a stretch removed or repeated, another seed
// spliced in, or the end cut off.
void Mutate(std::string& S, const std::vector<std::string>& Seeds, std::mt19937& Random) {
    static const std::array<std::string, 16> Tokens = {";",
                                                       "=",
                                                       " ",
                                                       "; ",
                                                       "Domain=",
                                                       "Path=/",
                                                       "Max-Age=",
                                                       "Expires=",
                                                       "Secure",
                                                       ".",
                                                       "\\",
                                                       "set-cookie:",
                                                       "\r\n",
                                                       std::string(1, '\0'),
                                                       "Thu, 01 Jan 1970 00:00:00 GMT",
                                                       "-9223372036854775808"};
    auto Pick = [&Random](std::size_t Limit) {
        return std::uniform_int_distribution<std::size_t>(0, Limit)(Random);
    };
    const std::size_t At = Pick(S.size());
    switch (Pick(6)) {
    case 0:
        if (!S.empty()) {
            S[std::min(At, S.size() - 1)] ^= static_cast<char>(1u << Pick(7));
        }
        break;
    case 1:
        S.insert(At, 1, static_cast<char>(Pick(255)));
        break;
    case 2:
        S.insert(At, Tokens[Pick(Tokens.size() - 1)]);
        break;
    case 3:
        S.erase(At, Pick(16));
        break;
    case 4:
        S.insert(At, S.substr(Pick(S.size()), Pick(32)));
        break;
    case 5: {
        const std::string& Other = Seeds[Pick(Seeds.size() - 1)];
        S.insert(At, Other.substr(Pick(Other.size())));
        break;
    }
    default:
        S.resize(At);
        break;
    }
    if (S.size() > 4096) {
        S.resize(4096);
    }
}

TEST(SetCookieFuzz, SeedsReplay) {
    const std::vector<std::string> Corpus = Seeds();
    ASSERT_FALSE(Corpus.empty()) << "no seed inputs found";
    for (const std::string& Seed : Corpus) {
        EXPECT_EQ(RunInput(Seed), "") << Seed;
    }
}

TEST(SetCookieFuzz, MutatedHeadersKeepTheRules) {
    const std::vector<std::string> Corpus = Seeds();
    ASSERT_FALSE(Corpus.empty()) << "no seed inputs found";
    std::mt19937 Random(20240601);
    for (int I = 0; I < 4000; ++I) {
        std::string Input = Corpus[I % Corpus.size()];
        const int Changes = 1 + static_cast<int>(Random() % 8);
        for (int C = 0; C < Changes; ++C) {
            Mutate(Input, Corpus, Random);
        }
        const std::string Broken = RunInput(Input);
        ASSERT_EQ(Broken, "") << "input " << I << ": " << testing::PrintToString(Input);
    }
}

TEST(SetCookieFuzz, LongHeadersEnd) {
    std::string Many;
    for (int I = 0; I < 1000; ++I) {
        Many += "c" + std::to_string(I) + "=" + std::to_string(I) + "; Path=/" +
                std::string(static_cast<std::size_t>(I % 7), 'p') + ";";
    }
    EXPECT_EQ(RunInput(Many), "");
    EXPECT_EQ(RunInput(std::string(200000, ';')), "");
    EXPECT_EQ(RunInput(std::string(100000, '=')), "");
    EXPECT_EQ(RunInput("a=" + std::string(100000, 'x') + "; Domain=" + std::string(50000, '.')),
              "");
}

} // namespace
