/*
 * Tries the file helpers on real files in temporary folders and checks both the returned value and
 * what is left on the disk. Creating and deleting report failure through a bool and the size
 * function through -1, whereas the temporary-file functions raise EInOutError. Tests that depend
 * on TMPDIR change it through a scoped object, and the user-folder tests work below the home
 * folder that testsupport supplies.
 */
#include "foundation/FileUtil.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

TEST(FileUtil, ForceDirectoriesCreatesEveryMissingLevel) {
    const std::string Root = testsupport::MakeTempFolder();
    EXPECT_TRUE(ForceDirectoriesNotify(Root + "a/b/"));
    EXPECT_TRUE(fs::is_directory(Root + "a/b"));
    // A folder that is already there counts as success, with or without the closing slash, so
    // callers need not check first.
    EXPECT_TRUE(ForceDirectoriesNotify(Root + "a/b"));
    EXPECT_TRUE(ForceDirectoriesNotify(Root + "a/c"));
    EXPECT_TRUE(fs::is_directory(Root + "a/c"));
    EXPECT_FALSE(ForceDirectoriesNotify(""));
    WriteFile(Root + "file", "x");
    // A plain file stands where a folder is needed, so the level below it cannot be made.
    EXPECT_FALSE(ForceDirectoriesNotify(Root + "file/sub"));
}

TEST(FileUtil, DeleteAndRemoveReportWhetherTheyDidIt) {
    const std::string Root = testsupport::MakeTempFolder();
    WriteFile(Root + "f.txt", "x");
    fs::create_directories(Root + "full/inner");
    fs::create_directory(Root + "empty");
    EXPECT_TRUE(DeleteFileNotify(Root + "f.txt"));
    EXPECT_FALSE(fs::exists(Root + "f.txt"));
    EXPECT_FALSE(DeleteFileNotify(Root + "f.txt"));
    // Each function keeps to its own kind: deleting a file must not remove a folder, even an empty
    // one.
    EXPECT_FALSE(DeleteFileNotify(Root + "empty"));
    EXPECT_TRUE(RemoveDirNotify(Root + "empty"));
    EXPECT_FALSE(fs::exists(Root + "empty"));
    // Only empty folders are removed; the contents must survive the refused call.
    EXPECT_FALSE(RemoveDirNotify(Root + "full"));
    EXPECT_TRUE(fs::exists(Root + "full/inner"));
}

TEST(FileUtil, FileSizeByName) {
    const std::string Root = testsupport::MakeTempFolder();
    // -1 covers both a missing entry and a folder, which keeps 0 free for an empty file.
    EXPECT_EQ(FileSizeByName(Root + "missing"), -1);
    EXPECT_EQ(FileSizeByName(Root), -1);
    WriteFile(Root + "small", "hello");
    EXPECT_EQ(FileSizeByName(Root + "small"), 5);
    WriteFile(Root + "big", "");
    fs::resize_file(Root + "big", int64_t{6} << 30); // sparse; past 32 bits
    EXPECT_EQ(FileSizeByName(Root + "big"), int64_t{6} << 30);
}

TEST(FileUtil, UniqueFolderName) {
    const std::string Root = testsupport::MakeTempFolder();
    EXPECT_EQ(UniqueFolderName(Root + "X/"), Root + "X");
    fs::create_directory(Root + "X");
    fs::create_directory(Root + "X(2)");
    // Numbering starts at 2 and takes the first free name: X and X(2) exist, so X(3) results. The
    // name is only proposed, not created, which is why the second call gives the same answer.
    EXPECT_EQ(UniqueFolderName(Root + "X/"), Root + "X(3)");
    EXPECT_EQ(UniqueFolderName(Root + "X"), Root + "X(3)");
}

TEST(FileUtil, TemporaryFolderAndFiles) {
    const std::string Temp = testsupport::MakeTempFolder("temp");
    {
        testsupport::ScopedEnvironment Variable("TMPDIR", Temp);
        EXPECT_EQ(GetTempFolder(), Temp);
        const std::string First = CreateTempFileName("tnw");
        const std::string Second = CreateTempFileName("tnw");
        EXPECT_NE(First, Second);
        EXPECT_TRUE(First.starts_with(Temp + "tnw")) << First;
        // Size 0 instead of -1 shows that the file was created along with its name, which keeps
        // the next call from choosing it again.
        EXPECT_EQ(FileSizeByName(First), 0);
        EXPECT_EQ(FileSizeByName(Second), 0);
    }
    // The folder named here does not exist, so both functions must raise.
    testsupport::ScopedEnvironment Missing("TMPDIR", Temp + "missing");
    try {
        GetTempFolder();
        // Reached only when no exception came; without it the test would pass silently.
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& Error) {
        EXPECT_EQ(Error.Message(), "Error finding temporary folder");
        EXPECT_NE(Error.ErrorCode(), 0);
    }
    try {
        CreateTempFileName("tnw");
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& Error) {
        EXPECT_EQ(Error.Message(), "Error creating temporary file");
    }
}

// The data folder is made at once; the folder for the copies only when a
// site needs it.
TEST(FileUtil, UserFoldersAreNamedBelowTheUsersFolders) {
    const std::string Home = testsupport::CurrentHome();
    std::string Data, Documents;
    GetUserFolders("Siteloom", Data, Documents);
    EXPECT_EQ(Data, Home + ".local/share/Siteloom/");
    EXPECT_TRUE(fs::is_directory(Data));
    // The name of the documents folder depends on the system's settings, so only its start and end
    // are checked.
    EXPECT_TRUE(Documents.starts_with(Home)) << Documents;
    EXPECT_TRUE(Documents.ends_with("/Siteloom/")) << Documents;
    EXPECT_FALSE(fs::exists(Documents));
}

TEST(FileUtil, UserDocumentsFallBackToTheHomeFolder) {
    const std::string Home = testsupport::CurrentHome();
    // A documents folder that cannot be made: below a plain file.
    WriteFile(Home + "plain", "");
    fs::create_directories(Home + ".config");
    // The C++ string keeps $HOME as it is, so the code that reads this file has to expand it. The
    // result lies below the plain file, where no folder can be made.
    WriteFile(Home + ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/plain/Docs\"\n");
    std::string Data, Documents;
    GetUserFolders("Siteloom", Data, Documents);
    EXPECT_EQ(Documents, Home + "Siteloom/");
    EXPECT_FALSE(fs::exists(Home + "Siteloom")); // named, not made
}

} // namespace
