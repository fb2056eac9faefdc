/*
 * Exercises a registry kept in a text file under the user's home. A test opens a key, writes typed
 * values, and lets CloseKey or the destructor finish before another instance reads them back. Key
 * and value names ignore case, and texts and numbers are kept apart. Several instances, and even
 * two processes, may save to the same store, so a save must keep what others wrote. Every test
 * needs a home with no store left from an earlier one.
 */
#include "platform/Registry.h"

#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "tests/support/TempHome.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The leading backslash makes the path start at the root, whatever key is open; without it a path
// continues from the open key.
const char* const kOptionsKey = "\\Software\\Brackwater\\Siteloom\\";

TEST(Registry, AwkwardValuesAndNamesReadBackInASecondInstance) {
    // Chosen to upset a line-based text file: quotes, backslashes, line ends, control characters
    // and a zero byte, which needs the explicit length 8. "dword:5" looks like a stored number and
    // must still come back as text.
    const std::vector<std::string> texts = {
        "",
        "plain",
        "\"quoted\"",
        "back\\slash\\",
        "two\nlines\r\n",
        "tab\there",
        std::string("nul\0byte", 8),
        "\x01\x1F\x7F",
        "dword:5",
        "caf\xC3\xA9",
        "]/[",
    };
    {
        platform::Registry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        for (size_t i = 0; i < texts.size(); ++i) {
            reg.WriteString("Text" + std::to_string(i), texts[i]);
        }
        // The name itself holds quotes, an equals sign and a line end, so names need the same
        // escaping as values.
        reg.WriteString("odd \"name\"=\n", "v");
        reg.WriteInteger("Min", std::numeric_limits<int32_t>::min());
        reg.WriteInteger("Max", std::numeric_limits<int32_t>::max());
        reg.WriteBool("Recycle", true);
        reg.WriteBool("Notify", false);
        reg.CloseKey();
    }
    platform::Registry reg;
    // Opened in other case and without the outer backslashes. CurrentPath below still gives the
    // spelling used when the key was made.
    ASSERT_TRUE(reg.OpenKeyReadOnly("software\\BRACKWATER\\siteloom"));
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(reg.ReadString("text" + std::to_string(i)), texts[i]) << "value " << i;
    }
    EXPECT_EQ(reg.ReadString("ODD \"NAME\"=\n"), "v");
    EXPECT_EQ(reg.ReadInteger("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(reg.ReadInteger("max"), std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(reg.ReadBool("Recycle"));
    EXPECT_FALSE(reg.ReadBool("Notify"));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Brackwater\\Siteloom");
}

TEST(Registry, KeyNamesWithSeparatorsAndEscapesKeepTheirPath) {
    {
        platform::Registry reg;
        // Only the backslash separates keys here, so "a/b" is one name. The store file joins names
        // with a slash, as the heading in the damage test shows, and has to mark this one;
        // otherwise a key "a" would appear.
        ASSERT_TRUE(reg.OpenKey("\\Software\\a/b\\c]\\nothing", true));
        reg.WriteInteger("v", 1);
    }
    platform::Registry reg;
    EXPECT_TRUE(reg.KeyExists("\\Software\\a/b"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\a"));
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\a/b\\c]\\nothing"));
    EXPECT_EQ(reg.ReadInteger("v"), 1);
}

TEST(Registry, ReadsAreStrictAboutKindsAndPresence) {
    platform::Registry reg;
    ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
    // Text that happens to be a number: reading it as an integer must fail, not convert.
    reg.WriteString("ProxyPort", "80");
    reg.WriteInteger("Retries", 3);
    // A missing text reads as empty, whereas a missing number throws.
    EXPECT_EQ(reg.ReadString("Missing"), "");
    EXPECT_FALSE(reg.ValueExists("Missing"));
    EXPECT_TRUE(reg.ValueExists("retries"));
    // Caught by hand because the message is checked too; ADD_FAILURE reports the case where
    // nothing is thrown.
    try {
        reg.ReadInteger("Missing");
        ADD_FAILURE() << "no exception";
    } catch (const platform::RegistryError& error) {
        EXPECT_STREQ(error.what(), "Failed to get data for 'Missing'");
    }
    try {
        reg.ReadInteger("ProxyPort");
        ADD_FAILURE() << "no exception";
    } catch (const platform::RegistryError& error) {
        EXPECT_STREQ(error.what(), "Invalid data type for 'ProxyPort'");
    }
    EXPECT_THROW(reg.ReadString("Retries"), platform::RegistryError);
    EXPECT_THROW(reg.ReadBool("ProxyPort"), platform::RegistryError);
}

TEST(Registry, OpeningWithoutCreateFindsNothingAndWritesNothing) {
    platform::Registry reg;
    EXPECT_FALSE(reg.KeyExists(kOptionsKey));
    EXPECT_FALSE(reg.OpenKey(kOptionsKey, false));
    EXPECT_FALSE(reg.OpenKeyReadOnly(kOptionsKey));
    // Both attempts to open failed, so no key is open and the write has nowhere to go.
    EXPECT_THROW(reg.WriteInteger("Retries", 1), platform::RegistryError);
    // Neither the lookups nor the refused write may leave a store file behind.
    EXPECT_FALSE(platform::ReadFileBytes(
                     platform::Registry::StoreFileName(platform::RegistryRoot::CurrentUser))
                     .has_value());
}

TEST(Registry, ReadOnlyKeysRefuseWrites) {
    { platform::Registry(platform::RegistryRoot::CurrentUser).OpenKey(kOptionsKey, true); }
    platform::Registry reg;
    // The key was made beforehand, so the exception below comes from the read-only mode and not
    // from a missing key.
    ASSERT_TRUE(reg.OpenKeyReadOnly(kOptionsKey));
    EXPECT_THROW(reg.WriteString("ProxyName", "x"), platform::RegistryError);
}

TEST(Registry, RelativeKeysRootsAndOtherWritersKeys) {
    platform::Registry first;
    ASSERT_TRUE(first.OpenKey("\\Software", true));
    ASSERT_TRUE(first.OpenKey("Brackwater\\Siteloom", true)); // below the open key
    EXPECT_EQ(first.CurrentPath(), "Software\\Brackwater\\Siteloom");
    // This instance stays open while another one saves a different key. Closing it afterwards must
    // not put back a picture of the store without that key.
    first.WriteInteger("Retries", 5);
    {
        platform::Registry other;
        ASSERT_TRUE(other.OpenKey("\\Software\\Other", true));
        other.WriteString("Version", "1.2");
    }
    first.CloseKey();
    platform::Registry reader;
    ASSERT_TRUE(reader.OpenKeyReadOnly("\\Software\\Other"));
    EXPECT_EQ(reader.ReadString("Version"), "1.2");
    ASSERT_TRUE(reader.OpenKeyReadOnly("\\Software\\Brackwater\\Siteloom"));
    EXPECT_EQ(reader.ReadInteger("Retries"), 5);

    // Each root has its own keys, so what was saved for the current user is not seen here.
    platform::Registry machine(platform::RegistryRoot::LocalMachine);
    EXPECT_FALSE(machine.KeyExists("\\Software\\Other"));
}

TEST(Registry, StoreFileIsPrivateAndToleratesDamage) {
    const std::string file = platform::Registry::StoreFileName(platform::RegistryRoot::CurrentUser);
    ASSERT_EQ(file, testsupport::CurrentHome() + ".config/Brackwater/CurrentUser.reg");
    {
        platform::Registry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteInteger("Retries", 3);
    }
    struct stat info {};
    ASSERT_EQ(stat((testsupport::CurrentHome() + ".config/Brackwater").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Each bad line costs only its own value: "x" is no number, the next text has no closing
    // quote, and \q is no known escape. Good stands after them all and must still be read.
    platform::ReplaceFileSafely(
        file, "garbage line\n[Software/Brackwater/Siteloom]\n\"Retries\"=dword:x\n"
              "\"Bad\"=\"unterminated\n\"Bad2\"=\"\\q\"\n\"Good\"=dword:7\n");
    platform::Registry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kOptionsKey));
    EXPECT_FALSE(reg.ValueExists("Retries"));
    EXPECT_FALSE(reg.ValueExists("Bad"));
    EXPECT_FALSE(reg.ValueExists("Bad2"));
    EXPECT_EQ(reg.ReadInteger("Good"), 7);
}

// Saves Count values named Prefix + number, one save each; false on a failure.
bool SaveValuesOneByOne(const std::string& prefix, int count) {
    try {
        // A fresh instance for each value makes every round a full open and save, which gives the
        // other process many chances to come in between.
        for (int i = 0; i < count; ++i) {
            platform::Registry reg;
            if (!reg.OpenKey(kOptionsKey, true)) {
                return false;
            }
            reg.WriteInteger(prefix + std::to_string(i), i);
            reg.CloseKey();
        }
        return true;
    } catch (const std::exception&) {
        // Turned into a result because the forked child calls this too, and an exception there
        // would run on into the test framework.
        return false;
    }
}

TEST(Registry, TwoProcessesSavingAtOnceKeepEachOthersValues) {
    constexpr int kSaves = 40;
    // Parent and child share the home and thus the store file. The child leaves through _exit, so
    // it runs no exit handlers or destructors of the parent's objects, such as those that could
    // clear the home.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(SaveValuesOneByOne("Child", kSaves) ? 0 : 1);
    }
    // Kept and checked only after waitpid, so that the child is collected even when the parent's
    // saves fail.
    const bool saved = SaveValuesOneByOne("Parent", kSaves);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    platform::Registry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kOptionsKey));
    // All 2 * 40 values must be there; a save based on an outdated read would drop one written by
    // the other side.
    for (int i = 0; i < kSaves; ++i) {
        EXPECT_TRUE(reg.ValueExists("Child" + std::to_string(i))) << i;
        EXPECT_TRUE(reg.ValueExists("Parent" + std::to_string(i))) << i;
    }
}

} // namespace
