/*
 * Puts an item in the trash by renaming it, so the trash chosen has to lie on the item's own file
 * system. The path is first made absolute, then its device number decides between the home trash
 * and one at the top of the item's mount. A .trashinfo record holding the original path and the
 * time is written before the item moves, and is taken back if the move fails. Failures travel
 * through std::error_code, mostly built from errno, which must be read before another system call
 * can change it.
 */
#include "platform/Trash.h"

#include "platform/UserFolders.h"

#include <QByteArray>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

namespace fs = std::filesystem;

std::error_code LastError() {
    return std::error_code(errno, std::generic_category());
}

// Succeeds for a folder made now or already there; an existing one keeps the mode it has. errno is
// tested before lstat runs, as lstat may overwrite it.
bool MakePrivateFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) == 0) {
        return true;
    }
    struct stat info {};
    return errno == EEXIST && lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A trash folder, and the folder that relative Path keys in its info files are
// taken from (empty when they are absolute).
struct TrashPlace {
    std::string Folder;
    std::string Base;
};

// The nearest existing folder at or above path.
std::string ExistingAncestor(std::string path) {
    struct stat info {};
    while (!path.empty() && stat(path.c_str(), &info) != 0) {
        path = fs::path(path).parent_path().string();
    }
    return path.empty() ? "/" : path;
}

// The top of the mount that holds the folder `start` (which exists).
std::string MountTop(const std::string& start, dev_t device) {
    // Climbs while the parent is on the same device. For a start of /mnt/usb/a with a mount at
    // /mnt/usb, the parent /mnt has another device number, so the result is /mnt/usb. The root is
    // its own parent, which ends the loop there.
    fs::path top(start);
    for (;;) {
        const fs::path parent = top.parent_path();
        struct stat info {};
        if (parent == top || stat(parent.c_str(), &info) != 0 || info.st_dev != device) {
            return top.string();
        }
        top = parent;
    }
}

bool FindTrash(const std::string& item, dev_t device, TrashPlace& place, std::error_code& error) {
    const std::string dataHome = XdgDataHome();
    if (dataHome.empty()) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return false;
    }
    struct stat homeInfo {};
    // The data folder may not exist yet, so the device is taken from its nearest existing
    // ancestor, where it would be created.
    if (stat(ExistingAncestor(dataHome).c_str(), &homeInfo) == 0 && homeInfo.st_dev == device) {
        // This error is not looked at: if the parents are missing, making the trash folder below
        // fails and reports it.
        std::error_code ec;
        fs::create_directories(dataHome, ec);
        place.Folder = dataHome + "Trash";
        place.Base.clear();
        if (!MakePrivateFolder(place.Folder)) {
            error = LastError();
            return false;
        }
        return true;
    }
    const std::string top = MountTop(fs::path(item).parent_path().string(), device);
    const std::string uid = std::to_string(getuid());
    // A top of "/" becomes an empty prefix, so that the names below begin with one slash and not
    // two.
    const std::string prefix = top == "/" ? std::string() : top;
    place.Base = top;
    // A shared .Trash counts only as a real folder (no link) with the sticky
    // bit, so other users cannot swap the per-user folder inside it.
    struct stat shared {};
    const std::string sharedTrash = prefix + "/.Trash";
    if (lstat(sharedTrash.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) != 0) {
        place.Folder = sharedTrash + "/" + uid;
        if (MakePrivateFolder(place.Folder)) {
            return true;
        }
    }
    place.Folder = prefix + "/.Trash-" + uid;
    // MakePrivateFolder also accepts a folder that was already there, so its owner is checked
    // before anything is put in it.
    struct stat own {};
    if (MakePrivateFolder(place.Folder) && lstat(place.Folder.c_str(), &own) == 0 &&
        own.st_uid == getuid()) {
        return true;
    }
    error = std::make_error_code(std::errc::cross_device_link);
    return false;
}

std::string DeletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// A short write counts as failure, and the caller then drops the info file.
bool WriteAll(int fd, const std::string& text) {
    return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

} // namespace

namespace {

// Works on the text of the path and resolves no links, so a link can be trashed itself. Trailing
// slashes go because "/a/b/" would otherwise have an empty filename() and "/a/b" as its
// parent_path().
std::string AbsoluteItem(const std::string& path, std::error_code& error) {
    std::string item = fs::absolute(fs::path(path), error).lexically_normal().string();
    while (item.size() > 1 && item.back() == '/') {
        item.pop_back();
    }
    return item;
}

} // namespace

std::string MoveToTrash(const std::string& path, std::error_code& error,
                        const std::string& asPath) {
    error.clear();
    const std::string item = AbsoluteItem(path, error);
    if (error) {
        return {};
    }
    const std::string shown = asPath.empty() ? item : AbsoluteItem(asPath, error);
    if (error || shown.empty() || shown == "/") {
        error = error ? error : std::make_error_code(std::errc::invalid_argument);
        return {};
    }
    struct stat itemInfo {};
    if (lstat(item.c_str(), &itemInfo) != 0) {
        error = LastError();
        return {};
    }
    TrashPlace place;
    if (!FindTrash(item, itemInfo.st_dev, place, error)) {
        return {};
    }
    const std::string files = place.Folder + "/files/";
    const std::string info = place.Folder + "/info/";
    if (!MakePrivateFolder(files) || !MakePrivateFolder(info)) {
        error = LastError();
        return {};
    }
    std::string original = shown;
    if (!place.Base.empty() && place.Base != "/" &&
        shown.compare(0, place.Base.size() + 1, place.Base + "/") == 0) {
        original = shown.substr(place.Base.size() + 1);
    }
    // Encoding keeps slashes readable but turns a space into %20 and a line break into %0A, so a
    // file name cannot add lines of its own to the record.
    const std::string content =
        "[Trash Info]\nPath=" +
        QByteArray::fromStdString(original).toPercentEncoding("/").toStdString() +
        "\nDeletionDate=" + DeletionDate() + "\n";

    const fs::path name = fs::path(shown).filename();
    const std::string stem = name.stem().string();
    const std::string extension = name.extension().string();
    // Only the last extension is split off: a.tar.gz is followed by a.tar.2.gz, then a.tar.3.gz.
    // The loop ends with a successful move or an error other than a taken name.
    for (int number = 1;; ++number) {
        const std::string candidate =
            number == 1 ? name.string() : stem + "." + std::to_string(number) + extension;
        const std::string infoName = info + candidate + ".trashinfo";
        // The info file is made first and exclusively: it reserves the name
        // against other programs trashing at the same moment.
        const int fd = open(infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            error = LastError();
            return {};
        }
        // The record is flushed to disk before the item is renamed, so the place to restore it to
        // is stored first.
        const bool written = WriteAll(fd, content) && fsync(fd) == 0;
        close(fd);
        // rename would silently replace an existing file of that name, so files/ is checked as
        // well as info/.
        struct stat clash {};
        if (written && lstat((files + candidate).c_str(), &clash) == 0) {
            unlink(infoName.c_str()); // a stray entry without info: leave it alone
            continue;
        }
        if (!written || rename(item.c_str(), (files + candidate).c_str()) != 0) {
            // The error is captured before unlink, which could change errno. Removing the record
            // frees the reserved name.
            error = written ? LastError() : std::make_error_code(std::errc::io_error);
            unlink(infoName.c_str());
            return {};
        }
        return files + candidate;
    }
}

} // namespace platform
