#include "platform/ReadFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// Reads from fd to the end of the file into content, first into room bytes
// of its own (a regular file's size), then in pieces for a file that grew
// since or could not tell its size; false with errno set when a read fails.
bool ReadRest(int fd, std::string& content, std::size_t room) {
    for (;;) {
        const std::size_t have = content.size();
        content.resize(have + room);
        const ssize_t got = read(fd, content.data() + have, room);
        content.resize(have + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        // Most likely the end: it is asked for into a small buffer, so that
        // the string is not grown (and copied) for nothing.
        char probe[4096];
        ssize_t more;
        do
            more = read(fd, probe, sizeof probe);
        while (more < 0 && errno == EINTR);
        if (more <= 0)
            return more == 0;
        content.append(probe, static_cast<std::size_t>(more));
        room = std::size_t(65536);
    }
}

} // namespace

std::optional<std::string> ReadFileBytes(const std::string& fileName) {
    const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw std::system_error(errno, std::generic_category(), "cannot open " + fileName);
    }
    std::string content;
    // A regular file's size, taken at once: read piece by piece the string
    // would double past it, and copying it in from a buffer would cost a
    // pass over every byte.
    std::size_t room = 65536;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        room = static_cast<std::size_t>(status.st_size);
    }
    if (!ReadRest(fd, content, room)) {
        const int code = errno;
        close(fd);
        throw std::system_error(code, std::generic_category(), "cannot read " + fileName);
    }
    close(fd);
    return content;
}

} // namespace platform
