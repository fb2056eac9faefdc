/*
 * Checks autostart entries on three levels: the quoting of a single Exec argument, a whole entry
 * judged by the desktop's own tools and really launched, and the replacing and removing of an
 * entry. The launch test starts a small shell script that records its own path and arguments,
 * which shows whether odd characters survive the way from WriteAutoStartEntry to the running
 * program. Entries go below the user's configuration folder, so the tests need a home of their
 * own.
 */
#include "platform/AutoStart.h"
#include "platform/Process.h"
#include "platform/UserFolders.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Two layers of escaping add up. For a quote inside the path, quoting puts one backslash before
// it, and the entry's string format then doubles that backslash; a backslash itself ends up as
// four. A percent sign is doubled because it starts a field code. Without AlwaysQuote, quotes
// appear only where a character calls for them, as the blank or the apostrophe does.
TEST(AutoStart, ExecArgumentsFollowTheDesktopEntryQuoting) {
    const struct {
        const char* Argument;
        bool AlwaysQuote;
        const char* Expected;
    } cases[] = {
        {"-hidden", false, "-hidden"},
        {"/opt/Tarnwick", true, R"("/opt/Tarnwick")"},
        {"/opt/My Apps/T", false, R"("/opt/My Apps/T")"},
        {"/a\"b", true, R"("/a\\"b")"},
        {"/a$b", true, R"("/a\\$b")"},
        {"/a\\b", true, R"("/a\\\\b")"},
        {"/a`b", true, R"("/a\\`b")"},
        {"/a'b", false, R"("/a'b")"},
        {"/100%/T", true, R"("/100%%/T")"},
        {"50%", false, "50%%"},
        {"/a\nb", true, R"("/a\nb")"},
        {"/a\tb", false, R"("/a\tb")"},
        {"/größe", false, "/größe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::DesktopExecArgument(c.Argument, c.AlwaysQuote), c.Expected)
            << c.Argument;
    }
    // An empty argument, a control character other than tab or newline, and three kinds of broken
    // UTF-8: a stray byte, an overlong form and a sequence cut short.
    for (const char* bad : {"", "/a\xff", "/a\x01z", "/\xc0\xaf", "/a\xe2\x82"}) {
        EXPECT_THROW(platform::DesktopExecArgument(bad, true), platform::AutoStartError) << bad;
    }
}

// Waits for a file that a started program writes; its content, or nothing
// when it did not appear in a generous time.
std::string WaitForFile(const std::string& Path) {
    // 400 rounds of 50 ms allow about 20 seconds, but a finished file ends the wait at once. A
    // file that never gets its last line counts as missing.
    for (int i = 0; i < 400; ++i) {
        if (std::filesystem::exists(Path)) {
            // The program may still be writing: wait for its last line.
            const std::string text = testsupport::ReadFileText(Path);
            if (text.find("-hidden\n") != std::string::npos) {
                return text;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

TEST(AutoStart, EntryValidatesAndStartsTheProgramWithItsPathIntact) {
    const std::string validate = platform::FindProgram("desktop-file-validate");
    const std::string gio = platform::FindProgram("gio");
    ASSERT_FALSE(validate.empty()) << "scripts/setup installs desktop-file-utils";
    ASSERT_FALSE(gio.empty()) << "scripts/setup installs libglib2.0-bin";
    const std::string home = testsupport::CurrentHome();
    const std::string record = home + "arguments.txt";
    // GLib cannot load an entry whose program path holds "%" (it looks for
    // the program before it collapses "%%"): that one is only validated.
    const struct {
        const char* Folder;
        bool Start;
    } cases[] = {
        {"My Apps", true}, {"a\"b$c\\d`e 'f' (g) #h", true}, {"größe", true}, {"tab\there", true},
        {"100%", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder);
        const std::string folder = home + c.Folder + "/";
        std::filesystem::create_directories(folder);
        const std::string program = folder + "prog";
        // The shell's printf repeats its format for each argument, so the path and each argument
        // get a line of their own. The record's path stands in single quotes and must not hold one
        // itself.
        testsupport::WriteFileText(program,
                                   "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record + "'\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);

        // Each case writes the same entry name, so it replaces the entry of the case before.
        platform::WriteAutoStartEntry("RoundTrip", "Round Trip", program, {"-hidden"});
        const std::string entry = platform::AutoStartEntryPath("RoundTrip");
        EXPECT_EQ(entry, platform::XdgConfigHome() + "autostart/RoundTrip.desktop");
        const platform::ProcessResult checked = platform::RunProcess(validate, {entry});
        EXPECT_EQ(checked.ExitCode, 0) << checked.Output;
        // The validator can print warnings and still exit with 0, so its output must be empty too.
        EXPECT_EQ(checked.Output, "");
        if (c.Start) {
            // An old record would satisfy WaitForFile at once with the previous case's path.
            std::filesystem::remove(record);
            const platform::ProcessResult launched = platform::RunProcess(gio, {"launch", entry});
            EXPECT_EQ(launched.ExitCode, 0);
            EXPECT_EQ(WaitForFile(record), program + "\n-hidden\n");
        }
    }
}

TEST(AutoStart, ReplacesWithoutLeavingFilesBesideAndRemoves) {
    platform::WriteAutoStartEntry("Quillfen", "Quillfen", "/opt/One", {"-hidden"});
    platform::WriteAutoStartEntry("Quillfen", "Quillfen", "/opt/Two", {"-hidden"});
    const std::string entry = platform::AutoStartEntryPath("Quillfen");
    EXPECT_EQ(testsupport::ReadFileText(entry),
              "[Desktop Entry]\nType=Application\nName=Quillfen\nExec=\"/opt/Two\" -hidden\n");
    const auto folder = std::filesystem::path(entry).parent_path();
    // Counts the files in the folder: a temporary file left by either write would make it two. The
    // folder must hold no other entries beforehand.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
    platform::RemoveAutoStartEntry("Quillfen");
    EXPECT_FALSE(std::filesystem::exists(entry));
    // Removing an entry that is already gone is no error.
    EXPECT_NO_THROW(platform::RemoveAutoStartEntry("Quillfen"));
}

} // namespace
