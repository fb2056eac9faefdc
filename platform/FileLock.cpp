#include "platform/FileLock.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace platform {

FileLock::FileLock(const std::string& path) {
    const std::string name = path + ".lock";
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    int result = 0;
    while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        ::close(fd);
        return;
    }
    FDescriptor = fd;
}

FileLock::~FileLock() {
    if (FDescriptor >= 0) {
        // Closing the only descriptor of the open file releases the lock.
        ::close(FDescriptor);
    }
}

} // namespace platform

namespace platform {

namespace {

struct HeldLock {
    int Descriptor = -1;
    int Holders = 0;
};

// The work locks this process holds, by path: flock(2) on a second
// descriptor of the same file would refuse the process itself.
std::mutex& HeldLocksMutex() {
    static std::mutex Mutex;
    return Mutex;
}

std::map<std::string, HeldLock>& HeldLocks() {
    static std::map<std::string, HeldLock> Locks;
    return Locks;
}

// The process id written in the lock file; -1 when there is none (yet: the
// holder writes it just after it locks, so a few short looks are taken).
long HolderOf(int Descriptor) {
    for (int Look = 0; Look < 20; ++Look) {
        char Text[32] = {};
        const ssize_t Read = ::pread(Descriptor, Text, sizeof Text - 1, 0);
        long Pid = 0;
        if (Read > 0) {
            const auto [End, Error] = std::from_chars(Text, Text + Read, Pid);
            if (Error == std::errc() && Pid > 0 && (End == Text + Read || *End == '\n'))
                return Pid;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

} // namespace

WorkLock::WorkLock(const std::string& Path) : FPath(Path) {
    const std::lock_guard<std::mutex> Guard(HeldLocksMutex());
    auto Held = HeldLocks().find(Path);
    if (Held != HeldLocks().end()) {
        ++Held->second.Holders;
        FLocked = true;
        return;
    }
    const int Descriptor =
        ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (Descriptor < 0)
        return;
    int Result = 0;
    while ((Result = ::flock(Descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (Result != 0) {
        if (errno == EWOULDBLOCK)
            FHolder = HolderOf(Descriptor);
        ::close(Descriptor);
        return;
    }
    const std::string Pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(Descriptor, 0) == 0) {
        // A pid that cannot be written only makes the refusal of another
        // process less precise.
        [[maybe_unused]] const ssize_t Written = ::pwrite(Descriptor, Pid.data(), Pid.size(), 0);
    }
    HeldLocks().emplace(Path, HeldLock{Descriptor, 1});
    FLocked = true;
}

WorkLock::~WorkLock() {
    if (!FLocked)
        return;
    const std::lock_guard<std::mutex> Guard(HeldLocksMutex());
    auto Held = HeldLocks().find(FPath);
    if (Held == HeldLocks().end() || --Held->second.Holders > 0)
        return;
    // The file stays: removing it would let two processes lock two files.
    ::close(Held->second.Descriptor);
    HeldLocks().erase(Held);
}

} // namespace platform
