#include "engine/parse/ParseLog.h"
#include "foundation/DateTime.h"
#include "tests/support/FileText.h"
#include "tests/support/FixedClock.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(ParseLog, SecretsAreMasked) {
    const std::vector<std::string> Fields = {"pass", "user name", "pin"};
    struct TCase {
        std::string Line;
        std::string Expected;
    };
    const std::vector<TCase> Cases = {
        {"Not Success: http://bob:hunter2@site.test/a.html",
         "Not Success: http://bob:*****@site.test/a.html"},
        {"Not Success: https://:x@site.test/", "Not Success: https://:*****@site.test/"},
        // Without a password there is nothing to mask.
        {"Not Success: http://bob@site.test/", "Not Success: http://bob@site.test/"},
        {"/copies/site/bob:pw@site.test/a.html Success",
         "/copies/site/bob:*****@site.test/a.html Success"},
        {"Not Success: http://h/login?pass=hunter2&keep=1&user+name=bob%20b#pin=1",
         "Not Success: http://h/login?pass=*****&keep=1&user+name=*****#pin=1"},
        {"Not Success: http://h/a?pin=&pass=x", "Not Success: http://h/a?pin=&pass=*****"},
        {"Parsing error: x on /s/a?pass=1 (Success)",
         "Parsing error: x on /s/a?pass=***** (Success)"},
        // Fields the site does not fill are kept.
        {"Not Success: http://h/a?password=x&q=2", "Not Success: http://h/a?password=x&q=2"},
        {"Not Success: mail me@home", "Not Success: mail me@home"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(WithoutSecrets(Case.Line, Fields), Case.Expected);
}

TEST(ParseLog, ReplacesTheEarlierLog) {
    const testsupport::FixedClock Clock(EncodeDateTime(2024, 1, 2, 3, 4, 5, 0));
    const std::string Folder = testsupport::MakeTempFolder("log");
    std::filesystem::create_directories(Folder + "Siteloom");
    testsupport::WriteFileText(Folder + "Siteloom/Parse.log", "an earlier parse\r\n");
    {
        TSecretFilter Secrets;
        Secrets.AddField("pass");
        TParseLog Log(Folder, Secrets);
        EXPECT_EQ(Log.FileName(), Folder + "Siteloom/Parse.log");
        Log.Open();
        Log.Add("Not Success: http://h/a?pass=x");
        Log.Close();
    }
    EXPECT_EQ(testsupport::ReadFileText(Folder + "Siteloom/Parse.log"),
              "2024-01-02 03:04:05Log file opened\r\n"
              "Not Success: http://h/a?pass=*****\r\n"
              "2024-01-02 03:04:05 Parsing complete\r\n");
}

TEST(ParseLog, CreatesTheDataFolder) {
    const std::string Folder = testsupport::MakeTempFolder("log") + "new/";
    TParseLog Log(Folder, {});
    Log.Open();
    Log.Close();
    EXPECT_TRUE(std::filesystem::is_regular_file(Folder + "Siteloom/Parse.log"));
}

// A folder that is no absolute path (a share, a relative name) gets no log.
TEST(ParseLog, OnlyAnAbsoluteFolderGetsALog) {
    for (const std::string Folder : {"\\\\server\\share\\site\\", "site/", ""}) {
        TParseLog Log(Folder, {});
        EXPECT_EQ(Log.FileName(), "") << Folder;
        Log.Open();
        Log.Add("line");
        Log.Close();
    }
    EXPECT_FALSE(std::filesystem::exists("site/Siteloom"));
}

} // namespace
