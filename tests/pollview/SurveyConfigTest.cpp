/*
 * Checks how the survey program's settings are gathered, first from an INI file and then from the
 * command line, which is applied on top of the same configuration. Two helpers run one reader each
 * and return the result, so a test can chain them to see what overrides what. The two sources
 * differ in places, such as the handling of the version and of letter case.
 */
#include "pollview/SurveyConfig.h"

#include "platform/IniFile.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

// Each call writes its own file in a new folder and starts from a default configuration, so cases
// cannot affect each other. The file name is appended directly, so the folder's path must end with
// a separator.
TSurveyConfig FromFile(const std::string& Text) {
    const std::string Name = testsupport::MakeTempFolder() + "Pollwright.ini";
    testsupport::WriteFileText(Name, Text);
    TSurveyConfig Config;
    ReadSettingsFile(Config, platform::IniFile(Name));
    return Config;
}

// Config is taken by value: the caller's copy stays unchanged, and only the returned one holds the
// overrides. Messages go to a local list when the caller passes none.
TSurveyConfig FromCommandLine(const std::vector<std::string>& Parameters,
                              TSurveyMessages* Messages = nullptr, TSurveyConfig Config = {}) {
    TSurveyMessages Ignored;
    ReadCommandLine(Config, Parameters, Messages != nullptr ? *Messages : Ignored);
    return Config;
}

TEST(SurveyConfig, SettingsFileFillsEveryField) {
    const TSurveyConfig Config = FromFile("[Window]\n"
                                          "Caption=Tell us\n"
                                          "BrowserWidth=500\n"
                                          "BrowserHeight=$20\n"
                                          "IconFile=survey.ico\n"
                                          "IconIndex=2\n"
                                          "[Survey]\n"
                                          "URL=https://survey.example/s\n"
                                          "product=P-1\n"
                                          "APIKey=K\n"
                                          "Version=2.0\n"
                                          "VersionLocation=File\n"
                                          "VersionFilename=%AppData%/v.txt\n"
                                          "VersionRegistryRootKey=hkey_users\n"
                                          "VersionRegistryKey=Software\\P\n"
                                          "VersionRegistryName=Ver\n");
    EXPECT_EQ(Config.Caption, "Tell us");
    EXPECT_EQ(Config.BrowserWidth, 500);
    // A leading "$" marks a hexadecimal number: $20 is 2 * 16 = 32.
    EXPECT_EQ(Config.BrowserHeight, 32);
    EXPECT_EQ(Config.IconFile, "survey.ico");
    EXPECT_EQ(Config.IconIndex, 2);
    EXPECT_EQ(Config.Url, "https://survey.example/s");
    EXPECT_EQ(Config.Product, "P-1");
    EXPECT_EQ(Config.ApiKey, "K");
    EXPECT_EQ(Config.Version, "2.0");
    // The file's "File" is stored in lower case, unlike the same value from the command line.
    EXPECT_EQ(Config.VersionLocation, "file");
    // The placeholder is kept as written; reading the settings does not expand it.
    EXPECT_EQ(Config.VersionFilename, "%AppData%/v.txt");
    EXPECT_EQ(Config.VersionRegistryRootKey, "hkey_users");
    EXPECT_EQ(Config.VersionRegistryKey, "Software\\P");
    EXPECT_EQ(Config.VersionRegistryName, "Ver");
    // Only the command line fills ParamVersion; the file's version goes to Version.
    EXPECT_EQ(Config.ParamVersion, "");
    EXPECT_FALSE(Config.TestMode);
}

TEST(SurveyConfig, TestSwitchOfFileAndCommandLine) {
    // The settings file: a missing key means "False", an empty one is on.
    EXPECT_FALSE(FromFile("").TestMode);
    EXPECT_FALSE(FromFile("[Survey]\nurl=x\n").TestMode);
    EXPECT_TRUE(FromFile("[Survey]\nTest=\n").TestMode);
    EXPECT_TRUE(FromFile("[Survey]\nTest=true\n").TestMode);
    EXPECT_TRUE(FromFile("[Survey]\nTest=1\n").TestMode);
    // Only certain words switch the test mode on, and "yes" is not one of them.
    EXPECT_FALSE(FromFile("[Survey]\nTest=yes\n").TestMode);
    EXPECT_FALSE(FromFile("[Survey]\nTest=0\n").TestMode);

    // A parameter with "=" carries its own value; one without takes the next parameter as its
    // value. Names match in either case, and the last setting wins: "test", "T", "test=0" turns
    // the mode on and then off again.
    const std::vector<std::pair<std::vector<std::string>, bool>> Cases = {
        {{"test", "1"}, true}, {{"test=F"}, false},     {{"TEST=t"}, true},
        {{"test"}, true}, // the last parameter gets an empty value
        {{"test="}, true},     {{"test", "no"}, false}, {{"test", "T", "test=0"}, false},
    };
    for (const auto& [Parameters, Expected] : Cases) {
        EXPECT_EQ(FromCommandLine(Parameters).TestMode, Expected) << Parameters[0];
    }
}

TEST(SurveyConfig, CommandLineOverridesTheFileByPairsAndAssignments) {
    TSurveyConfig Config = FromFile("[Window]\nCaption=File\nBrowserWidth=400\n"
                                    "[Survey]\nurl=http://file/\nProduct=F\nVersion=1\n"
                                    "VersionLocation=ini_file\n");
    // Both forms are mixed here. "Product" has no "=", so it takes the whole of "P=Q" as its
    // value, though that would be an assignment if it stood alone. "apikey" comes last and so gets
    // an empty value.
    Config = FromCommandLine({"URL=http://line/?a=b", "Product", "P=Q", "caption", "",
                              "browserwidth=wide", "BrowserHeight", "240", "iconindex=x", "version",
                              "9.1", "VersionLocation=File", "apikey"},
                             nullptr, Config);
    EXPECT_EQ(Config.Url, "http://line/?a=b"); // split at the first "=" only
    EXPECT_EQ(Config.Product, "P=Q");
    EXPECT_EQ(Config.Caption, "File");   // an empty caption changes nothing
    EXPECT_EQ(Config.BrowserWidth, 400); // no number reads as 0: no change
    EXPECT_EQ(Config.BrowserHeight, 240);
    EXPECT_EQ(Config.IconIndex, 0);
    EXPECT_EQ(Config.Version, "1"); // the command line's version is kept apart
    EXPECT_EQ(Config.ParamVersion, "9.1");
    EXPECT_EQ(Config.VersionLocation, "File"); // not lower-cased from here
    EXPECT_EQ(Config.ApiKey, "");
}

TEST(SurveyConfig, UnknownParametersAreReportedOnlyOnceTestModeIsOn) {
    TSurveyMessages Messages;
    // Parameters are handled from left to right: "Colour" comes before the test switch and goes
    // unreported. "Shape" is reported in lower case and uses up "round" as its value, so "round"
    // gets no warning of its own.
    FromCommandLine({"Colour=red", "test", "1", "Shape", "round", "URL=x", "Size=2"}, &Messages);
    EXPECT_EQ(Messages, (TSurveyMessages{"WARNING: Unknown parameter: shape",
                                         "WARNING: Unknown parameter: size"}));
}

} // namespace
