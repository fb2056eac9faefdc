#include "engine/pool/HttpFile.h"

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

} // namespace

THTTPCli2::~THTTPCli2() {
    std::string ignored;
    FinishReceiveFile(false, ignored);
}

bool THTTPCli2::OpenReceiveFile(const std::string& fileName, bool direct, std::string& error) {
    std::string ignored;
    FinishReceiveFile(false, ignored);
    FFileName = fileName;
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
        struct stat stale {};
        if (::lstat(name.c_str(), &stale) == 0 && S_ISREG(stale.st_mode)) {
            ::unlink(name.c_str());
        }
    }
    FFile = ::open(name.c_str(), flags, mode);
    if (FFile < 0) {
        error = "Cannot create file \"" + fileName + "\". " + SystemMessage(errno);
        return false;
    }
    if (!direct) {
        FTempName = name;
    }
    return true;
}

void THTTPCli2::StoreData(std::string_view data) {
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
    if (FFile < 0) {
        return true;
    }
    bool ok = ::close(FFile) == 0 || errno == EINTR;
    if (!ok) {
        error = SystemMessage(errno);
    }
    FFile = -1;
    if (FTempName.empty()) {
        return ok;
    }
    if (ok && keep && std::rename(FTempName.c_str(), FFileName.c_str()) != 0) {
        error =
            "Cannot rename \"" + FTempName + "\" to \"" + FFileName + "\". " + SystemMessage(errno);
        ok = false;
    }
    if (!ok || !keep) {
        std::remove(FTempName.c_str());
    }
    FTempName.clear();
    return ok;
}
