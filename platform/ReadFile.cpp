#include "platform/ReadFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

std::optional<std::string> ReadFileBytes(const std::string& fileName) {
    const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw std::system_error(errno, std::generic_category(), "cannot open " + fileName);
    }
    std::string content;
    const int code = ReadAllInto(fd, content);
    close(fd);
    if (code != 0) {
        throw std::system_error(code, std::generic_category(), "cannot read " + fileName);
    }
    return content;
}

int ReadAllInto(int fd, std::string& out) {
    // A regular file's size (from where a new descriptor reads), taken at
    // once: read piece by piece the string would double past it. A file that
    // grows meanwhile is read to its end all the same.
    struct stat status {};
    size_t room = 64 * 1024;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        // One byte more, so that the read that finds the end needs no room
        // of its own.
        room = static_cast<size_t>(status.st_size) + 1;
    }
    // What out holds is read over, not cleared first: a string zero-fills
    // only what it grows by, and each byte the program writes costs a cache
    // line that the read itself would fill.
    size_t have = 0;
    if (out.size() < room) {
        out.resize(room);
    }
    for (;;) {
        if (out.size() == have) {
            out.resize(have + room);
            room = out.size();
        }
        const ssize_t got = read(fd, out.data() + have, out.size() - have);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            const int code = got < 0 ? errno : 0;
            out.resize(have);
            return code;
        }
        have += static_cast<size_t>(got);
    }
}

} // namespace platform
