/*
 * Checks how the autostart entry is written and removed, on the real file system. The first test
 * compares the written file whole and then deletes it; the second puts obstacles where the entry
 * or its folder belongs and compares the error raised, and for a removal the logged cause too.
 */
#include "engine/TnwTimerComm.h"

#include "foundation/Logging.h"
#include "platform/AutoStart.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(TimerComm, RegistersTheProgramHiddenOnceAndRemovesIt) {
    TTimerComm comm("/opt/My Programs/Tarnwick");
    const std::string entry = platform::AutoStartEntryPath("Quillfen");
    comm.SetAutoStart();
    // A second call must leave one entry, not append another; the whole-file comparison below
    // would show a duplicate.
    comm.SetAutoStart();
    EXPECT_EQ(testsupport::ReadFileText(entry), "[Desktop Entry]\nType=Application\nName=Quillfen\n"
                                                "Exec=\"/opt/My Programs/Tarnwick\" -hidden\n");
    comm.RemoveAutoStart();
    EXPECT_FALSE(std::filesystem::exists(entry));
    // Removing an entry that is already gone is no error.
    EXPECT_NO_THROW(comm.RemoveAutoStart());
    // By default the entry starts the running executable.
    EXPECT_EQ(TTimerComm().ProgramPath(), std::filesystem::read_symlink("/proc/self/exe"));
}

TEST(TimerComm, FailuresRaiseTheirMessagesAndLogTheCause) {
    GetLog().SetFileName(testsupport::CurrentHome() + "Log.log");
    const std::string entry = platform::AutoStartEntryPath("Quillfen");
    const std::string folder = std::filesystem::path(entry).parent_path();

    // A program path no entry can hold.
    EXPECT_EQ(testsupport::ErrorMessage([] { TTimerComm("/opt/\xff").SetAutoStart(); }),
              "Error installing application to load at at startup");
    // The autostart folder is a file.
    testsupport::WriteFileText(folder, "in the way");
    EXPECT_EQ(testsupport::ErrorMessage([] { TTimerComm("/opt/T").SetAutoStart(); }),
              "Error installing application to load at at startup");
    // The plain file must go first, or the folders below could not be created in its place.
    std::filesystem::remove(folder);
    // The entry is a folder with something in it.
    std::filesystem::create_directories(entry + "/inside");
    EXPECT_EQ(testsupport::ErrorMessage([] { TTimerComm("/opt/T").RemoveAutoStart(); }),
              "Error removing the autostart entry " + entry +
                  " (Quillfen may still start when you log in)");
    EXPECT_NE(testsupport::ReadFileText(GetLog().FileName()).find("Cannot delete " + entry),
              std::string::npos);
    // The log outlives this test, so its file name is cleared for whatever runs next.
    GetLog().SetFileName("");
}

} // namespace
