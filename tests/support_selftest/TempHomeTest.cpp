/*
 * Checks the temporary home from inside the shared test main, which has already made one before
 * each test body starts. The first test looks at that outer home, the second nests another and
 * watches it disappear.
 */
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

TEST(TempHome, EveryTestGetsItsOwnFoldersUnderItsHome) {
    const std::string home = testsupport::CurrentHome();
    EXPECT_EQ(Env("HOME") + "/", home);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const std::string value = Env(name);
        // rfind with position 0 matches only at the start, so this means "value begins with home".
        EXPECT_EQ(value.rfind(home, 0), 0u) << name << " = " << value;
        EXPECT_TRUE(std::filesystem::is_directory(value)) << name;
    }
}

TEST(TempHome, RestoresTheEnvironmentAndRemovesItsFolder) {
    const std::string outer = Env("HOME");
    std::string inner;
    {
        testsupport::TempHome nested;
        inner = nested.Path();
        EXPECT_EQ(Env("HOME") + "/", inner);
        EXPECT_TRUE(std::filesystem::is_directory(inner));
    }
    // The outer value is itself a temporary home, not the user's.
    EXPECT_EQ(Env("HOME"), outer);
    EXPECT_FALSE(std::filesystem::exists(inner));
}

} // namespace
