#include "engine/pool/HttpFile.h"

#include "foundation/GlobalOptions.h"
#include "platform/FreeSpace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

std::string SystemMessage(int code) {
    return std::system_category().message(code);
}

// The free space is looked at again after this much was written by one
// client, over as many files as it takes: often enough that no transfer
// overshoots the floor by more, seldom enough to cost nothing beside the
// writes (a site of small files would otherwise look once per file).
constexpr std::int64_t CheckEvery = 1 << 20;

constexpr std::int64_t OneMiB = std::int64_t(1) << 20;

} // namespace

std::int64_t THTTPCli2::FreeSpaceFloor(std::int64_t FileSystemBytes) {
    if (MinFreeSpace <= 0)
        return 0;
    return std::max(static_cast<std::int64_t>(MinFreeSpace) * OneMiB, FileSystemBytes / 50);
}

void THTTPCli2::CheckFreeSpace(std::size_t Coming) {
    if (FUnchecked > 0 && FUnchecked + static_cast<std::int64_t>(Coming) < CheckEvery) {
        FUnchecked += static_cast<std::int64_t>(Coming);
        return;
    }
    FUnchecked = static_cast<std::int64_t>(Coming) + 1;
    platform::FileSystemSpace Space;
    if (!platform::SpaceOfFile(FFile, Space))
        return; // a file system that cannot tell is not guessed at
    const std::int64_t Floor = FreeSpaceFloor(Space.Size);
    if (Floor > 0 && Space.Available - static_cast<std::int64_t>(Coming) < Floor) {
        FDiskLow = true;
        throw std::runtime_error(
            "Not enough free disk space: " + std::to_string(Space.Available / OneMiB) +
            " MB free, " + std::to_string(Floor / OneMiB) + " MB are kept free");
    }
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
    FDiskLow = false;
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
    FDiskLow = false;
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
    // What a disk down to its floor stopped is worth keeping: the file goes
    // on from there once there is room.
    const bool resumable = ok && !keep && ours && FDiskLow && !KeepOnDiskLow.empty() &&
                           std::rename(FTempName.c_str(), KeepOnDiskLow.c_str()) == 0;
    if ((!ok || !keep) && ours && !resumable) {
        std::remove(FTempName.c_str());
    }
    FTempName.clear();
    return ok;
}
