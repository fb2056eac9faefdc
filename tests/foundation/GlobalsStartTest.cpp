#include "foundation/DataStreamer.h"
#include "platform/IniFile.h"
#include "platform/ProtectedData.h"
#include "platform/Registry.h"
#include "tests/foundation/GlobalsFixture.h"
#include "tests/foundation/OlderPasswordForm.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using testsupport::GlobalsTest;
using testsupport::OptionValues;

TEST(GlobalNames, TablesHoldTheirTextsInOrder) {
    const std::vector<std::string_view> dataFiles = {
        "FileList.cfg", "FileList.dat",   "Strip.log",    "Parse.log",
        "Recover.log",  "Segments.dat",   "LinkList.dat", "whatsnew.html",
        "Site.tnw",     "protected.html", "Cookies.dat",  "Siteloom.dat"};
    EXPECT_EQ(std::vector<std::string_view>(SiteDataFileNames.begin(), SiteDataFileNames.end()),
              dataFiles);
    const std::vector<std::string_view> actions = {"Strip", "Update", "ContinueStrip", "None",
                                                   "ContinueUpdate"};
    EXPECT_EQ(std::vector<std::string_view>(SiteActionNames.begin(), SiteActionNames.end()),
              actions);
    const std::vector<std::string_view> logActions = {"Strip", "Update", "ResumeStrip", "None",
                                                      "ResumeUpdate"};
    EXPECT_EQ(std::vector<std::string_view>(SiteActionLogNames.begin(), SiteActionLogNames.end()),
              logActions);
    const std::vector<std::string_view> levels = {"None", "Low", "LowMed", "Medium", "Total"};
    EXPECT_EQ(std::vector<std::string_view>(DialProtectionNames.begin(), DialProtectionNames.end()),
              levels);
    EXPECT_EQ(DialProtectionName(4), "Total");
    EXPECT_EQ(DialProtectionName(5), std::nullopt);
    EXPECT_EQ(DialProtectionName(-1), std::nullopt);
}

TEST(GlobalLocations, VersionText) {
    MakeVersionString();
    EXPECT_EQ(ProgramVersion, "3.30");
}

TEST_F(GlobalsTest, StartUpOnAFreshAccountAndTheEnd) {
    InitializeGlobals();
    const std::string home = testsupport::CurrentHome();
    EXPECT_EQ(DataFolder, home + ".local/share/Siteloom/");
    EXPECT_TRUE(fs::is_directory(DataFolder + "html"));
    EXPECT_EQ(GetLog().FileName(), DataFolder + "Log.log");
    EXPECT_EQ(GlobalsFileName, DataFolder + "Globals.dat");
    EXPECT_EQ(DataStreamer().FileName(), DataFolder + "NewData.dat");
    EXPECT_TRUE(UserDocumentsFolder.starts_with(home) &&
                UserDocumentsFolder.ends_with("/Siteloom/"))
        << UserDocumentsFolder;
    EXPECT_EQ(DefaultRoot, UserDocumentsFolder);
    EXPECT_EQ(platform::ReadFileBytes(DataFolder + "Version.txt"), "3.30");
    EXPECT_FALSE(fs::exists(GlobalsFileName));
    EXPECT_TRUE(Shown.empty());

    Paralel = 12;
    FinalizeGlobals();
    EXPECT_EQ(platform::IniFile(GlobalsFileName).ReadInteger("Settings", "Paralel", 0), 12);

    // The next start reads them back.
    Paralel = 1;
    InitializeGlobals();
    EXPECT_EQ(Paralel, 12);
}

TEST_F(GlobalsTest, TheEndMirrorsTwentyOptionsInTheRegistry) {
    Retries = 9;
    UseProxy = true;
    ProxyName = "proxy \"one\"";
    Key = "pass";
    DefaultSpeed = 2;
    Connection = "Mobile";
    DialProtection = 2;
    Notify = true;
    LargeFile = -5;
    VerboseLog = true;
    FinalizeGlobals();

    platform::Registry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kOptionsRegistryKey));
    EXPECT_EQ(reg.ReadInteger("Retries"), 9);
    EXPECT_EQ(reg.ReadInteger("TimeOut"), 180);
    EXPECT_EQ(reg.ReadInteger("UseProxy"), 1);
    EXPECT_EQ(reg.ReadString("ProxyName"), "proxy \"one\"");
    EXPECT_EQ(reg.ReadString("ProxyPort"), "80");
    EXPECT_TRUE(platform::IsProtectedForm(reg.ReadString("Key")));
    EXPECT_EQ(reg.ReadInteger("DefaultSpeed"), 2);
    EXPECT_EQ(reg.ReadString("Connection"), "Mobile");
    EXPECT_EQ(reg.ReadString("DialProtection"), "LowMed");
    EXPECT_EQ(reg.ReadInteger("Notify"), 1);
    EXPECT_EQ(reg.ReadInteger("LargeFile"), -5);
    for (const TOptionKey& option : OptionKeys()) {
        const bool mirrored = &option < &OptionKeys()[kRegistryOptionCount];
        EXPECT_EQ(reg.ValueExists(option.Name), mirrored) << option.Name;
    }

    // With Globals.dat gone, the next start takes them from the registry.
    fs::remove(GlobalsFileName);
    Reset({});
    LoadGlobalsFromRegistry();
    EXPECT_EQ(Retries, 9);
    EXPECT_EQ(ProxyName, "proxy \"one\"");
    EXPECT_EQ(Key, "pass");
    EXPECT_EQ(DialProtection, 2);
    EXPECT_TRUE(Notify);
    EXPECT_EQ(LargeFile, -5);
    EXPECT_FALSE(VerboseLog); // not kept there
    EXPECT_TRUE(Shown.empty());
}

