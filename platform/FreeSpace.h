#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// The space of the file system that holds a file.
struct FileSystemSpace {
    std::int64_t Available = 0; // bytes an unprivileged writer may still use
    std::int64_t Size = 0;      // bytes of the whole file system
};

// The space of the file system of the open file descriptor fd. False when
// the system cannot tell.
bool SpaceOfFile(int fd, FileSystemSpace& space);

// Tests put in their own answer for every file system (given the descriptor
// asked about); an empty function restores the system's.
using SpaceOfFileHook = std::function<bool(int fd, FileSystemSpace& space)>;
void SetSpaceOfFileHook(SpaceOfFileHook hook);

} // namespace platform
