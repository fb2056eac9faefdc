#include "platform/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string WithExtension(const std::string& path, const std::string& extension) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

namespace {

// Creates a new hidden file beside `path` (".<name>.<unique>") that no other
// file can already have, and returns its descriptor (-1 on failure).
int CreateUniqueSibling(const std::string& path, mode_t mode, std::string& created) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = folder + "." + name + "." + std::to_string(::getpid()) + "-" +
                  std::to_string(counter.fetch_add(1)) + ".part";
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

void SyncFolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

SafeFileWriter::SafeFileWriter(std::string path, FileAccess access, FileRole role)
    : FPath(std::move(path)), FRole(role) {
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    int fd = -1;
    if (role == FileRole::DataFile) {
        FTempPath = WithExtension(FPath, ".tmp");
        fd = ::open(FTempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    } else {
        fd = CreateUniqueSibling(FPath, mode, FTempPath);
    }
    if (fd < 0) {
        return;
    }
    // A stale ".tmp" keeps its old mode on O_TRUNC: narrow it before writing.
    if ((access == FileAccess::OwnerOnly && ::fchmod(fd, 0600) != 0) ||
        (FFile = ::fdopen(fd, "wb")) == nullptr) {
        ::close(fd);
        std::remove(FTempPath.c_str());
    }
}

SafeFileWriter::~SafeFileWriter() {
    Abort();
}

void SafeFileWriter::Write(std::string_view data) {
    if (!Ok() || data.empty()) {
        return;
    }
    if (std::fwrite(data.data(), 1, data.size(), FFile) != data.size()) {
        FFailed = true;
    }
}

bool SafeFileWriter::Commit() {
    if (FFile == nullptr) {
        return false;
    }
    bool ok = !FFailed && std::fflush(FFile) == 0 && ::fsync(::fileno(FFile)) == 0;
    ok = std::fclose(FFile) == 0 && ok;
    FFile = nullptr;
    if (!ok) {
        std::remove(FTempPath.c_str());
        return false;
    }
    if (FRole == FileRole::SiteFile) {
        if (std::rename(FTempPath.c_str(), FPath.c_str()) != 0) {
            std::remove(FTempPath.c_str());
            return false;
        }
        SyncFolderOf(FPath);
        return true;
    }
    const std::string backup = WithExtension(FPath, ".bak");
    std::remove(backup.c_str());
    // The current file becomes the backup through a second name, so that the
    // real name never goes missing: the rename below replaces it atomically.
    // The first save has no file to keep; that is not an error.
    if (::link(FPath.c_str(), backup.c_str()) != 0 && errno != ENOENT) {
        // A file system without hard links: fall back to moving it aside.
        std::rename(FPath.c_str(), backup.c_str());
    }
    if (std::rename(FTempPath.c_str(), FPath.c_str()) != 0) {
        if (::access(FPath.c_str(), F_OK) != 0) {
            std::rename(backup.c_str(), FPath.c_str());
        }
        std::remove(FTempPath.c_str());
        return false;
    }
    SyncFolderOf(FPath);
    return true;
}

void SafeFileWriter::Abort() {
    if (FFile != nullptr) {
        std::fclose(FFile);
        FFile = nullptr;
        std::remove(FTempPath.c_str());
    }
}

bool ReplaceFileSafely(const std::string& path, std::string_view content, FileAccess access) {
    SafeFileWriter writer(path, access);
    writer.Write(content);
    return writer.Commit();
}

} // namespace platform