TEST_F(GlobalsTest, StartUpWithoutGlobalsDatReadsTheOlderRegistryKey) {
    {
        platform::Registry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsRegistryKey, true));
        reg.WriteInteger("Retries", 4);
        reg.WriteString("Key", testsupport::OlderPasswordForm("old"));
        reg.WriteString("DialProtection", "Total");
        reg.CloseKey();
    }
    InitializeGlobals();
    EXPECT_EQ(Retries, 4);
    EXPECT_EQ(Key, "old");
    EXPECT_EQ(DialProtection, 4);
}

TEST_F(GlobalsTest, AnIncompleteRegistryKeySpoilsNoOtherValue) {
    {
        platform::Registry reg;
        ASSERT_TRUE(reg.OpenKey(kOptionsRegistryKey, true));
        reg.WriteString("Retries", "seven"); // not a number
        reg.WriteInteger("TimeOut", 60);
        reg.WriteString("Key", "1x#"); // damaged
        reg.WriteInteger("Recycle", 1);
        reg.WriteInteger("LargeFile", 77);
        reg.CloseKey();
    }
    LoadGlobalsFromRegistry();
    EXPECT_EQ(Retries, 3);
    EXPECT_EQ(TimeOut, 60);
    EXPECT_EQ(Key, "");
    EXPECT_TRUE(Recycle);
    EXPECT_EQ(LargeFile, 77);
    EXPECT_EQ(Paralel, 5);      // missing
    EXPECT_EQ(ProxyPort, "");   // a missing text reads as empty
    EXPECT_TRUE(Shown.empty()); // nothing shown to the user
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Older registry settings incomplete: Retries: ")) << lines[0];
    EXPECT_EQ(lines[0].find("1x"), std::string::npos);
}

TEST_F(GlobalsTest, AMissingRegistryKeyChangesNothing) {
    const auto defaults = OptionValues();
    LoadGlobalsFromRegistry();
    EXPECT_EQ(OptionValues(), defaults);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(GlobalsTest, DialUpCheckAfterLoading) {
    struct Case {
        std::vector<std::string> Entries;
        std::string File; // the keys of Globals.dat
        std::string Connection;
        bool Told;
    };
    const std::vector<Case> cases = {
        {{}, "UseDialup=1\r\nConnection=Gone", "Gone", false},
        {{"Home", "Work"}, "UseDialup=1\r\nConnection=work", "work", false},
        {{"Home", "Work"}, "UseDialup=1\r\nConnection=Gone", "Home", true},
        {{"Home", "Work"}, "UseDialup=1", "Home", true},
        {{"Home", "Work"}, "UseDialup=0\r\nConnection=Gone", "Gone", false},
    };
    for (const Case& c : cases) {
        Reset(c.Entries);
        WriteText(GlobalsFileName, "[Settings]\r\n" + c.File + "\r\n");
        const std::string before = c.File.find("Connection=") == std::string::npos
                                       ? ""
                                       : c.File.substr(c.File.find("Connection=") + 11);
        LoadGlobals(GlobalsFileName);
        EXPECT_EQ(Connection, c.Connection) << c.File;
        if (c.Told) {
            ASSERT_EQ(Shown.size(), 1u) << c.File;
            EXPECT_EQ(Shown[0].Text, "Dial up connection '" + before +
                                         "' not found. Go to Options window to set a new one.");
            EXPECT_EQ(Shown[0].Kind, TGlobalsMessageKind::Plain);
        } else {
            EXPECT_TRUE(Shown.empty()) << c.File;
        }
    }
}

TEST_F(GlobalsTest, OlderFilesAreCopiedWithoutOverwriting) {
    for (const char* name :
         {"Sites.dat", "active.dat", "Globals.dat", "NewData.dat", "other.dat"}) {
        WriteText(ProgramFolder + name, std::string("program ") + name);
    }
    WriteText(DataFolder + "Globals.dat", "own");
    MigrateDataFiles();
    EXPECT_EQ(platform::ReadFileBytes(DataFolder + "Sites.dat"), "program Sites.dat");
    EXPECT_EQ(platform::ReadFileBytes(DataFolder + "active.dat"), "program active.dat");
    EXPECT_EQ(platform::ReadFileBytes(DataFolder + "NewData.dat"), "program NewData.dat");
    EXPECT_EQ(platform::ReadFileBytes(DataFolder + "Globals.dat"), "own");
    EXPECT_FALSE(fs::exists(DataFolder + "other.dat"));
    EXPECT_FALSE(fs::exists(DataFolder + "history.dat"));
    EXPECT_TRUE(fs::exists(ProgramFolder + "Sites.dat")); // the originals stay

    // The program's own folder standing in for the data folder.
    DataFolder = ProgramFolder;
    MigrateDataFiles();
    EXPECT_EQ(platform::ReadFileBytes(ProgramFolder + "Sites.dat"), "program Sites.dat");
}

} // namespace
