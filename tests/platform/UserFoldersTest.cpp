/*
 * Checks how the user's folders are derived from environment variables, user-dirs.dirs and
 * built-in defaults, and how temporary files are created. The boolean argument says whether a
 * folder is to be created or only named. Folder results end with a slash, so a file name can be
 * appended directly. The tests change the process environment and expect the defaults to lie below
 * CurrentHome.
 */
#include "platform/UserFolders.h"
#include "platform/TempFiles.h"

#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(UserFolders, XdgFoldersFollowTheEnvironment) {
    const std::string home = testsupport::CurrentHome();
    EXPECT_EQ(platform::HomeFolder(), home);
    EXPECT_EQ(platform::XdgDataHome(), home + ".local/share/");
    EXPECT_EQ(platform::XdgConfigHome(), home + ".config/");
    EXPECT_EQ(platform::ApplicationDataFolder(false), home + ".local/share/");

    // Set after the first calls on purpose: the new value has to count at once, so the earlier
    // answers must not be cached.
    setenv("XDG_DATA_HOME", (home + "data").c_str(), 1);
    EXPECT_EQ(platform::XdgDataHome(), home + "data/");
    EXPECT_EQ(platform::ApplicationDataFolder(true), home + "data/");
    EXPECT_TRUE(fs::is_directory(home + "data"));

    // Relative and empty values do not count.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(platform::XdgDataHome(), home + ".local/share/");
    EXPECT_EQ(platform::XdgConfigHome(), home + ".config/");
}

TEST(UserFolders, AnApplicationDataFolderThatCannotBeMadeIsUnavailable) {
    const std::string home = testsupport::CurrentHome();
    // A plain file stands where a parent folder is needed, so creating the folder fails even for a
    // user with full rights.
    platform::ReplaceFileSafely(home + "afile", "");
    setenv("XDG_DATA_HOME", (home + "afile/data").c_str(), 1);
    EXPECT_EQ(platform::ApplicationDataFolder(true), std::nullopt);
    // Only naming the folder creates nothing, so the path is still returned.
    EXPECT_EQ(platform::ApplicationDataFolder(false), home + "afile/data/");
}

TEST(UserFolders, VendorConfigFolderIsPrivate) {
    const auto folder = platform::VendorConfigFolder(true);
    // This also fails for an empty optional, so folder can be dereferenced below.
    ASSERT_EQ(folder, testsupport::CurrentHome() + ".config/Brackwater/");
    struct stat info {};
    ASSERT_EQ(stat(folder->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(UserFolders, DocumentsFolderFromUserDirsThenDocumentsThenHome) {
    const std::string home = testsupport::CurrentHome();
    const std::string dirs = home + ".config/user-dirs.dirs";
    // Neither user-dirs.dirs nor a Documents folder is there yet, which leaves the home folder
    // itself.
    EXPECT_EQ(platform::DocumentsFolder(false), home);
    fs::create_directory(home + "Documents");
    EXPECT_EQ(platform::DocumentsFolder(false), home + "Documents/");

    // Pairs of file text and expected folder. $HOME is expanded, an escaped quote is unescaped,
    // and comments, other keys, leading blanks and a carriage return do not disturb the result. A
    // final slash is not doubled. The unquoted relative value does not count, so the answer is
    // Documents again.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", home + "Dokumente/"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR=\"$HOME/My "
         "\\\"Docs\\\"\"\r\n",
         home + "My \"Docs\"/"},
        {"XDG_DOCUMENTS_DIR=\"" + home + "elsewhere/\"\n", home + "elsewhere/"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home},
        {"XDG_DOCUMENTS_DIR=relative\n", home + "Documents/"},
    };
    for (const auto& [text, expected] : cases) {
        // Rewrites the same file in each round, so DocumentsFolder has to read it anew on each
        // call.
        platform::ReplaceFileSafely(dirs, text);
        EXPECT_EQ(platform::DocumentsFolder(true), expected) << text;
        EXPECT_TRUE(fs::is_directory(expected)) << text;
    }
}

TEST(TempFiles, TempFolderAndUniqueFiles) {
    const std::string folder = testsupport::MakeTempFolder("tmpdir");
    std::error_code error;
    std::optional<testsupport::ScopedEnvironment> tmpdir;
    // The variable is set without its final slash, which TempFolder must add. Keeping the setting
    // in an optional lets the later emplace end this one before it makes the next.
    tmpdir.emplace("TMPDIR", folder.substr(0, folder.size() - 1));
    EXPECT_EQ(platform::TempFolder(error), folder);
    EXPECT_FALSE(error);

    const std::string first = platform::CreateTempFile("tw", error);
    // The first file already exists when its name is returned, so the second call with the same
    // prefix cannot be given that name.
    const std::string second = platform::CreateTempFile("tw", error);
    EXPECT_FALSE(error);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(folder + "tw", 0), 0u) << first;
    EXPECT_EQ(platform::ReadFileBytes(first), "");
    struct stat info {};
    ASSERT_EQ(stat(first.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A folder that does not exist is an error and is not created; both functions then return an
    // empty string and set the error code.
    tmpdir.emplace("TMPDIR", folder + "missing");
    EXPECT_EQ(platform::TempFolder(error), "");
    EXPECT_TRUE(error);
    EXPECT_EQ(platform::CreateTempFile("tw", error), "");
    EXPECT_TRUE(error);
}

} // namespace
