/*
 * Asks fstatvfs how much room the file system behind an open descriptor has, unless a hook is set,
 * which then answers instead.
 */
#include "platform/FreeSpace.h"

#include <sys/statvfs.h>

#include <utility>

namespace platform {

namespace {

SpaceOfFileHook& Hook() {
    static SpaceOfFileHook hook;
    return hook;
}

} // namespace

bool SpaceOfFile(int fd, FileSystemSpace& space) {
    if (Hook()) {
        return Hook()(fd, space);
    }
    struct statvfs info {};
    if (::fstatvfs(fd, &info) != 0) {
        return false;
    }
    // Both counts are in units of f_frsize: 1000 blocks of 4096 give 4096000 bytes.
    const auto unit = static_cast<std::int64_t>(info.f_frsize);
    space.Available = static_cast<std::int64_t>(info.f_bavail) * unit;
    space.Size = static_cast<std::int64_t>(info.f_blocks) * unit;
    return true;
}

void SetSpaceOfFileHook(SpaceOfFileHook hook) {
    Hook() = std::move(hook);
}

} // namespace platform
