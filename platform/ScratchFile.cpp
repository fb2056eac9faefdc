#include "platform/ScratchFile.h"

#include "platform/TempFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace platform {

TScratchFile::TScratchFile() {
    std::error_code Error;
    const std::string Folder = TempFolder(Error);
    if (Error)
        return;
    FHandle = ::open(Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

TScratchFile::~TScratchFile() {
    if (FHandle >= 0)
        ::close(FHandle);
}

std::optional<std::uint64_t> TScratchFile::Append(std::string_view Bytes) {
    if (FHandle < 0)
        return std::nullopt;
    const std::uint64_t At = FEnd;
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t Wrote = ::pwrite(FHandle, Bytes.data() + Done, Bytes.size() - Done,
                                       static_cast<off_t>(At + Done));
        if (Wrote < 0 && errno == EINTR)
            continue;
        if (Wrote <= 0)
            return std::nullopt;
        Done += static_cast<std::size_t>(Wrote);
    }
    FEnd += Bytes.size();
    return At;
}

std::optional<std::string> TScratchFile::Read(std::uint64_t At, std::size_t Size) const {
    if (FHandle < 0)
        return std::nullopt;
    std::string Bytes(Size, '\0');
    std::size_t Done = 0;
    while (Done < Size) {
        const ssize_t Got =
            ::pread(FHandle, Bytes.data() + Done, Size - Done, static_cast<off_t>(At + Done));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            return std::nullopt;
        Done += static_cast<std::size_t>(Got);
    }
    return Bytes;
}

} // namespace platform
