/*
 * Proves that replacing a file leaves either the complete old content or the complete new content
 * under its name, whatever step goes wrong. The first tests use the real file system in a fresh
 * temp folder and read back the file, its temporary file, its backup and its mode, which depend on
 * FileAccess and FileRole. The fixture tests swap single entries of the call table behind
 * CurrentSafeFileCalls, so that a write, flush, link or rename fails at a chosen step. That table
 * is shared, so the fixture keeps a copy and restores it after the test body.
 */
#include "platform/SafeFile.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Only the last dot of the last path component counts. The dot in the folder "/a.b/" is left
// alone, so "Sites" gains ".bak", and "x.tar.gz" loses just ".gz".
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
    EXPECT_FALSE(fs::exists(folder + "NewData.dat.bak"));

    ASSERT_TRUE(platform::ReplaceFileSafely(file, "two"));
    EXPECT_EQ(testsupport::ReadFileText(file), "two");
    EXPECT_EQ(testsupport::ReadFileText(folder + "NewData.dat.bak"), "one");
    EXPECT_FALSE(fs::exists(folder + "NewData.dat.tmp"));
}

TEST(SafeFile, AnAbortedOrFailedWriteKeepsTheOldFile) {
    const std::string folder = testsupport::MakeTempFolder();
    const std::string file = folder + "List.dat";
    ASSERT_TRUE(platform::ReplaceFileSafely(file, "good"));
    {
        // The block ends the writer's life before the checks below, so it is the destructor that
        // has to remove the temporary file.
        platform::SafeFileWriter writer(file);
        writer.Write("half");
        // Destroyed without Commit, as when the caller's writer throws.
    }
    EXPECT_EQ(testsupport::ReadFileText(file), "good");
    EXPECT_FALSE(fs::exists(folder + "List.dat.tmp"));

    platform::SafeFileWriter writer(file);
    writer.Write("partial");
    writer.Abort();
    // Abort is final: a later Commit returns false and cannot bring "partial" into place.
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(testsupport::ReadFileText(file), "good");
}

