/*
 * Checks how a survey's version is settled: ExpandFolderToken turns a folder name between percent
 * signs into a path, and LookUpVersion takes the version from the command line, the settings, a
 * file or the registry. Both report trouble in a message list, so the tests compare the result
 * together with the messages. LookUpVersion changes the configuration in place, which is why the
 * loops build a new configuration and an empty list for each case.
 */
#include "pollview/SurveyVersion.h"

#include "platform/Registry.h"
#include "tests/support/FileText.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// CurrentHome() ends with a slash, so the folder is appended directly, while the result has no
// slash at its end. It is the expected folder only as long as XDG_DATA_HOME does not point
// elsewhere.
std::string DataHome() {
    return testsupport::CurrentHome() + ".local/share";
}

TSurveyConfig TestModeConfig() {
    TSurveyConfig Config;
    Config.TestMode = true;
    return Config;
}

TEST(SurveyVersion, FolderTokens) {
    // Without a documents folder of its own the user's documents are at home.
    const std::string Home = testsupport::CurrentHome();
    // Both folders end with a slash. The expansion takes the first and drops its slash, so
    // "%common_appdata%/p" gives "/usr/share/p" without a doubled slash.
    testsupport::ScopedEnvironment Shared("XDG_DATA_DIRS", "/usr/share/:/usr/local/share/");
    struct Case {
        std::string Text;
        std::string Expanded;
        std::vector<std::string> Messages;
    };
    // Names match whatever their letter case, and no slash is put after the folder, as
    // "%LOCAL_APPDATA%after" shows. Text that cannot be expanded comes back whole with one
    // message. "50%/v" has a percent sign without a partner, while "%%/v" has an empty name, which
    // counts as unknown.
    const std::vector<Case> Cases = {
        {"/plain/path.txt", "/plain/path.txt", {}},
        {"%AppData%/Product/Version.TXT", DataHome() + "/Product/Version.TXT", {}},
        {"before %LOCAL_APPDATA%after", "before " + DataHome() + "after", {}},
        {"%personal%/v", Home + "v", {}},
        {"%common_appdata%/p", "/usr/share/p", {}},
        {"%program_files%/P/v", "/opt/P/v", {}},
        {"%Program_Files_Common%/v", "/usr/lib/v", {}},
        {"%system%/v", "/usr/bin/v", {}},
        {"%windows%/v", "/etc/v", {}},
        // Only the first token is expanded.
        {"%appdata%/%appdata%", DataHome() + "/%appdata%", {}},
        {"50%/v", "50%/v", {"Error in %CSIDL%"}},
        {"%Desktop%/v", "%Desktop%/v", {"Unknown CSIDL: desktop"}},
        {"%%/v", "%%/v", {"Unknown CSIDL: "}},
    };
    for (const Case& Each : Cases) {
        TSurveyMessages Messages;
        EXPECT_EQ(ExpandFolderToken(Each.Text, TestModeConfig(), Messages), Each.Expanded)
            << Each.Text;
        EXPECT_EQ(Messages, Each.Messages) << Each.Text;
    }
}

TEST(SurveyVersion, FolderTokenMakesTheUsersDataFolder) {
    // The test does not make this nested folder itself: expanding the token has to create it
    // together with its parent.
    const std::string Data = testsupport::CurrentHome() + "new/data";
    testsupport::ScopedEnvironment Folder("XDG_DATA_HOME", Data);
    TSurveyMessages Messages;
    EXPECT_EQ(ExpandFolderToken("%appdata%/v.txt", TestModeConfig(), Messages), Data + "/v.txt");
    EXPECT_TRUE(std::filesystem::is_directory(Data));
}

// The file name would give an opening error and "nowhere" a warning if the location were looked
// at. The empty message list therefore shows that ParamVersion is taken first.
TEST(SurveyVersion, CommandLineVersionWinsOverEveryLocation) {
    for (const std::string Location : {"file", "registry", "ini_file", "nowhere"}) {
        TSurveyConfig Config = TestModeConfig();
        Config.Version = "from file";
        Config.ParamVersion = "7.0";
        Config.VersionLocation = Location;
        Config.VersionFilename = "/nonexistent";
        TSurveyMessages Messages;
        LookUpVersion(Config, Messages);
        EXPECT_EQ(Config.Version, "7.0") << Location;
        EXPECT_TRUE(Messages.empty()) << Location;
    }
}

// None of these three locations names an outside source, so the version already in the
// configuration stays and nothing is reported.
TEST(SurveyVersion, SettingsFileVersionStandsForItsLocations) {
    for (const std::string Location : {"", "ini_file", "parameters"}) {
        TSurveyConfig Config = TestModeConfig();
        Config.Version = "2.5";
        Config.VersionLocation = Location;
        TSurveyMessages Messages;
        LookUpVersion(Config, Messages);
        EXPECT_EQ(Config.Version, "2.5");
        EXPECT_TRUE(Messages.empty());
    }
    // An unknown location keeps the version too, but adds a message. The capital letter is enough
    // to make "File" unknown.
    TSurveyConfig Config = TestModeConfig();
    Config.Version = "2.5";
    Config.VersionLocation = "File"; // given on the command line, compared as it is
    TSurveyMessages Messages;
    LookUpVersion(Config, Messages);
    EXPECT_EQ(Config.Version, "2.5");
    EXPECT_EQ(Messages, TSurveyMessages{"WARNING: Unknown version location: File"});
}

