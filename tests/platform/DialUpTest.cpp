/*
 * Checks which connections in nmcli's terse output count as dial-up entries and how the service
 * behind them is chosen. The parser is first fed text directly, then NetworkManagerDialUp is given
 * a lambda as its runner, so a test sees the exact arguments and decides what comes back. After
 * that the default runner meets a script on a private PATH. The last case swaps the process-wide
 * service and puts the default back, because that state outlives a single test.
 */
#include "platform/DialUp.h"

#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(DialUp, ParsesTheDialUpEntriesOfNmcliTerseOutput) {
    // Kept are gsm, cdma, pppoe and adsl; ethernet, wireless and vpn are dropped, and so are an
    // empty name and a line with no type. A backslash escapes a colon or a backslash, so "Mobile\:
    // Vodafone:gsm" splits at the second colon only. The carriage return and the missing final
    // newline must not hide an entry.
    const std::string output = "Wired connection 1:802-3-ethernet\n"
                               "Home WLAN:802-11-wireless\n"
                               "Mobile\\: Vodafone:gsm\r\n"
                               "\n"
                               "DSL back\\\\slash:pppoe\n"
                               "Old modem:cdma\n"
                               "Office VPN:vpn\n"
                               "ADSL line:adsl\n"
                               ":gsm\n"
                               "broken line without type\n"
                               "Last:gsm";
    EXPECT_EQ(platform::ParseNmcliDialUpEntries(output),
              (std::vector<std::string>{"Mobile: Vodafone", "DSL back\\slash", "Old modem",
                                        "ADSL line", "Last"}));
    EXPECT_TRUE(platform::ParseNmcliDialUpEntries("").empty());
}

TEST(DialUp, AsksNmcliForAllAndForActiveConnections) {
    std::vector<std::vector<std::string>> calls;
    // The lambda holds calls by reference, so calls is declared first and outlives dialUp.
    platform::NetworkManagerDialUp dialUp([&](const std::vector<std::string>& arguments) {
        calls.push_back(arguments);
        return std::optional<std::string>(
            arguments.back() == "--active" ? "Mobile:gsm\n" : "Mobile:gsm\nDSL:pppoe\n");
    });
    EXPECT_EQ(dialUp.Entries(), (std::vector<std::string>{"Mobile", "DSL"}));
    EXPECT_EQ(dialUp.OpenConnections(), std::vector<std::string>{"Mobile"});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"-t", "-f", "NAME,TYPE", "connection", "show"}));
    EXPECT_EQ(calls[1], (std::vector<std::string>{"-t", "-f", "NAME,TYPE", "connection", "show",
                                                  "--active"}));
}

TEST(DialUp, NoNmcliOrAFailingOneMeansNoEntries) {
    // An empty optional is how a runner reports failure, as opposed to an empty string.
    platform::NetworkManagerDialUp failing(
        [](const std::vector<std::string>&) { return std::optional<std::string>(); });
    EXPECT_TRUE(failing.Entries().empty());
    EXPECT_TRUE(failing.OpenConnections().empty());
}

// The real runner finds nmcli on PATH, passes the arguments and reads its
// output; a stand-in nmcli script plays NetworkManager.
TEST(DialUp, TheRealRunnerUsesNmcliFromPath) {
    const std::string bin = testsupport::MakeTempFolder("bin");
    // PATH now holds this folder alone; the script below gets by with an absolute /bin/sh and
    // shell builtins.
    const testsupport::ScopedEnvironment path("PATH", bin);
    platform::NetworkManagerDialUp dialUp;
    EXPECT_TRUE(dialUp.Entries().empty()) << "no nmcli at all";

    const std::string script = bin + "nmcli";
    auto install = [&](const std::string& body) {
        ASSERT_TRUE(platform::ReplaceFileSafely(script, "#!/bin/sh\n" + body));
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    };
    install("[ \"$*\" = '-t -f NAME,TYPE connection show' ] || exit 2\n"
            "echo 'Mobile:gsm'\necho 'LAN:802-3-ethernet'\n");
    EXPECT_EQ(dialUp.Entries(), std::vector<std::string>{"Mobile"});
    // The output names a valid entry, yet the exit code 8 must outweigh it.
    install("echo 'Mobile:gsm'\nexit 8\n"); // NetworkManager not running
    EXPECT_TRUE(dialUp.Entries().empty());
}

class FixedDialUp : public platform::DialUp {
public:
    std::vector<std::string> Entries() override { return {"Provider"}; }
    std::vector<std::string> OpenConnections() override { return {}; }
};

TEST(DialUp, TheProcessWideServiceCanBeReplaced) {
    platform::SetDialUp(std::make_unique<FixedDialUp>());
    EXPECT_EQ(platform::TheDialUp().Entries(), std::vector<std::string>{"Provider"});
    platform::SetDialUp(nullptr);
    EXPECT_NE(dynamic_cast<platform::NetworkManagerDialUp*>(&platform::TheDialUp()), nullptr);
}

} // namespace