TEST(SafeFile, AFolderThatCannotBeWrittenReportsFailure) {
    const std::string folder = testsupport::MakeTempFolder();
    // The parent "missing/" does not exist, so no temporary file can be opened beside the target.
    // The constructor does not throw for this; the caller learns it from Ok or, at the latest,
    // from Commit.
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
    testsupport::WriteFileText(folder + "Secret.dat.tmp", "old");
    // Sets the starting mode whatever the umask is. Under a strict umask the stale file could
    // already be 0600, and the test would prove nothing.
    ASSERT_EQ(::chmod((folder + "Secret.dat.tmp").c_str(), 0644), 0);

    platform::SafeFileWriter writer(file, platform::FileAccess::OwnerOnly);
    ASSERT_TRUE(writer.Ok());
    struct stat info {};
    // Looked at before the first Write: the content must not be readable by others even while it
    // still sits in the temporary file. The mask 0777 drops the file type bits of st_mode.
    ASSERT_EQ(::stat(writer.TempPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    writer.Write("value");
    ASSERT_TRUE(writer.Commit());

    // Checked again under the final name, because a rename carries the temporary file's own mode
    // along.
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(testsupport::ReadFileText(file), "value");
}

TEST(SafeFile, ASiteFileLeavesItsTmpAndBakNamesAlone) {
    const std::string folder = testsupport::MakeTempFolder();
    const std::string page = folder + "a.html";
    testsupport::WriteFileText(page, "old page");
    testsupport::WriteFileText(folder + "a.tmp", "a downloaded file");
    testsupport::WriteFileText(folder + "a.bak", "another downloaded file");

    // With this role the names a.tmp and a.bak may be content of the site, so the writer has to
    // pick another temporary name and keep no backup.
    platform::SafeFileWriter writer(page, platform::FileAccess::Shared,
                                    platform::FileRole::SiteFile);
    ASSERT_TRUE(writer.Ok());
    EXPECT_NE(writer.TempPath(), folder + "a.tmp");
    writer.Write("new page");
    ASSERT_TRUE(writer.Commit());

    EXPECT_EQ(testsupport::ReadFileText(page), "new page");
    EXPECT_EQ(testsupport::ReadFileText(folder + "a.tmp"), "a downloaded file");
    EXPECT_EQ(testsupport::ReadFileText(folder + "a.bak"), "another downloaded file");
    // The three entries are the page and the two downloads. A leftover temporary file or a backup
    // under some other name would make it four.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

TEST(SafeFile, AnAbortedSiteFileLeavesNothingBehind) {
    const std::string folder = testsupport::MakeTempFolder();
    const std::string page = folder + "b.html";
    testsupport::WriteFileText(page, "kept");
    {
        platform::SafeFileWriter writer(page, platform::FileAccess::Shared,
                                        platform::FileRole::SiteFile);
        writer.Write("half");
    }
    EXPECT_EQ(testsupport::ReadFileText(page), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

} // namespace

// By default the suffix is added to the whole file name, so rss.xml and rss.dat each have a
// backup. StemNamedDataFile swaps the extension instead, giving NewData.bak, which works only
// where a single file uses that stem: two of them would overwrite each other's backup.
TEST(SafeFile, FilesOfOneStemKeepTheirOwnBackupsUnlessTheStemNamesIt) {
    const std::string folder = testsupport::MakeTempFolder();
    for (const char* name : {"rss.xml", "rss.dat"}) {
        ASSERT_TRUE(platform::ReplaceFileSafely(folder + name, std::string(name) + " 1"));
        // The second save is what creates the backup, holding the " 1" text of the first.
        ASSERT_TRUE(platform::ReplaceFileSafely(folder + name, std::string(name) + " 2"));
    }
    EXPECT_EQ(testsupport::ReadFileText(folder + "rss.xml.bak"), "rss.xml 1");
    EXPECT_EQ(testsupport::ReadFileText(folder + "rss.dat.bak"), "rss.dat 1");

    const std::string file = folder + "NewData.dat";
    const auto role = platform::FileRole::StemNamedDataFile;
    ASSERT_TRUE(platform::ReplaceFileSafely(file, "one", platform::FileAccess::Shared, role));
    platform::SafeFileWriter writer(file, platform::FileAccess::Shared, role);
    EXPECT_EQ(writer.TempPath(), folder + "NewData.tmp");
    EXPECT_EQ(writer.BackupPath(), folder + "NewData.bak");
    writer.Write("two");
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(testsupport::ReadFileText(folder + "NewData.bak"), "one");
    // Six entries: rss.xml, rss.dat and NewData.dat with one backup each, and no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 6);
}

// Replaces the system calls of the safe replace for one test and puts the
// real ones back afterwards.
class SafeFileFailures : public ::testing::Test {
protected:
    // Runs even when an assertion ended the test body early. Some replaced calls hold a pointer to
    // this fixture, so they must not stay in the table once it is gone.
    void TearDown() override { platform::CurrentSafeFileCalls() = Real; }

    // Makes the first rename onto `name` fail: the one that would put the new
    // file in place. A later one (putting the old file back) works.
    void FailRenameOnto(const std::string& name) {
        // The closure owns a copy of the name and its own flag, hence mutable. Each call of
        // FailRenameOnto therefore arms one new failure.
        platform::CurrentSafeFileCalls().Rename =
            [this, name, failed = false](const char* from, const char* to) mutable {
                // Compares the text of the path, so the name must be spelled exactly as the writer
                // passes it to Rename.
                if (name == to && !failed) {
                    failed = true;
                    errno = EIO;
                    return -1;
                }
                // Goes to the saved call and not through the table, where this lambda would call
                // itself without end.
                return Real.Rename(from, to);
            };
    }
    // A file system without hard links.
    static void FailLinks() {
        // EPERM is what link reports on a file system that does not support hard links.
        platform::CurrentSafeFileCalls().Link = [](const char*, const char*) {
            errno = EPERM;
            return -1;
        };
    }

    // A data file with a current version and a backup, and the names beside it.
    void MakeFile() {
        // The first save creates the file and the second turns its text into Data.dat.bak. A
        // failed ASSERT in here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(platform::ReplaceFileSafely(File, "old backup"));
        ASSERT_TRUE(platform::ReplaceFileSafely(File, "current"));
    }
    // Replaces the file with "new" and says whether Commit reported success.
    bool Replace() {
        platform::SafeFileWriter writer(File);
        writer.Write("new");
        // The result is fixed before the writer is destroyed, and its destructor has run by the
        // time the caller looks at the folder.
        return writer.Commit();
    }
    // What the folder holds, name by name, to compare with the expected state.
    std::vector<std::pair<std::string, std::string>> Contents() const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : fs::directory_iterator(Folder)) {
            files.emplace_back(entry.path().filename().string(),
                               testsupport::ReadFileText(entry.path().string()));
        }
        // A directory iterator promises no order, so the entries are sorted by name to match a
        // literal list.
        std::sort(files.begin(), files.end());
        return files;
    }

    // Members are set up in this order: the calls are copied before a test can replace them, and
    // File is built from Folder.
    const platform::SafeFileCalls Real = platform::CurrentSafeFileCalls();
    const std::string Folder = testsupport::MakeTempFolder();
    const std::string File = Folder + "Data.dat";
};

using Files = std::vector<std::pair<std::string, std::string>>;

TEST_F(SafeFileFailures, AFailedWriteOrFlushIsReportedAndChangesNothing) {
    MakeFile();
    const Files before = {{"Data.dat", "current"}, {"Data.dat.bak", "old backup"}};
    // Only Write fails. The temporary file is still really created, so comparing the whole folder
    // also shows that it was removed.
    platform::CurrentSafeFileCalls().Write = [](std::FILE*, std::string_view) { return false; };
    EXPECT_FALSE(Replace());
    EXPECT_EQ(Contents(), before);

    // Brings back the real Write first, so that the next failure comes from the flush alone.
    platform::CurrentSafeFileCalls() = Real;
    platform::CurrentSafeFileCalls().Sync = [](int) {
        errno = EIO;
        return -1;
    };
    EXPECT_FALSE(Replace());
    EXPECT_EQ(Contents(), before);
}

TEST_F(SafeFileFailures, AFailedFinalRenameKeepsTheCurrentFile) {
    MakeFile();
    // Armed after MakeFile, whose own saves rename onto the same name and would use up the one
    // failure.
    FailRenameOnto(File);
    EXPECT_FALSE(Replace());
    EXPECT_EQ(testsupport::ReadFileText(File), "current");
    EXPECT_FALSE(fs::exists(File + ".tmp"));
}

TEST_F(SafeFileFailures, WithoutHardLinksTheFileIsMovedAsideAndRestoredOnFailure) {
    MakeFile();
    FailLinks();
    // Commit still succeeds: the current file is renamed to Data.dat.bak, which replaces "old
    // backup", and then the new one takes its place.
    ASSERT_TRUE(Replace());
    EXPECT_EQ(Contents(), (Files{{"Data.dat", "new"}, {"Data.dat.bak", "current"}}));

    FailRenameOnto(File);
    EXPECT_FALSE(Replace());
    // The file was moved onto the backup name, overwriting "current", before the final rename
    // failed. Moving it back restores Data.dat but leaves no backup, so one entry remains.
    EXPECT_EQ(Contents(), (Files{{"Data.dat", "new"}}));
}

TEST_F(SafeFileFailures, ASiteFileWhoseRenameFailsLeavesNoTemporaryFile) {
    const std::string page = Folder + "a.html";
    testsupport::WriteFileText(page, "old page");
    FailRenameOnto(page);
    platform::SafeFileWriter writer(page, platform::FileAccess::Shared,
                                    platform::FileRole::SiteFile);
    writer.Write("new page");
    EXPECT_FALSE(writer.Commit());
    // The writer is still alive here, so Commit itself must have removed the temporary file, not
    // the destructor.
    EXPECT_EQ(Contents(), (Files{{"a.html", "old page"}}));
}

// A rewritten page of a copy is not flushed to disk, a program data file is;
// both reach their name only through the rename.
TEST_F(SafeFileFailures, OnlyACopiedFileSkipsTheFlushToDisk) {
    int syncs = 0;
    // Counts the flushes and still performs them. The counter is declared before the writer below,
    // so it outlives it.
    platform::CurrentSafeFileCalls().Sync = [this, &syncs](int fd) {
        ++syncs;
        return Real.Sync(fd);
    };
    const std::string page = Folder + "a.html";
    ASSERT_TRUE(platform::ReplaceFileSafely(page, "page", platform::FileAccess::Shared,
                                            platform::FileRole::CopiedFile));
    EXPECT_EQ(syncs, 0);
    EXPECT_EQ(Contents(), (Files{{"a.html", "page"}}));
    ASSERT_TRUE(platform::ReplaceFileSafely(File, "data"));
    EXPECT_EQ(syncs, 1);

    FailRenameOnto(page);
    platform::SafeFileWriter writer(page, platform::FileAccess::Shared,
                                    platform::FileRole::CopiedFile);
    writer.Write("new page");
    // If the page were written in place, its text would already be "new page" by now. The failed
    // rename leaving "page" shows that this role goes through a temporary file too.
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(testsupport::ReadFileText(page), "page");
}
