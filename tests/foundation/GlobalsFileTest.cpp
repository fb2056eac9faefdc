/*
 * Saves the program's global options to an ini file, loads them back and checks both the file text
 * and the variables. The options are shared by all these tests, so the GlobalsTest fixture
 * supplies their starting state, the file name and the messages caught in Shown, and OptionValues
 * takes a snapshot that can be compared as a whole. Several tests write a file by hand to pin down
 * how one odd value is read. A failure in one key or in the file is reported as a message and not
 * thrown, and the other options still go through.
 */
#include "foundation/DateUtil.h"
#include "platform/IniFile.h"
#include "platform/ProtectedData.h"
#include "tests/foundation/GlobalsFixture.h"
#include "tests/foundation/OlderPasswordForm.h"
#include "tests/support/ScopedEnvironment.h"

#include <limits>

namespace {

using testsupport::GlobalsTest;
using testsupport::OptionValues;

// The keys of Globals.dat in the order they are written.
const std::vector<std::string> kKeyOrder = {"Retries",
                                            "TimeOut",
                                            "Paralel",
                                            "Disconnect",
                                            "UseProxy",
                                            "ProxyName",
                                            "ProxyPort",
                                            "ProxyUsername",
                                            "Key",
                                            "DefaultRoot",
                                            "DefaultRange",
                                            "DefaultSpeed",
                                            "Recycle",
                                            "Connection",
                                            "UseDialup",
                                            "SilentConnect",
                                            "Clipboard",
                                            "DialProtection",
                                            "Notify",
                                            "LargeFile",
                                            "VerboseLog",
                                            "Referer",
                                            "CustomReferer",
                                            "Usebrowser",
                                            "HomeToRoot",
                                            "SchStartAutomatic",
                                            "SchDisconnect",
                                            "SchClose",
                                            "schShutDown",
                                            "SchMaxTime",
                                            "SchMaxAllFiles",
                                            "SchMaxSiteFiles",
                                            "SchManStart",
                                            "ShowImages",
                                            "LastInfoUpdate",
                                            "SocksAuthenticate",
                                            "SocksServer",
                                            "SocksPort",
                                            "SocksLevel",
                                            "SocksUserCode",
                                            "SocksPassword",
                                            "NavigateBrowserOnly",
                                            "Pages",
                                            "Sub",
                                            "ShowTree",
                                            "NewsFeedLastUpdate",
                                            "ShowInTray",
                                            "ShowDeals",
                                            "MinFreeSpace"};

TEST_F(GlobalsTest, FirstSaveWritesEveryKeyInOrderWithTheDefaults) {
    SaveGlobals(GlobalsFileName);
    EXPECT_TRUE(Shown.empty());
    const platform::IniFile ini(GlobalsFileName);
    // The whole list is compared, so a key that is added, renamed or moved in the writer needs the
    // same change in kKeyOrder. Odd spellings such as Paralel belong to the file format: existing
    // files would lose the option if they were corrected.
    EXPECT_EQ(ini.ReadSection("Settings"), kKeyOrder);
    // Only a selection of defaults. The two update times are stored differently: LastInfoUpdate as
    // a plain number, NewsFeedLastUpdate as date text, where 0 becomes the day the count starts
    // from.
    const std::map<std::string, std::string> expected = {
        {"Retries", "3"},
        {"TimeOut", "180"},
        {"Paralel", "5"},
        {"Disconnect", "0"},
        {"ProxyName", ""},
        {"ProxyPort", "80"},
        {"Key", ""},
        {"DefaultRoot", UserDocumentsFolder},
        {"DialProtection", "None"},
        {"LargeFile", "100"},
        {"Usebrowser", "1"},
        {"SchMaxTime", "180"},
        {"SchMaxAllFiles", "-2000"},
        {"SchMaxSiteFiles", "-1000"},
        {"LastInfoUpdate", "0"},
        {"SocksLevel", "5"},
        {"ShowDeals", "1"},
        {"MinFreeSpace", "1024"},
        {"NewsFeedLastUpdate", "1899-12-30 00:00:00.000"}};
    // The fallback text tells a key that is absent from one that is present with an empty value.
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(ini.ReadString("Settings", key, "(missing)"), value) << key;
    }
}

