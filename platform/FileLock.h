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

namespace platform {

// The lock one process holds on a piece of work for as long as it lasts
// (a copy downloaded, re-processed or deleted), taken without waiting: a
// second process that asks for it is refused at once and told which process
// holds it. Held by flock(2) on the file at `Path` (created 0600, never
// followed through a symbolic link), whose content is the holder's process
// id. The kernel releases it when the holder ends, however it ends, so a
// stale file locks nothing.
//
// Within one process the lock is shared: work that takes it while other
// work of the same process holds it (the copy program around its run, two
// sites of one window that share a folder) gets it too; the process's own
// guards keep such work apart. It is let go when the last holder ends.
// Any thread may take and drop one.
class WorkLock {
public:
    explicit WorkLock(const std::string& Path);
    ~WorkLock();
    WorkLock(const WorkLock&) = delete;
    WorkLock& operator=(const WorkLock&) = delete;

    // This process holds the lock.
    bool Locked() const { return FLocked; }
    // Another process holds it: the work must not begin.
    bool HeldElsewhere() const { return FHolder != 0; }
    // The process that holds it when HeldElsewhere (its id as written in
    // the file; -1 when the file does not say).
    long Holder() const { return FHolder; }

private:
    std::string FPath;
    bool FLocked = false;
    long FHolder = 0;
};

} // namespace platform