TEST(SurveyVersion, VersionFileUnderTheApplicationDataFolder) {
    std::filesystem::create_directories(DataHome() + "/Product");
    // White space around the text is cut and the inner space stays, which leaves "3.30 beta".
    testsupport::WriteFileText(DataHome() + "/Product/version.txt", " \t3.30 beta\r\n\n");
    TSurveyConfig Config;
    Config.VersionLocation = "file";
    Config.VersionFilename = "%APPDATA%/Product/version.txt";
    TSurveyMessages Messages;
    LookUpVersion(Config, Messages);
    EXPECT_EQ(Config.Version, "3.30 beta");
    EXPECT_TRUE(Messages.empty());
}

TEST(SurveyVersion, VersionFilesThatCannotBeUsedLeaveTheVersion) {
    const std::string Folder = testsupport::MakeTempFolder();
    // The limit is inclusive: a file of exactly MaxVersionFileSize bytes is read whole, and one
    // byte more gets it refused rather than cut short.
    testsupport::WriteFileText(Folder + "large.txt", std::string(MaxVersionFileSize + 1, '1'));
    testsupport::WriteFileText(Folder + "limit.txt", std::string(MaxVersionFileSize, '2'));
    // Opening a pipe that has no writer normally blocks, and /dev/zero never comes to an end. Both
    // have to be refused as not being files, or the test would hang.
    ASSERT_EQ(mkfifo((Folder + "pipe").c_str(), 0600), 0);
    struct Case {
        std::string FileName;
        std::string Message; // what the report begins with; empty: none
        std::string Version;
    };
    const std::vector<Case> Cases = {
        {Folder + "missing.txt",
         "ERROR opening version file: Cannot open file \"" + Folder + "missing.txt\". ", "old"},
        {Folder + "large.txt", "ERROR opening version file: File \"" + Folder + "large.txt\"",
         "old"},
        {Folder, "ERROR opening version file: \"" + Folder + "\" is not a file", "old"},
        {Folder + "pipe", "ERROR opening version file: \"" + Folder + "pipe\" is not a file",
         "old"},
        {"/dev/zero", "ERROR opening version file: \"/dev/zero\" is not a file", "old"},
        {Folder + "limit.txt", "", std::string(MaxVersionFileSize, '2')},
    };
    for (const Case& Each : Cases) {
        TSurveyConfig Config = TestModeConfig();
        Config.Version = "old";
        Config.VersionLocation = "file";
        Config.VersionFilename = Each.FileName;
        TSurveyMessages Messages;
        LookUpVersion(Config, Messages);
        EXPECT_EQ(Config.Version, Each.Version) << Each.FileName;
        if (Each.Message.empty()) {
            EXPECT_TRUE(Messages.empty()) << Each.FileName;
        } else {
            // Stops the test before Messages[0] is read from an empty list. Just the beginning of
            // the report is compared, so its remaining text may vary.
            ASSERT_EQ(Messages.size(), 1u) << Each.FileName;
            EXPECT_EQ(Messages[0].substr(0, Each.Message.size()), Each.Message);
        }
    }
}

TEST(SurveyVersion, VersionFromTheKeyStore) {
    {
        // The block ends the store's life before LookUpVersion reads the same key. Build is an
        // integer so that a later case can ask for a value of the wrong type.
        platform::Registry Store(platform::RegistryRoot::LocalMachine);
        ASSERT_TRUE(Store.OpenKey("\\Software\\Maker\\Product", true));
        Store.WriteString("Version", "4.2.1");
        Store.WriteInteger("Build", 77);
        Store.CloseKey();
    }
    struct Case {
        std::string Root, Key, Name;
        std::string Version;
        std::vector<std::string> Messages;
    };
    // A leading backslash on the key makes no difference. A value missing from an existing key
    // empties the version silently, while a missing key or a wrong type keeps "old". An unknown
    // root is reported and the lookup still goes on, which gives the second message.
    const std::vector<Case> Cases = {
        {"hkey_local_machine", "Software\\Maker\\Product", "Version", "4.2.1", {}},
        {"HKEY_LOCAL_MACHINE", "\\Software\\Maker\\Product", "Missing", "", {}},
        // The current user is the default, and it has no such key.
        {"",
         "Software\\Maker\\Product",
         "Version",
         "old",
         {"ERROR: Unable to open registry key: Software\\Maker\\Product"}},
        {"HKLM",
         "Software\\Maker\\Product",
         "Version",
         "old",
         {"Unknown Root key: HKLM",
          "ERROR: Unable to open registry key: Software\\Maker\\Product"}},
        {"HKEY_LOCAL_MACHINE",
         "Software\\Maker\\Product",
         "Build",
         "old",
         {"ERROR processing registry: Invalid data type for 'Build'"}},
    };
    for (const Case& Each : Cases) {
        TSurveyConfig Config = TestModeConfig();
        Config.Version = "old";
        Config.VersionLocation = "registry";
        Config.VersionRegistryRootKey = Each.Root;
        Config.VersionRegistryKey = Each.Key;
        Config.VersionRegistryName = Each.Name;
        TSurveyMessages Messages;
        LookUpVersion(Config, Messages);
        EXPECT_EQ(Config.Version, Each.Version) << Each.Root << " " << Each.Name;
        EXPECT_EQ(Messages, Each.Messages) << Each.Root << " " << Each.Name;
    }
}

} // namespace
