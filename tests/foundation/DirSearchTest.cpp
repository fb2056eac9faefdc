/*
 * Runs TDirSearchEx over a small folder tree made anew for each test and compares the entries it
 * reports, in order. A search is set up through its setters and then stepped with FindNext, after
 * which the accessors describe the current entry until FindNext returns false. Calling a setter
 * starts the search over, which lets a test reuse one object with other settings. Collect does the
 * stepping and cuts the root off, so that expectations do not depend on the temporary folder's
 * name.
 */
#include "foundation/DirSearch.h"

#include "tests/support/TempHome.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& path, const std::string& content = "x") {
    // The stream does not create folders, so those for names such as sub2/deep/w.temp have to
    // exist first.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Everything a search reports, as folder-relative paths.
std::vector<std::string> Collect(TDirSearchEx& Search, const std::string& Root) {
    std::vector<std::string> Found;
    while (Search.FindNext()) {
        std::string Folder = Search.CurrentFolder();
        // Only the leading root is removed. A folder outside it stays in full and so shows up in a
        // failed comparison.
        if (Folder.starts_with(Root))
            Folder = Folder.substr(Root.size());
        Found.push_back(Folder + Search.FileName());
    }
    return Found;
}

class DirSearch : public testing::Test {
protected:
    void SetUp() override {
        Root = testsupport::MakeTempFolder("tree");
        // The names are created out of order on purpose for the comparison: the expected lists are
        // sorted within each folder, so the order must come from the search.
        for (const char* Name :
             {"b.txt", "a.temp", "c.temp", ".hidden.temp", "README", "sub2/z.temp",
              "sub2/deep/w.temp", "sub1/x.temp", "sub1/y.txt", ".git/q.temp"})
            WriteFile(Root + Name);
        // A link to a folder of the same tree: a search that followed it would report x.temp a
        // second time.
        fs::create_directory_symlink(Root + "sub1", Root + "link");
    }
    std::string Root;
};

TEST_F(DirSearch, RecursiveSearchIsBreadthFirstAndSkipsDotFoldersAndLinks) {
    TDirSearchEx Search;
    Search.SetPath(Root);
    Search.SetMask("*.temp");
    Search.SetRecursive(true);
    // The files of sub2 come before those of sub2/deep, as each level is finished first. A dot
    // file in the root is reported, although the dot folder .git is not entered.
    EXPECT_EQ(Collect(Search, Root),
              (std::vector<std::string>{".hidden.temp", "a.temp", "c.temp", "sub1/x.temp",
                                        "sub2/z.temp", "sub2/deep/w.temp"}));
    // Exhausted until a setter starts it over.
    EXPECT_FALSE(Search.FindNext());
    Search.SetRecursive(false);
    EXPECT_EQ(Collect(Search, Root),
              (std::vector<std::string>{".hidden.temp", "a.temp", "c.temp"}));
}

TEST_F(DirSearch, MaskItemsRunInTurnAndOwnFoldersDoNotRecurse) {
    TDirSearchEx Search;
    Search.SetPath(Root);
    Search.SetMask("*.txt;;" + Root + "sub2/*.temp;README;deep/*");
    Search.SetRecursive(true);
    EXPECT_EQ(Collect(Search, Root), (std::vector<std::string>{"b.txt", "sub1/y.txt", "sub2/z.temp",
                                                               "README", "sub2/deep/w.temp"}));
}

TEST_F(DirSearch, MasksMatchLikeFileMasks) {
    TDirSearchEx Search;
    Search.SetPath(Root);
    // This mask must also match README, which has no dot.
    Search.SetMask("*.*");
    EXPECT_EQ(Collect(Search, Root).size(), 5u); // every file, none of the folders
    Search.SetMask("");
    EXPECT_EQ(Search.Mask(), "*.*");
    Search.SetMask("R*");
    EXPECT_EQ(Collect(Search, Root), std::vector<std::string>{"README"});
    // b.txt fits the first item and must be listed just once, so the second item may not add it
    // again.
    Search.SetMask("?.txt;*.TXT");
    EXPECT_EQ(Collect(Search, Root), std::vector<std::string>{"b.txt"});
}

