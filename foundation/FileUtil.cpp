#include "foundation/FileUtil.h"

#include "platform/ProgramFolder.h"
#include "platform/ShellNotify.h"
#include "platform/TempFiles.h"
#include "platform/UserFolders.h"

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

// The folder above `path`: a final "/" is skipped, then everything from the
// last "/" on is cut ("/a/b/" and "/a/b" give "/a"; "/a" gives "").
std::string ParentOf(std::string path) {
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    path.erase(slash == std::string::npos ? 0 : slash);
    return path;
}

// The user folder `base` + `name` + "/", created with its parents when
// `create` is set; nothing when `base` is not known.
std::optional<std::string> NamedFolderIn(const std::optional<std::string>& base,
                                         const std::string& name, bool create) {
    if (!base)
        return std::nullopt;
    std::string folder = IncludeTrailingSlash(*base + name);
    if (create) {
        std::error_code error;
        fs::create_directories(folder, error);
    }
    return folder;
}

} // namespace

bool ForceDirectoriesNotify(const std::string& Path) {
    if (Path.empty())
        return false;
    std::string existing = Path;
    while (!existing.empty() && !IsFolder(existing))
        existing = ParentOf(existing);
    std::error_code error;
    fs::create_directories(Path, error);
    for (std::string created = Path; created.size() > existing.size(); created = ParentOf(created))
        platform::NotifyShellChange(platform::ShellChange::FolderCreated, created);
    return IsFolder(Path);
}

bool DeleteFileNotify(const std::string& FileName) {
    const bool deleted = ::unlink(FileName.c_str()) == 0;
    platform::NotifyShellChange(platform::ShellChange::ItemDeleted, FileName);
    return deleted;
}

bool RemoveDirNotify(const std::string& Folder) {
    const bool removed = ::rmdir(Folder.c_str()) == 0;
    platform::NotifyShellChange(platform::ShellChange::FolderRemoved, Folder);
    return removed;
}

int64_t FileSizeByName(const std::string& FileName) {
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return ok ? static_cast<int64_t>(info.st_size) : -1;
}

std::string UniqueFolderName(std::string_view Name) {
    std::string name(Name);
    if (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return NumberedWhileTaken(name,
                              [](const std::string& candidate) { return IsFolder(candidate); });
}

std::string NumberedWhileTaken(const std::string& Base,
                               const std::function<bool(const std::string&)>& Taken) {
    if (!Taken(Base))
        return Base;
    for (int number = 2;; ++number) {
        std::string candidate = Base + "(" + std::to_string(number) + ")";
        if (!Taken(candidate))
            return candidate;
    }
}

std::string GetTempFolder() {
    std::error_code error;
    std::string folder = platform::TempFolder(error);
    if (folder.empty())
        throw EInOutError("Error finding temporary folder", error.value());
    return folder;
}

std::string CreateTempFileName(const std::string& Prefix) {
    std::error_code error;
    std::string name = platform::CreateTempFile(Prefix, error);
    if (name.empty())
        throw EInOutError("Error creating temporary file", error.value());
    return name;
}

void GetUserFolders(const std::string& Name, std::string& DataFolder,
                    std::string& DocumentsFolder) {
    const auto data = NamedFolderIn(platform::ApplicationDataFolder(true), Name, true);
    DataFolder = data ? *data : platform::ProgramFolder();
    // The folder for the copies is only named: the first site made in it
    // creates it, so that a fresh account gets no empty folder it did not
    // ask for.
    const auto documents = NamedFolderIn(platform::DocumentsFolder(true), Name, false);
    if (documents) {
        DocumentsFolder = *documents;
    } else {
        // In place of a fixed folder on the system drive: the home folder,
        // which the user can always write to.
        const std::string Home = platform::HomeFolder();
        DocumentsFolder = (Home.empty() ? std::string("/") : Home) + Name + "/";
    }
}
