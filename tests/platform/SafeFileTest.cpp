#include "platform/SafeFile.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(SafeFile, WithExtensionReplacesOnlyTheFileNamesExtension) {
    EXPECT_EQ(platform::WithExtension("/a/NewData.dat", ".tmp"), "/a/NewData.tmp");
    EXPECT_EQ(platform::WithExtension("/a.b/Sites", ".bak"), "/a.b/Sites.bak");
    EXPECT_EQ(platform::WithExtension("x.tar.gz", ".tmp"), "x.tar.tmp");
}

TEST(SafeFile, FirstSaveLeavesNoBackupAndSecondKeepsThePreviousVersion) {
    const std::string folder = testsupport::MakeTempFolder();
    const std::string file = folder + "NewData.dat";
    ASSERT_TRUE(platform::ReplaceFileSafely(file, "one"));
    EXPECT_EQ(testsupport::ReadFileText(file), "one");
    EXPECT_FALSE(fs::exists(folder + "NewData.bak"));

    ASSERT_TRUE(platform::ReplaceFileSafely(file, "two"));
    EXPECT_EQ(testsupport::ReadFileText(file), "two");
    EXPECT_EQ(testsupport::ReadFileText(folder + "NewData.bak"), "one");
    EXPECT_FALSE(fs::exists(folder + "NewData.tmp"));
}

TEST(SafeFile, AnAbortedOrFailedWriteKeepsTheOldFile) {
    const std::string folder = testsupport::MakeTempFolder();
    const std::string file = folder + "List.dat";
    ASSERT_TRUE(platform::ReplaceFileSafely(file, "good"));
    {
        platform::SafeFileWriter writer(file);
        writer.Write("half");
        // Destroyed without Commit, as when the caller's writer throws.
    }
    EXPECT_EQ(testsupport::ReadFileText(file), "good");
    EXPECT_FALSE(fs::exists(folder + "List.tmp"));

    platform::SafeFileWriter writer(file);
    writer.Write("partial");
    writer.Abort();
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(testsupport::ReadFileText(file), "good");
}

TEST(SafeFile, AFolderThatCannotBeWrittenReportsFailure) {
    const std::string folder = testsupport::MakeTempFolder();
    const std::string file = folder + "missing/List.dat";
    platform::SafeFileWriter writer(file);
    EXPECT_FALSE(writer.Ok());
    EXPECT_FALSE(writer.Commit());
    EXPECT_FALSE(fs::exists(file));
}

TEST(SafeFile, AnOwnerOnlyFileIsNeverWiderThan0600EvenOverAStaleTemp) {
    const std::string folder = testsupport::MakeTempFolder();
    const std::string file = folder + "Secret.dat";
    // A stale, world-readable ".tmp" from an earlier crash must not lend its mode.
    testsupport::WriteFileText(folder + "Secret.tmp", "old");
    ASSERT_EQ(::chmod((folder + "Secret.tmp").c_str(), 0644), 0);

    platform::SafeFileWriter writer(file, platform::FileAccess::OwnerOnly);
    ASSERT_TRUE(writer.Ok());
    struct stat info {};
    ASSERT_EQ(::stat(writer.TempPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    writer.Write("value");
    ASSERT_TRUE(writer.Commit());

    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(testsupport::ReadFileText(file), "value");
}

} // namespace
