/*
 * Checks conversion between Windows-1252 bytes, code points and UTF-8. Byte strings are decoded to
 * UTF-8 and mapped back, malformed UTF-8 is repaired, and code points are encoded one at a time.
 * Input that cannot be represented becomes either the replacement character or -1, depending on
 * the direction.
 */
#include "foundation/Windows1252.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// U+FFFD as its three UTF-8 bytes.
const std::string Replacement = "\xEF\xBF\xBD";

TEST(Windows1252, ValidUTF8ReplacesEachBadByte) {
    // Each bad byte gets a replacement of its own, not one per broken sequence: E2 82 followed by
    // "x" gives two replacements and keeps the "x". The NUL case passes its length because a C
    // string would end at the first byte.
    const std::vector<std::pair<std::string, std::string>> Cases = {
        {"plain ascii", "plain ascii"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {Replacement, Replacement},
        {"caf\xE9!", "caf" + Replacement + "!"},
        // Overlong forms of "/" and of U+0000.
        {"\xC0\xAF", Replacement + Replacement},
        {"\xE0\x80\xAF", Replacement + Replacement + Replacement},
        // A surrogate, and a code point beyond U+10FFFF.
        {"\xED\xA0\x80", Replacement + Replacement + Replacement},
        {"\xF4\x90\x80\x80", Replacement + Replacement + Replacement + Replacement},
        // A sequence cut short, in the middle and at the end.
        {"\xE2\x82x", Replacement + Replacement + "x"},
        {"x\xF0\x9F\x98", "x" + Replacement + Replacement + Replacement},
        {std::string("\0\x7F", 2), std::string("\0\x7F", 2)},
    };
    for (const auto& [Input, Expected] : Cases) {
        EXPECT_EQ(ValidUTF8(Input), Expected) << Input;
    }
}

TEST(Windows1252, EveryDefinedByteRoundTrips) {
    for (int Byte = 0; Byte < 256; ++Byte) {
        const std::string Text = Windows1252ToUTF8(std::string(1, static_cast<char>(Byte)));
        std::size_t Pos = 0;
        const char32_t Code = NextUTF8(Text, Pos);
        // Reaching the end after one read proves that each byte became exactly one character.
        EXPECT_EQ(Pos, Text.size()) << Byte;
        // These five bytes have no character in the code page, so their decoded form must not map
        // back to a byte.
        const bool Undefined =
            Byte == 0x81 || Byte == 0x8D || Byte == 0x8F || Byte == 0x90 || Byte == 0x9D;
        EXPECT_EQ(Windows1252Byte(Code), Undefined ? -1 : Byte) << Byte;
    }
}

TEST(Windows1252, CharactersOfTheCodePage) {
    EXPECT_EQ(Windows1252ToUTF8("\x80 \x93q\x94 caf\xE9 \x9F"),
              "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D caf\xC3\xA9 \xC5\xB8");
    // Code points from U+0080 are not simply equal to bytes: byte 0x80 is the euro sign, so U+0080
    // itself has no byte, while U+00FF does map to 0xFF.
    const std::vector<std::pair<char32_t, int>> Cases = {
        {U'A', 0x41},    {U'\u20AC', 0x80}, {U'\u2122', 0x99}, {U'\u00FF', 0xFF},
        {U'\u0080', -1}, {U'\u0100', -1},   {U'\u65E5', -1},   {U'\U0001F600', -1}};
    for (const auto& [Code, Byte] : Cases) {
        EXPECT_EQ(Windows1252Byte(Code), Byte) << static_cast<std::uint32_t>(Code);
    }
}

TEST(Windows1252, AppendUTF8WritesOnlyScalarValues) {
    std::string Out;
    // One character for each UTF-8 length, from one to four bytes.
    for (const char32_t Code : {U'\u0041', U'\u00E9', U'\u20AC', U'\U0001F600'}) {
        AppendUTF8(Out, Code);
    }
    // A surrogate and the first value past U+10FFFF each add a single replacement, since here the
    // unit is a code point, not a byte.
    AppendUTF8(Out, 0xD800);
    AppendUTF8(Out, 0x110000);
    EXPECT_EQ(Out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" + Replacement + Replacement);
}

} // namespace
