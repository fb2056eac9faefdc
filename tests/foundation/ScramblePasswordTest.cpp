/*
 * Stored passwords are taken through a round trip: ScramblePassword writes a protected form, and
 * UnscramblePassword reads both that form and an older one made of decimal numbers with '#'
 * between them. The two forms fail differently: malformed older text raises EPasswordError, while
 * a protected value that cannot be turned back reads as empty and is logged. Reading a protected
 * value depends on the current home, which one test replaces for the length of a block.
 */
#include "foundation/ScramblePassword.h"

#include "foundation/Logging.h"
#include "platform/ProtectedData.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "tests/foundation/OlderPasswordForm.h"
#include "tests/support/ByteValues.h"
#include "tests/support/TempHome.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using testsupport::OlderPasswordForm;

TEST(ScramblePassword, MixingIsItsOwnInverse) {
    const std::string bytes = testsupport::AllByteValues();
    EXPECT_NE(MixPasswordBytes(bytes), bytes);
    EXPECT_EQ(MixPasswordBytes(MixPasswordBytes(bytes)), bytes);
}

TEST(ScramblePassword, WritesOnlyTheProtectedForm) {
    EXPECT_EQ(ScramblePassword(""), "");
    EXPECT_EQ(UnscramblePassword(""), "");
    for (const std::string& password : {std::string("secret"), testsupport::AllByteValues()}) {
        const std::string stored = ScramblePassword(password);
        EXPECT_TRUE(platform::IsProtectedForm(stored));
        EXPECT_NE(stored, OlderPasswordForm(password));
        EXPECT_EQ(UnscramblePassword(stored), password);
    }
}

TEST(ScramblePassword, ReadsTheOlderDecimalForm) {
    // The explicit length keeps the zero byte, which would otherwise end the literal after "p".
    const std::string password = std::string("p\0ss\xFF", 5);
    const std::string stored = OlderPasswordForm(password);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '#'), 5);
    EXPECT_EQ(UnscramblePassword(stored), password);
    // Read in the older form, written back protected.
    EXPECT_TRUE(platform::IsProtectedForm(ScramblePassword(UnscramblePassword(stored))));

    // Without the cast, a mixed byte above 127 could print as a negative number, which the older
    // form does not accept.
    const std::string mixedA = std::to_string(static_cast<unsigned char>(MixPasswordBytes("a")[0]));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"#", ""},
        {"###", ""},
        {"#" + mixedA + "##", "a"},
        {mixedA + "#" + mixedA, "aa"}, // a last number without "#" still counts
        {std::to_string(256 + static_cast<unsigned char>(MixPasswordBytes("a")[0])) + "#", "a"},
    };
    // Empty numbers add no character, and a number above 255 counts by its low eight bits, so 256
    // + n reads like n.
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(UnscramblePassword(text), expected) << text;
    }
}

TEST(ScramblePassword, AnOlderFormWithOtherCharactersRaises) {
    for (const std::string text : {"12#x4#", "12#-4#", "1 2#", "99999999999#", "abc"}) {
        EXPECT_THROW(UnscramblePassword(text), EPasswordError) << text;
    }
    try {
        UnscramblePassword("12#x4#");
    } catch (const EPasswordError& error) {
        EXPECT_EQ(error.Message(), "'x4' is not a valid integer value");
    }
}

TEST(ScramblePassword, AProtectedValueThatCannotBeTurnedBackReadsAsEmptyWithOneLogLine) {
    const std::string logFile = testsupport::MakeTempFolder("log") + "Log.log";
    GetLog().SetFileName(logFile);
    const std::string stored = ScramblePassword("site login");
    {
        // The other home lasts only to the end of this block; the same stored value is readable
        // again below.
        testsupport::TempHome otherUser;
        EXPECT_EQ(UnscramblePassword(stored), "");
    }
    EXPECT_EQ(UnscramblePassword(stored + "tampered"), "");
    EXPECT_EQ(UnscramblePassword(stored), "site login");
    GetLog().SetFileName("");
    // The user is told once, however many values cannot be read.
    EXPECT_EQ(platform::ReadFileBytes(logFile), std::string(UnreadableSecretMessage) + "\r\n");
}

TEST(ScramblePassword, APasswordIsNeverStoredInTheClearWhenProtectionFails) {
    // An empty file at this path makes protection fail, and the call must then throw instead of
    // returning any text.
    platform::ReplaceFileSafely(testsupport::CurrentHome() + ".config/Brackwater", "");
    EXPECT_THROW(ScramblePassword("secret"), EPasswordError);
}

} // namespace