TEST_F(DirSearch, PathMayCarryAMaskOrNameAFolder) {
    TDirSearchEx Search;
    // The last part is no folder, so it is split off and becomes the mask. An existing folder, as
    // sub1 below, gets a closing slash instead.
    Search.SetPath(Root + "c.*");
    EXPECT_EQ(Search.Path(), Root);
    EXPECT_EQ(Search.Mask(), "c.*");
    EXPECT_EQ(Collect(Search, Root), std::vector<std::string>{"c.temp"});
    Search.SetPath(Root + "sub1");
    EXPECT_EQ(Search.Path(), Root + "sub1/");
    Search.SetMask("*");
    EXPECT_EQ(Collect(Search, Root), (std::vector<std::string>{"sub1/x.temp", "sub1/y.txt"}));
    Search.SetPath(Root + "missing/");
    // A folder that does not exist ends the search at once, without an exception.
    EXPECT_FALSE(Search.FindNext());
}

TEST_F(DirSearch, AttributesSelectEntries) {
    TDirSearchEx Search;
    Search.SetPath(Root);
    Search.SetAttributes(faDirectory);
    // Asking for folders leaves out plain files, but includes the dot folder and the link, which
    // counts as the folder it points to.
    EXPECT_EQ(Collect(Search, Root), (std::vector<std::string>{".git", "link", "sub1", "sub2"}));
    ASSERT_EQ(chmod((Root + "b.txt").c_str(), 0444), 0);
    Search.SetAttributes(faReadOnly | faArchive);
    // The first set selects entries and the required set narrows them: the other files have
    // faArchive too, but only b.txt is read-only.
    Search.SetRequiredAttributes(faReadOnly);
    ASSERT_TRUE(Search.FindNext());
    EXPECT_EQ(Search.FileName(), "b.txt");
    EXPECT_EQ(Search.Attr(), faReadOnly | faArchive);
    EXPECT_FALSE(Search.FindNext());
    Search.SetRequiredAttributes(faHidden);
    // The dot file is found although faHidden is not in the selected set, which still holds
    // faReadOnly and faArchive.
    ASSERT_TRUE(Search.FindNext());
    EXPECT_EQ(Search.FileName(), ".hidden.temp");
    EXPECT_EQ(Search.Attr(), faHidden | faArchive);
}

TEST_F(DirSearch, SizesAreSixtyFourBitAndTimesTwoSecondsLocal) {
    const std::string Big = Root + "big.bin";
    WriteFile(Big, "");
    // 5368709120 bytes do not fit in 32 bits; a size cut to them would read as 1073741824.
    fs::resize_file(Big, int64_t{5} << 30); // sparse: takes no room
    const std::time_t Odd = DateTimeToTimeT(EncodeDateTime(2020, 5, 17, 10, 20, 31, 0));
    const struct timespec Times[2] = {{Odd, 0}, {Odd, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Big.c_str(), Times, 0), 0);
    TDirSearchEx Search;
    Search.SetPath(Root + "big.bin");
    ASSERT_TRUE(Search.FindNext());
    EXPECT_EQ(Search.Size(), int64_t{5} << 30);
    // Times are kept in steps of two seconds, so second 31 reads as 30.
    EXPECT_DOUBLE_EQ(Search.LastWriteTime(), EncodeDateTime(2020, 5, 17, 10, 20, 30, 0));
    EXPECT_DOUBLE_EQ(Search.LastAccessTime(), EncodeDateTime(2020, 5, 17, 10, 20, 30, 0));
    // utimensat sets the access and modification times only, so no exact creation time can be
    // expected.
    EXPECT_GT(Search.CreationTime(), 0);
    const struct timespec Early[2] = {{86400, 0}, {86400, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Big.c_str(), Early, 0), 0);
    // Setting the path again restarts the search, so the changed times are read from the disk.
    Search.SetPath(Root + "big.bin");
    ASSERT_TRUE(Search.FindNext());
    EXPECT_EQ(Search.LastWriteTime(), 0); // before 1980: no two-second form
}

} // namespace
