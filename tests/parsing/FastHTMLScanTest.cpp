#include "parsing/FastHTMLScan.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>

namespace {

using namespace fasthtml;

// Texts long enough for the 16-byte steps and their tails: random bytes of
// every value, with stops rare or frequent, and runs of plain letters.
std::vector<std::string> Texts() {
    std::mt19937 Random(77u);
    std::vector<std::string> Result;
    for (int Density : {2, 20, 200}) {
        std::string S;
        for (int I = 0; I < 300; ++I) {
            const auto Byte = static_cast<char>(Random() % 256);
            S += Random() % static_cast<unsigned>(Density) == 0 ? Byte : 'a';
        }
        Result.push_back(S);
    }
    // The bytes around the limits of the blank range and of signed bytes.
    Result.push_back(std::string(40, '!') + " " + std::string(40, '\x80') + std::string(1, '\0') +
                     std::string(20, '\xff') + "\x1f" + std::string(17, '~'));
    return Result;
}

// The listed form a set keeps for the 16-byte scan must be the set itself.
TEST(FastHTMLScan, ListedSetsHoldExactlyTheirCharacters) {
    const TCharSet Sets[] = {
        TCharSet("\"'<"),
        TCharSet(" \"'(/<>@"),
        TCharSet("=>").AddRange(0, 32),
        TCharSet("\r\n").AddRange(0, 32).Add(TCharSet("ab")),
        TCharSet("x").AddRange(0, 40),
        TCharSet().AddRange(0, 31),
        TCharSet("abcdefgh"),
        TCharSet("abcdefghi"),
        TCharSet("'").Add(TCharSet("\"'()").AddRange(0, 32)),
    };
    for (const TCharSet& Set : Sets) {
        if (!Set.Listed())
            continue;
        for (int C = 0; C < 256; ++C) {
            bool Listed = Set.Spaces() && C <= 32;
            for (int I = 0; I < Set.ListedCount(); ++I)
                Listed = Listed || Set.ListedChar(I) == C;
            EXPECT_EQ(Listed, Set.Has(static_cast<char>(C))) << "byte " << C;
        }
    }
    EXPECT_FALSE(TCharSet().AddRange(0, 31).Listed());
    EXPECT_FALSE(TCharSet("abcdefghi").Listed());
    EXPECT_TRUE(TCharSet("abcdefgh").Listed());
}

// The 16-byte scans stop where the byte-by-byte ones do, from every start,
// also on texts cut short of a whole step.
TEST(FastHTMLScan, WideScansStopWhereTheTableLoopStops) {
    for (const std::string& Whole : Texts()) {
        for (size_t Cut : {Whole.size(), size_t{37}, size_t{16}, size_t{5}}) {
            const std::string_view Text = std::string_view(Whole).substr(0, Cut);
            for (int64_t P = 0; P <= TextEnd(Text) + 1; ++P) {
                EXPECT_EQ(ReadTagName(Text, P), FindCharInSet(Text, P, TagNameEnds)) << P;
                EXPECT_EQ(ReadParamName(Text, P), FindCharInSet(Text, P, ParamNameEnds)) << P;
                EXPECT_EQ(ReadUnquotedValue(Text, P), FindCharInSet(Text, P, UnquotedValueEnds))
                    << P;
                for (char C : {'\0', ' ', '"', '\x80', '\xff'})
                    EXPECT_EQ(FindChar(Text, P, C), FindCharInSet(Text, P, TCharSet({&C, 1})))
                        << P << " " << static_cast<int>(C);
            }
        }
    }
}

} // namespace
