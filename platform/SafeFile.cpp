#include "platform/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

SafeFileWriter::SafeFileWriter(std::string path, FileAccess access)
    : FPath(std::move(path)), FTempPath(WithExtension(FPath, ".tmp")) {
    if (access == FileAccess::Shared) {
        FFile = std::fopen(FTempPath.c_str(), "wbe");
        return;
    }
    const int fd = ::open(FTempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    if (::fchmod(fd, 0600) != 0 || (FFile = ::fdopen(fd, "wb")) == nullptr) {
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
