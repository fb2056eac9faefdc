/*
 * Checks that MoveToTrash follows the freedesktop.org trash layout: the item goes to files/, and a
 * .trashinfo file of the same name in info/ records its original path and the time. A test creates
 * an item, moves it and then compares both halves, the second through ExpectInfo. Most work
 * happens below CurrentHome; the mount test uses /dev/shm itself and therefore has to clean up
 * there.
 */
#include "platform/Trash.h"

#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string HomeTrash() {
    return testsupport::CurrentHome() + ".local/share/Trash/";
}

// A first save leaves no backup beside the file, so a folder filled through this helper holds just
// the files it names.
void MakeFile(const std::string& name, const std::string& content) {
    platform::ReplaceFileSafely(name, content);
}

// Whether text is a local time stamp like 2004-08-31T22:32:08.
bool IsDeletionDate(const std::string& text) {
    // In the form a 'd' means one digit and every other character means itself. Only the shape is
    // checked, so 9999-99-99T99:99:99 would pass too. The length is compared first because the
    // loop indexes text by the form's size.
    const std::string form = "dddd-dd-ddTdd:dd:dd";
    if (text.size() != form.size()) {
        return false;
    }
    for (size_t i = 0; i < form.size(); ++i) {
        const bool ok = form[i] == 'd' ? (text[i] >= '0' && text[i] <= '9') : text[i] == form[i];
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The .trashinfo file holds the original path and the deletion date.
void ExpectInfo(const std::string& infoFile, const std::string& path) {
    const auto text = platform::ReadFileBytes(infoFile);
    ASSERT_TRUE(text.has_value()) << infoFile;
    const std::string head = "[Trash Info]\nPath=" + path + "\nDeletionDate=";
    ASSERT_EQ(text->substr(0, head.size()), head) << *text;
    // If the text ended right after the head, its last character '=' would stop the test here,
    // before the length below (size minus head minus 1 for the newline) could wrap around.
    ASSERT_EQ(text->back(), '\n');
    EXPECT_TRUE(IsDeletionDate(text->substr(head.size(), text->size() - head.size() - 1))) << *text;
}

TEST(Trash, AFileGoesToTheHomeTrashWithItsInfo) {
    const std::string folder = testsupport::MakeTempFolder("site");
    // The space, "&" and "%" stay as they are in files/ but become %20, %26 and %25 in the info
    // file. The percent sign must be encoded too, or the path could not be decoded again.
    const std::string file = folder + "my page & 100%.html";
    MakeFile(file, "page");
    std::error_code error;
    const std::string trashed = platform::MoveToTrash(file, error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(trashed, HomeTrash() + "files/my page & 100%.html");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(platform::ReadFileBytes(trashed), "page");
    ExpectInfo(HomeTrash() + "info/my page & 100%.html.trashinfo",
               folder + "my%20page%20%26%20100%25.html");
    struct stat info {};
    ASSERT_EQ(stat((HomeTrash() + "files").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Trashes the same two names three times. The number starts at 2 and goes before the extension, so
// index.html is followed by index.2.html and index.3.html, while images, having no extension,
// becomes images.2 and images.3.
TEST(Trash, FoldersAndNameClashes) {
    std::vector<std::string> trashed;
    for (int i = 0; i < 3; ++i) {
        const std::string folder = testsupport::MakeTempFolder("site");
        MakeFile(folder + "index.html", "page " + std::to_string(i));
        fs::create_directories(folder + "images/sub");
        MakeFile(folder + "images/sub/a.png", "png " + std::to_string(i));
        std::error_code error;
        trashed.push_back(platform::MoveToTrash(folder + "index.html", error));
        ASSERT_FALSE(error) << error.message();
        // The trailing slash must not lead to an empty name in files/, nor appear in the recorded
        // path.
        trashed.push_back(platform::MoveToTrash(folder + "images/", error));
        ASSERT_FALSE(error) << error.message();
        EXPECT_FALSE(fs::exists(folder + "images"));
        // The info file has to carry the number given in files/, so its name is taken from the
        // returned path. In the second round it is images.2.trashinfo, while the path inside still
        // ends in "images".
        ExpectInfo(HomeTrash() + "info/" + fs::path(trashed.back()).filename().string() +
                       ".trashinfo",
                   folder + "images");
    }
    const std::string files = HomeTrash() + "files/";
    EXPECT_EQ(trashed, (std::vector<std::string>{files + "index.html", files + "images",
                                                 files + "index.2.html", files + "images.2",
                                                 files + "index.3.html", files + "images.3"}));
    EXPECT_EQ(platform::ReadFileBytes(files + "index.2.html"), "page 1");
    EXPECT_EQ(platform::ReadFileBytes(files + "images.3/sub/a.png"), "png 2");
}

TEST(Trash, AStrayEntryWithoutInfoIsNotOverwritten) {
    const std::string folder = testsupport::MakeTempFolder("site");
    fs::create_directories(HomeTrash() + "files");
    MakeFile(HomeTrash() + "files/a.txt", "stray");
    MakeFile(folder + "a.txt", "mine");
    std::error_code error;
    // A name that is free in info/ is not enough: files/a.txt is taken, so the item moves on to
    // a.2.txt.
    EXPECT_EQ(platform::MoveToTrash(folder + "a.txt", error), HomeTrash() + "files/a.2.txt");
    EXPECT_EQ(platform::ReadFileBytes(HomeTrash() + "files/a.txt"), "stray");
    // An info file left under the rejected name would describe the stray entry as if it were the
    // item just trashed.
    EXPECT_FALSE(fs::exists(HomeTrash() + "info/a.txt.trashinfo"));
}

TEST(Trash, AMissingItemIsAnError) {
    std::error_code error;
    EXPECT_EQ(platform::MoveToTrash(testsupport::CurrentHome() + "nothing.txt", error), "");
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    // A failed move must not leave an info file for an item that never arrived.
    EXPECT_FALSE(fs::exists(HomeTrash() + "info/nothing.txt.trashinfo"));
}

// An item on another file system goes to the trash at the top of that mount,
// with its path relative to the top. /dev/shm is usually such a mount.
TEST(Trash, AnItemOnAnotherMountUsesThatMountsTrash) {
    struct stat home {};
    struct stat shm {};
    // With equal st_dev both places are on one file system, and the item would go to the home
    // trash instead.
    if (stat(testsupport::CurrentHome().c_str(), &home) != 0 || stat("/dev/shm", &shm) != 0 ||
        home.st_dev == shm.st_dev || access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "no separate writable mount at /dev/shm";
    }
    const std::string top = "/dev/shm";
    const std::string uid = std::to_string(getuid());
    struct stat shared {};
    // A shared .Trash counts only if it is a real folder with the sticky bit; lstat keeps a
    // symbolic link from passing as one. For user 1000 the result is /dev/shm/.Trash/1000,
    // otherwise /dev/shm/.Trash-1000.
    const bool sharedTrash = lstat((top + "/.Trash").c_str(), &shared) == 0 &&
                             S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX) != 0;
    const std::string trash = sharedTrash ? top + "/.Trash/" + uid : top + "/.Trash-" + uid;
    // Must be noted before the move, which may create this folder; the cleanup leaves a trash that
    // was already there.
    const bool trashExisted = fs::exists(trash);

    // mkdtemp writes the final name over the X characters, so it needs a writable array.
    char pattern[] = "/dev/shm/tarnwick-trash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string name = fs::path(folder).filename().string();
    MakeFile(folder + "/x.txt", "x");
    std::error_code error;
    const std::string trashed = platform::MoveToTrash(folder, error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(trashed, trash + "/files/" + name);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(platform::ReadFileBytes(trash + "/files/" + name + "/x.txt"), "x");
    ExpectInfo(trash + "/info/" + name + ".trashinfo", name);

    std::error_code ignored;
    fs::remove_all(trash + "/files/" + name, ignored);
    fs::remove(trash + "/info/" + name + ".trashinfo", ignored);
    fs::remove_all(folder, ignored);
    // fs::remove deletes a folder only when it is empty, so the inner folders go first, and one
    // that holds another item stays. The error code keeps such a refusal from throwing.
    if (!trashExisted) {
        fs::remove(trash + "/files", ignored);
        fs::remove(trash + "/info", ignored);
        fs::remove(trash, ignored);
    }
}

} // namespace
