#pragma once

#include <string>

namespace platform {

// An exclusive lock that processes sharing one file take in turns: held on
// "<path>.lock" (created 0600 beside the file, never removed, since removing
// it would let two processes lock two different files) from construction
// until destruction. A read-modify-write of a file that another process may
// update as well runs under it, so neither truncates the other's temporary
// file nor overwrites the other's changes with an older copy. Construction
// waits while another process holds the lock. Advisory: only writers that
// take it are kept in step.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the lock file could not be opened or locked (a folder that
    // cannot be written): the caller goes on unlocked and finds out when it
    // writes the file itself.
    bool Locked() const { return FDescriptor >= 0; }

private:
    int FDescriptor = -1;
};

} // namespace platform
