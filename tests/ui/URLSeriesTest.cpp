/*
 * Runs GenerateURLList on text fields and compares the whole returned list, in which numbered
 * addresses share one vector with warnings and errors. Warnings come ahead of the addresses, while
 * in the error cases the message is the sole entry. A table covers templates, padding, number
 * parsing and limits; two further tests check long series by their size and both ends.
 */
#include "ui/sites/URLSeries.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const std::string NoDollar = "WARNING: You need to put a $ symbol in the URL template \n"
                             "where you want the generated numbers to be inserted.";
// Expected once per $ beyond the first: "a$b$c$d" has two more, so two of these precede "a1b$c$d".
const std::string OneDollar = "WARNING: Only one $ can be replaced with numbers.\n"
                              "If you want a $ in the results, use $$ instead.";

TURLSeriesFields Fields(std::string Template, std::string Start, std::string Finish,
                        std::string Step, std::string Padding = "0", std::string Length = "3") {
    return {std::move(Template), std::move(Start),   std::move(Finish),
            std::move(Step),     std::move(Padding), std::move(Length)};
}

TEST(URLSeries, TheGeneratorsCases) {
    struct Case {
        std::string Name;
        TURLSeriesFields Input;
        Lines Expected;
    };
    // Length counts characters, sign included: -2 at length 3 takes one pad character before the
    // sign, "0-2". The pad text repeats and is cut to fit, so "ab" before 7 gives "abab7" at
    // length 5 and "aba7" at length 4. At the integer ends, -2147483648 + 2147483647 = -1, then
    // 2147483646; one more step would pass both the finish and the 32-bit range.
    const std::vector<Case> Cases = {
        {"initial fields",
         Fields("http://www.example.com/file$.html", "1", "101", "20"),
         {"http://www.example.com/file001.html", "http://www.example.com/file021.html",
          "http://www.example.com/file041.html", "http://www.example.com/file061.html",
          "http://www.example.com/file081.html", "http://www.example.com/file101.html"}},
        {"start above finish", Fields("p$", "10", "1", "3", "0", "0"), {"p1", "p4", "p7", "p10"}},
        {"two-character pad, length 5", Fields("$", "7", "7", "1", "ab", "5"), {"abab7"}},
        {"two-character pad, length 4", Fields("$", "7", "7", "1", "ab", "4"), {"aba7"}},
        {"pad cut inside a character",
         Fields("$", "7", "7", "1", "\xC3\xA9x", "4"),
         {"\xC3\xA9x\xC3\xA9"
          "7"}},
        {"digits longer than length", Fields("$", "1234", "1234", "1", "0", "2"), {"1234"}},
        {"empty padding pads with 0", Fields("$", "5", "5", "1", "", "3"), {"005"}},
        {"$$ is one $", Fields("a$$b$c$$", "1", "2", "1", "0", "0"), {"a$b1c$", "a$b2c$"}},
        {"$$ ending the template", Fields("$x$$", "1", "1", "1", "0", "0"), {"1x$"}},
        {"a second $",
         Fields("a$b$c$d", "1", "1", "1", "0", "0"),
         {OneDollar, OneDollar, "a1b$c$d"}},
        {"no $",
         Fields("http://e/", "1", "2", "1", "0", "0"),
         {NoDollar, "1http://e/", "2http://e/"}},
        {"step 0", Fields("$", "1", "10", "0"), {"ERROR: Step must be specified."}},
        {"step not a number", Fields("$", "1", "10", "x"), {"ERROR: Step must be specified."}},
        {"fields not numbers count as 0", Fields("$", "a", "", "1", "0", "b"), {"0"}},
        {"negative step counts down",
         Fields("$", "1", "101", "-20", "0", "0"),
         {"101", "81", "61", "41", "21", "1"}},
        {"negative numbers", Fields("$", "-2", "0", "1", "0", "3"), {"0-2", "0-1", "000"}},
        {"the ends of the integers",
         Fields("$", "2147483647", "-2147483648", "2147483647", "0", "0"),
         {"-2147483648", "-1", "2147483646"}},
        {"millions of lines",
         Fields("$", "1", "5000000", "1"),
         {"ERROR: The series has 5000000 numbers; at most 100000 can be generated."}},
        {"padding that overflows",
         Fields("$", "1", "1", "1", "0", "2147483647"),
         {"ERROR: Length must not be more than 255."}},
        {"a list too large",
         Fields(std::string(1000, 'x') + "$", "1", "100000", "1"),
         {"ERROR: The list would be too long; generate fewer or shorter addresses."}},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(GenerateURLList(C.Input), C.Expected) << C.Name;
    }
}

TEST(URLSeries, AHugeRangeWithAHugeStepIsGenerated) {
    // The range spans 4294967295, more than a signed 32-bit integer holds. It fits 4294 whole
    // steps, which with the start makes 4295 numbers, the last being -2147483648 + 4294000000 =
    // 2146516352.
    const Lines Result =
        GenerateURLList(Fields("$", "-2147483648", "2147483647", "1000000", "0", "0"));
    ASSERT_EQ(Result.size(), 4295u);
    EXPECT_EQ(Result.front(), "-2147483648");
    EXPECT_EQ(Result.back(), "2146516352");
}

TEST(URLSeries, TheLargestSeriesAllowedIsGenerated) {
    // Exactly the 100000 numbers that the error text names as the limit. At length 6 the first
    // needs five zeros and the last none.
    const Lines Result = GenerateURLList(Fields("$", "1", "100000", "1", "0", "6"));
    ASSERT_EQ(Result.size(), 100000u);
    EXPECT_EQ(Result.front(), "000001");
    EXPECT_EQ(Result.back(), "100000");
}

} // namespace