TEST_F(GlobalsTest, EveryKindOfValueReadsBackInTheNextRun) {
    // These texts hold what an ini file could lose or misread: outer blanks, quotes, an equals
    // sign, a semicolon, brackets, line breaks and backslashes. Each must come back byte for byte.
    ProxyName = "  blanks at both ends  ";
    ProxyPort = "\"quoted\"";
    ProxyUsername = "'single'";
    DefaultRoot = "/home/u/Sites = mine; [x]/";
    Connection = "two\nlines\r\n";
    CustomReferer = "back\\slash\\ caf\xC3\xA9";
    SocksServer = "";
    SocksLevel = "4A";
    // The length is given because the text holds a zero byte; without it the string would end
    // after the first letter. The 11 bytes run from p to \xFF.
    Key = std::string("p\0ss word=\xFF", 11);
    SocksPassword = "\"socks\";\n";
    // The limits of 32 bits, so neither the writer nor the reader may go through a narrower type
    // or drop the sign.
    Retries = std::numeric_limits<int32_t>::max();
    TimeOut = std::numeric_limits<int32_t>::min();
    SchMaxTime = -180;
    DefaultRange = 1;
    SchManStart = 255;
    Disconnect = true;
    Usebrowser = false;
    Notify = true;
    // DialProtection is a number here but a name in the file; level 3 is stored as Medium.
    DialProtection = 3;
    LastInfoUpdate = 45123.123456789012;
    NewsFeedLastUpdate = EncodeDateTime(2024, 2, 29, 23, 59, 58, 987);
    // Taken before saving, so a change that SaveGlobals itself made to an option would show up in
    // the last comparison too.
    const auto written = OptionValues();
    SaveGlobals(GlobalsFileName);

    // Passwords never stand in the file in the clear.
    const std::string text = platform::ReadFileBytes(GlobalsFileName).value();
    // The search heeds case, so key names such as SocksServer do not match and only the password's
    // own text could.
    EXPECT_EQ(text.find("socks"), std::string::npos);
    const platform::IniFile ini(GlobalsFileName);
    EXPECT_TRUE(platform::IsProtectedForm(ini.ReadString("Settings", "Key", "")));
    EXPECT_EQ(ini.ReadString("Settings", "NewsFeedLastUpdate", ""), "2024-02-29 23:59:58.987");

    // The path is copied first, so the load does not depend on what Reset does to GlobalsFileName.
    const std::string file = GlobalsFileName;
    Reset({});
    // Without the reset before it, the variables would still hold the written values and the
    // comparison would prove nothing.
    LoadGlobals(file);
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(OptionValues(), written);
}

TEST_F(GlobalsTest, AFileWithOneKeyChangesOnlyThatOption) {
    const auto defaults = OptionValues();
    WriteText(GlobalsFileName, "[Settings]\r\nRetries=7\r\n");
    LoadGlobals(GlobalsFileName);
    // The expected state is the snapshot with one entry replaced, so a key missing from the file
    // that changed its option would be noticed, whichever it is.
    auto expected = defaults;
    expected["Retries"] = "7";
    EXPECT_EQ(OptionValues(), expected);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(GlobalsTest, ValuesThatAreNoNumberKeepTheirOption) {
    // Text that is no number is skipped and the option keeps its value, even for yes, which is not
    // taken as true. The number 1,5 fails because of its comma, and the date because it is not in
    // the stored form.
    WriteText(GlobalsFileName, "[Settings]\r\nRetries=many\r\nDisconnect=yes\r\nUseProxy=2\r\n"
                               "LastInfoUpdate=1,5\r\nNewsFeedLastUpdate=29/02/2024\r\n"
                               "DefaultSpeed=258\r\n");
    LoadGlobals(GlobalsFileName);
    EXPECT_EQ(Retries, 3);
    EXPECT_FALSE(Disconnect);
    EXPECT_TRUE(UseProxy); // any non-zero integer
    EXPECT_EQ(LastInfoUpdate, 0.0);
    EXPECT_EQ(NewsFeedLastUpdate, 0.0);
    // 258 is 256 + 2, so 2 is left.
    EXPECT_EQ(DefaultSpeed, 2); // the low 8 bits
}

TEST_F(GlobalsTest, ADamagedPasswordSpoilsNoOtherOption) {
    // Older form with a letter in it: it cannot be read back.
    WriteText(GlobalsFileName, "[Settings]\r\nProxyName=before\r\nKey=12a#34#\r\n"
                               "DefaultRoot=/after/\r\nSchMaxTime=-180\r\nShowInTray=1\r\n"
                               "SocksPassword=" +
                                   testsupport::OlderPasswordForm("ok") + "\r\n");
    LoadGlobals(GlobalsFileName);
    EXPECT_EQ(ProxyName, "before");
    EXPECT_EQ(Key, "");
    // DefaultRoot, SchMaxTime and ShowInTray stand after the damaged key in the file, so reading
    // must go on past the error.
    EXPECT_EQ(DefaultRoot, "/after/");
    EXPECT_EQ(SchMaxTime, -180);
    EXPECT_TRUE(ShowInTray);
    // The older form is still understood, so settings saved that way keep their password.
    EXPECT_EQ(SocksPassword, "ok");

    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Kind, TGlobalsMessageKind::Error);
    // The message names the key so the user knows which password to enter again, but it must not
    // repeat the stored text, as the log receives the same line.
    EXPECT_TRUE(Shown[0].Text.starts_with("Error reading settings file: Key: ")) << Shown[0].Text;
    EXPECT_EQ(Shown[0].Text.find("12a"), std::string::npos) << "the stored value is left out";
    EXPECT_EQ(LogLines(), std::vector<std::string>{Shown[0].Text});
}

