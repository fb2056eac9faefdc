#pragma once

#include "platform/FileLock.h"
#include "sites/CopyPath.h"

#include <memory>
#include <string>

// The name of the lock file in a copy's data folder.
inline constexpr const char* CopyLockFileName = "Work.lock";

// The lock that keeps two processes from working on one copy at once: a
// download with its parse and completion, a re-processing, a deletion. Taken
// in the copy's data folder (made when the site folder exists and the data
// folder is missing) and held until the object ends. A copy whose data
// folder cannot be made or written is worked on unlocked, as before: the
// work finds out itself when it writes there.
class TCopyLock {
public:
    explicit TCopyLock(const TCopyDataFolder& Data);
    ~TCopyLock();
    TCopyLock(const TCopyLock&) = delete;
    TCopyLock& operator=(const TCopyLock&) = delete;

    // Another process works on the copy: this work must not begin.
    bool HeldElsewhere() const { return FLock && FLock->HeldElsewhere(); }
    // "This copy is being worked on by another Tarnwick (process N)".
    std::string RefusalText() const;

private:
    std::unique_ptr<platform::WorkLock> FLock;
};
