/*
 * Replaces a file by collecting its new content under a temporary name in the same folder and
 * renaming that over the real one. The SafeFileWriter constructor picks the names from the role,
 * Write fills the temporary file, and Commit flushes, closes and renames it. A failed open or
 * write is remembered and surfaces as the result of Commit. Hidden siblings carry the process id
 * of their writer in the name, which lets StaleSiblings tell abandoned files from those possibly
 * still in use.
 */
#include "platform/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {

std::string WithExtension(const std::string& path, const std::string& extension) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // The dot counts only behind the last slash: "rss.v2/data" with ".bak" gives
    // "rss.v2/data.bak", while "rss.xml" gives "rss.bak".
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

SafeFileCalls& CurrentSafeFileCalls() {
    // Built on first use and handed out by reference, so an assignment to a member affects every
    // later replace in the process.
    static SafeFileCalls calls{
        [](std::FILE* file, std::string_view data) {
            return std::fwrite(data.data(), 1, data.size(), file) == data.size();
        },
        [](int fd) { return ::fsync(fd); },
        [](const char* from, const char* to) { return ::link(from, to); },
        [](const char* from, const char* to) { return std::rename(from, to); },
    };
    return calls;
}

namespace {

// The folder of `path` (with its "/", empty for none) and the file's name.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return {folder, name};
}

// Whether all of text is a number, which goes to value.
template <class T> bool ReadsAsNumber(std::string_view text, T& value) {
    // Parsing stops at the first character that does not fit, so "12a" is told from "12" only by
    // comparing the end pointer.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Creates a new hidden file beside `path` (".<name>.<pid>-<n>.part") that no
// other file can already have, and returns its descriptor (-1 on failure).
int CreateUniqueSibling(const std::string& path, mode_t mode, std::string& created) {
    const auto [folder, name] = FolderAndName(path);
    const std::string stem = "." + name + ".";
    // The process id keeps processes apart, and the atomic counter keeps threads and successive
    // files of one process apart.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = folder + stem + std::to_string(::getpid()) + "-" +
                  std::to_string(counter.fetch_add(1)) + ".part";
        // O_EXCL makes a taken name fail with EEXIST, and only then is the next number worth
        // trying; any other error would repeat with every name.
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// A rename is an entry in the folder, so the folder itself must be flushed for it to outlast a
// crash. Failures are ignored, because the new file is already in place by then.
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
    if (role == FileRole::SiteFile || role == FileRole::CopiedFile) {
        fd = CreateUniqueSibling(FPath, mode, FTempPath);
    } else {
        const bool stem = role == FileRole::StemNamedDataFile;
        FTempPath = stem ? WithExtension(FPath, ".tmp") : FPath + ".tmp";
        FBackupPath = stem ? WithExtension(FPath, ".bak") : FPath + ".bak";
        // A link left at the temporary name is not written through.
        fd = ::open(FTempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    }
    // FFile stays null here, so Ok and Commit both report false and Write does nothing.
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
    // After one failed write the rest is dropped, since content with a gap must never be
    // committed.
    if (!Ok() || data.empty()) {
        return;
    }
    if (!CurrentSafeFileCalls().Write(FFile, data)) {
        FFailed = true;
    }
}

bool SafeFileWriter::Commit() {
    // Also the answer to a second Commit or one after Abort, as both leave FFile null.
    if (FFile == nullptr) {
        return false;
    }
    const SafeFileCalls& calls = CurrentSafeFileCalls();
    const bool durable = FRole != FileRole::CopiedFile;
    bool ok = !FFailed && std::fflush(FFile) == 0 && (!durable || calls.Sync(::fileno(FFile)) == 0);
    // fclose stands first so that it runs even when ok is already false; it can also report a late
    // write error.
    ok = std::fclose(FFile) == 0 && ok;
    // Keeps the destructor's Abort from closing the stream again.
    FFile = nullptr;
    if (!ok) {
        std::remove(FTempPath.c_str());
        return false;
    }
    if (FRole == FileRole::SiteFile || FRole == FileRole::CopiedFile) {
        if (calls.Rename(FTempPath.c_str(), FPath.c_str()) != 0) {
            std::remove(FTempPath.c_str());
            return false;
        }
        if (durable) {
            SyncFolderOf(FPath);
        }
        return true;
    }
    const char* const backup = FBackupPath.c_str();
    // link refuses an existing name, so the old backup has to go first.
    std::remove(backup);
    // The current file becomes the backup through a second name, so that the
    // real name never goes missing: the rename below replaces it atomically.
    // The first save has no file to keep; that is not an error.
    if (calls.Link(FPath.c_str(), backup) != 0 && errno != ENOENT) {
        // A file system without hard links: fall back to moving it aside.
        calls.Rename(FPath.c_str(), backup);
    }
    if (calls.Rename(FTempPath.c_str(), FPath.c_str()) != 0) {
        // The real name is missing only if the fallback moved it aside, and then the backup is
        // moved back. After a successful link it still exists and needs no repair.
        if (::access(FPath.c_str(), F_OK) != 0) {
            calls.Rename(backup, FPath.c_str());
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

std::vector<StaleSibling> StaleSiblings(const std::string& folder) {
    std::vector<StaleSibling> found;
    const std::string_view tail = ".part";
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(
             folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder), error)) {
        const std::string name = entry.path().filename().string();
        // ".<target>.<pid>-<n>.part", the number digits only.
        if (name.size() <= 1 + tail.size() || name.front() != '.' || !name.ends_with(tail))
            continue;
        const std::string_view inner =
            std::string_view(name).substr(1, name.size() - 1 - tail.size());
        // The last dot is the separator because the target may contain dots:
        // ".index.html.4711-3.part" has the inner part "index.html.4711-3", which splits into
        // target "index.html", process 4711 and number 3.
        const auto dot = inner.rfind('.');
        if (dot == std::string_view::npos || dot == 0)
            continue;
        const std::string_view middle = inner.substr(dot + 1);
        const auto dash = middle.find('-');
        pid_t pid = 0;
        unsigned number = 0;
        // Zero and negative ids must not reach kill, which would take them as process groups.
        if (dash == std::string_view::npos || !ReadsAsNumber(middle.substr(0, dash), pid) ||
            !ReadsAsNumber(middle.substr(dash + 1), number) || pid <= 0)
            continue;
        // A process that still runs may be writing it.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        // Reached only when kill reports ESRCH; a process of another user gives EPERM and counts
        // as running.
        found.push_back({std::string(inner.substr(0, dot)), folder + name});
    }
    return found;
}

void RemoveStaleSiblings(const std::string& path) {
    const auto [folder, name] = FolderAndName(path);
    for (const StaleSibling& sibling : StaleSiblings(folder)) {
        if (sibling.target != name)
            continue;
        // A file that cannot be removed is left, and the loop goes on to the next.
        std::error_code ignored;
        std::filesystem::remove(sibling.path, ignored);
    }
}

bool ReplaceFileSafely(const std::string& path, std::string_view content, FileAccess access,
                       FileRole role) {
    SafeFileWriter writer(path, access, role);
    // The result needs no check here, because Commit refuses after a failed write.
    writer.Write(content);
    return writer.Commit();
}

} // namespace platform