TEST_F(GlobalsTest, AProtectedPasswordOfAnotherUserReadsAsEmpty) {
    WriteText(GlobalsFileName, std::string("[Settings]\r\nKey=") + platform::kProtectedMark +
                                   "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\nLargeFile=9\r\n");
    // Set beforehand, so that an empty result shows that loading cleared it and did not just leave
    // it alone.
    Key = "current";
    LoadGlobals(GlobalsFileName);
    EXPECT_EQ(Key, "");
    EXPECT_EQ(LargeFile, 9);
    // Unlike a damaged password, this case is not shown to the user; it leaves a single line in
    // the log.
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(GlobalsTest, DialProtectionIsMatchedByItsExactName) {
    // Case matters, so medium is not recognised, and a digit is not taken as a level. The entry
    // for level 1 is written with a closing blank.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"Medium", 3}, {"medium", 0}, {"Total", 4}, {"LowMed", 2}, {"Low ", 1}, {"5", 0}, {"", 0}};
    for (const auto& [text, level] : cases) {
        // Back to 0 before each case, or the level from the case before could pass for a result.
        DialProtection = 0;
        WriteText(GlobalsFileName, "[Settings]\r\nDialProtection=" + text + "\r\n");
        LoadGlobals(GlobalsFileName);
        EXPECT_EQ(DialProtection, level) << text;
    }
}

TEST_F(GlobalsTest, ShowDealsIsWrittenButNeverRead) {
    WriteText(GlobalsFileName, "[Settings]\r\nShowDeals=0\r\n");
    LoadGlobals(GlobalsFileName);
    // The file says 0, yet the option keeps its default. Saving does write the current value, as
    // the second half shows.
    EXPECT_TRUE(ShowDeals);
    ShowDeals = false;
    SaveGlobals(GlobalsFileName);
    EXPECT_EQ(platform::IniFile(GlobalsFileName).ReadString("Settings", "ShowDeals", ""), "0");
}

TEST_F(GlobalsTest, SavingKeepsOtherKeysAndSections) {
    WriteText(GlobalsFileName, "[AppData]\r\nLeft=10\r\n[Settings]\r\nOwn=kept\r\nRetries=1\r\n");
    SaveGlobals(GlobalsFileName);
    const platform::IniFile ini(GlobalsFileName);
    EXPECT_EQ(ini.ReadString("AppData", "Left", ""), "10");
    EXPECT_EQ(ini.ReadString("Settings", "Own", ""), "kept");
    // The file was not loaded, so the 1 in it is replaced by the default in memory. Saving updates
    // single keys in place and does not rebuild the file, which is how Own and the AppData section
    // survive.
    EXPECT_EQ(ini.ReadInteger("Settings", "Retries", 0), 3);
}

TEST_F(GlobalsTest, AFileThatCannotBeWrittenIsReported) {
    WriteText(DataFolder + "file", "");
    // The path leads through a plain file, so it cannot be opened. SaveGlobals returns normally,
    // and the message is the only sign of failure.
    SaveGlobals(DataFolder + "file/Globals.dat");
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Kind, TGlobalsMessageKind::Error);
    EXPECT_TRUE(Shown[0].Text.starts_with("Error writing settings file: ")) << Shown[0].Text;
}

TEST_F(GlobalsTest, APasswordThatCannotBeProtectedIsNotWrittenInTheClear) {
    // Key is in the file already, so the test also covers replacing an existing entry, not just
    // adding one.
    WriteText(GlobalsFileName, "[Settings]\r\nKey=\r\n");
    Key = "secret";
    Retries = 8;
    {
        // No folder for the protection key can be made below a plain file.
        WriteText(DataFolder + "file", "");
        // Limited to the block, so the environment is back to normal before the file is examined.
        testsupport::ScopedEnvironment config("XDG_CONFIG_HOME", DataFolder + "file/config");
        SaveGlobals(GlobalsFileName);
    }
    const std::string text = platform::ReadFileBytes(GlobalsFileName).value();
    EXPECT_EQ(text.find("secret"), std::string::npos);
    const platform::IniFile ini(GlobalsFileName);
    // The failed password does not stop the save: the other options are still written, and just
    // one message names the key that was not.
    EXPECT_EQ(ini.ReadInteger("Settings", "Retries", 0), 8);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_TRUE(Shown[0].Text.starts_with("Error writing settings file: Key: ")) << Shown[0].Text;
}

} // namespace
