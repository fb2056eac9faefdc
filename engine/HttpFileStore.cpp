/*
 * Stores a download's received data in a file: OpenReceiveFile, then StoreData for each piece,
 * then CloseReceiveFile, with FFile at -1 whenever no file is open.
 */
#include "engine/HttpFile.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace {

std::string SystemMessage(int code) {
    return std::system_category().message(code);
}

} // namespace

THTTPCli2::~THTTPCli2() {
    if (FFile >= 0) {
        ::close(FFile);
    }
}

bool THTTPCli2::OpenReceiveFile(const std::string& fileName, std::string& error) {
    if (FFile >= 0) {
        ::close(FFile);
        FFile = -1;
    }
    FFileName = fileName;
    // An existing file is emptied at once, so its old content is lost even if the transfer fails
    // later.
    FFile = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FFile < 0) {
        error = "Cannot create file \"" + fileName + "\". " + SystemMessage(errno);
        return false;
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
        // write may take fewer bytes than offered: of 10 bytes with 6 written, the next round
        // offers the remaining 4.
        data.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool THTTPCli2::CloseReceiveFile(std::string& error) {
    if (FFile < 0) {
        return true;
    }
    const int result = ::close(FFile);
    // Cleared even when close failed, so that the destructor does not close the same number again.
    FFile = -1;
    if (result != 0 && errno != EINTR) {
        error = SystemMessage(errno);
        return false;
    }
    return true;
}
