/*
 * Appends bytes to a file through one descriptor owned by a single object, with -1 standing for
 * closed. Opening and move assignment close the old descriptor before taking a new one, and a
 * failed write closes it too, so later writes return false until Open succeeds again.
 */
#include "platform/AppendFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace platform {

AppendFile::~AppendFile() {
    Close();
}

AppendFile::AppendFile(AppendFile&& Other) noexcept : FHandle(std::exchange(Other.FHandle, -1)) {}

AppendFile& AppendFile::operator=(AppendFile&& Other) noexcept {
    if (this != &Other) {
        Close();
        FHandle = std::exchange(Other.FHandle, -1);
    }
    return *this;
}

bool AppendFile::Open(const std::string& FileName) {
    Close();
    // A log is never written through a symbolic link put in its place.
    FHandle =
        ::open(FileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    return FHandle >= 0;
}

bool AppendFile::Write(std::string_view Data) {
    while (FHandle >= 0 && !Data.empty()) {
        const ssize_t Written = ::write(FHandle, Data.data(), Data.size());
        // A signal that interrupts the call before any byte is taken is no failure, so the same
        // data is tried again.
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0) {
            Close();
            return false;
        }
        Data.remove_prefix(static_cast<std::size_t>(Written));
    }
    return FHandle >= 0;
}

void AppendFile::Sync() {
    if (FHandle >= 0)
        ::fdatasync(FHandle);
}

void AppendFile::Close() {
    if (FHandle >= 0)
        ::close(FHandle);
    FHandle = -1;
}

} // namespace platform
