#include "engine/pool/HttpFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

namespace {

std::string SystemMessage(int code) {
    return std::system_category().message(code);
}

// The free space is looked at again after this much was written: often
// enough that no file overshoots the reserve by more, seldom enough to cost
// nothing beside the writes.
constexpr std::int64_t CheckEvery = 1 << 20;

constexpr std::int64_t OneGiB = std::int64_t(1) << 30;

} // namespace

std::int64_t THTTPCli2::ReserveFor(std::int64_t FileSystemBytes) {
    if (DiskReserve >= 0)
        return DiskReserve;
    return std::min(OneGiB, FileSystemBytes / 100);
}

void THTTPCli2::CheckFreeSpace(std::size_t Coming) {
    if (FUnchecked > 0 && FUnchecked + static_cast<std::int64_t>(Coming) < CheckEvery) {
        FUnchecked += static_cast<std::int64_t>(Coming);
        return;
    }
    FUnchecked = static_cast<std::int64_t>(Coming) + 1;
    struct statvfs Info {};
    if (::fstatvfs(FFile, &Info) != 0)
        return; // a file system that cannot tell is not guessed at
    const auto Unit = static_cast<std::int64_t>(Info.f_frsize);
    const std::int64_t Free = static_cast<std::int64_t>(Info.f_bavail) * Unit;
    const std::int64_t Reserve = ReserveFor(static_cast<std::int64_t>(Info.f_blocks) * Unit);
    if (Free - static_cast<std::int64_t>(Coming) < Reserve)
        throw std::runtime_error("Not enough free disk space: " + std::to_string(Free) +
                                 " bytes free, " + std::to_string(Reserve) +
                                 " bytes are kept free");
}

THTTPCli2::~THTTPCli2() {
    std::string ignored;
    FinishReceiveFile(false, ignored);
}

bool THTTPCli2::OpenReceiveFile(const std::string& fileName, bool direct, std::string& error) {
    std::string ignored;
    FDeferred = false;
    FinishReceiveFile(false, ignored);
    FFileName = fileName;
    FUnchecked = 0;
    const std::string name = direct ? fileName : fileName + ".part";
    // A symbolic link is never written through. The part file is made anew
    // (a stale one of ours is replaced) and takes the mode of the file it
    // replaces: a private file, such as a login's answer, stays private from
    // its first byte.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    mode_t mode = 0666;
    if (direct) {
        flags |= O_TRUNC;
    } else {
        flags |= O_EXCL;
        struct stat target {};
        if (::lstat(fileName.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
            mode = target.st_mode & 0777;
        }
    }
    FFile = ::open(name.c_str(), flags, mode);
    // A stale part file is seldom there: it is looked for only when the
    // exclusive create meets something, and replaced only when it is a
    // plain file.
    if (FFile < 0 && errno == EEXIST && !direct) {
        struct stat stale {};
        if (::lstat(name.c_str(), &stale) == 0 && S_ISREG(stale.st_mode) &&
            ::unlink(name.c_str()) == 0) {
            FFile = ::open(name.c_str(), flags, mode);
        } else {
            errno = EEXIST;
        }
    }
    if (FFile < 0) {
        error = "Cannot create file \"" + fileName + "\". " + SystemMessage(errno);
        return false;
    }
    if (!direct) {
        FTempName = name;
    }
    return true;
}

void THTTPCli2::DeferReceiveFile(const std::string& fileName, bool direct) {
    std::string ignored;
    FinishReceiveFile(false, ignored);
    FFileName = fileName;
    FDeferred = true;
    FDeferredDirect = direct;
}

bool THTTPCli2::OpenDeferred(std::string& error) {
    if (!FDeferred) {
        return true;
    }
    FDeferred = false;
    return OpenReceiveFile(FFileName, FDeferredDirect, error);
}

void THTTPCli2::StoreData(std::string_view data) {
    if (std::string error; !OpenDeferred(error)) {
        throw std::runtime_error(error);
    }
    CheckFreeSpace(data.size());
    while (!data.empty()) {
        const ssize_t written = ::write(FFile, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(SystemMessage(errno));
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool THTTPCli2::FinishReceiveFile(bool keep, std::string& error) {
    if (FDeferred) {
        // A success without a body is an empty file.
        FDeferred = keep;
        if (!OpenDeferred(error)) {
            return false;
        }
    }
    if (FFile < 0) {
        return true;
    }
    struct stat written {};
    const bool known = ::fstat(FFile, &written) == 0;
    bool ok = ::close(FFile) == 0 || errno == EINTR;
    if (!ok) {
        error = SystemMessage(errno);
    }
    FFile = -1;
    if (FTempName.empty()) {
        return ok;
    }
    // Another transfer of the same local name (a redirection's target takes
    // the name of the file redirected) may have put its own part file in
    // place of this one: that file is its to keep or remove, never ours.
    struct stat now {};
    const bool ours = known && ::lstat(FTempName.c_str(), &now) == 0 &&
                      now.st_dev == written.st_dev && now.st_ino == written.st_ino;
    if (ok && keep && !ours) {
        error = "Cannot rename \"" + FTempName + "\" to \"" + FFileName +
                "\". Another download replaced it";
        ok = false;
    } else if (ok && keep && std::rename(FTempName.c_str(), FFileName.c_str()) != 0) {
        error =
            "Cannot rename \"" + FTempName + "\" to \"" + FFileName + "\". " + SystemMessage(errno);
        ok = false;
    }
    if ((!ok || !keep) && ours) {
        std::remove(FTempName.c_str());
    }
    FTempName.clear();
    return ok;
}
