#include "platform/OpenBeneath.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// O_NOFOLLOW refuses a link as the one name opened; every name is opened
// alone, so no link is followed anywhere. O_NONBLOCK lets the open of a FIFO
// return at once; O_NOCTTY keeps a terminal from becoming ours.
constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool SameEntry(const struct stat& A, const struct stat& B) {
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

// True when the folder open as Child is the entry Guard of the folder open
// as Parent.
bool IsGuardedFolder(int Parent, const struct stat& Child, std::string_view Guard) {
    if (Guard.empty()) {
        return false;
    }
    struct stat Guarded {};
    const std::string Name(Guard);
    return ::fstatat(Parent, Name.c_str(), &Guarded, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(Guarded.st_mode) && SameEntry(Guarded, Child);
}

// Why an open of Name in Folder failed: a missing name, or one that may not
// be opened (a link, among others).
TBeneathKind FailureKind(int Folder, const char* Name, int Error) {
    if (Error == ENOENT) {
        return TBeneathKind::Missing;
    }
    if (Error == ENOTDIR) {
        struct stat Entry {};
        if (::fstatat(Folder, Name, &Entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(Entry.st_mode)) {
            return TBeneathKind::Refused;
        }
        return TBeneathKind::Missing;
    }
    return TBeneathKind::Refused;
}

bool IsPlainName(std::string_view Name) {
    return !Name.empty() && Name != "." && Name != ".." &&
           Name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

} // namespace

TFileHandle& TFileHandle::operator=(TFileHandle&& Other) noexcept {
    if (this != &Other) {
        TFileHandle Old(FFd);
        FFd = Other.Release();
    }
    return *this;
}

TFileHandle::~TFileHandle() {
    if (FFd >= 0) {
        ::close(FFd);
    }
}

int TFileHandle::Release() {
    const int Fd = FFd;
    FFd = -1;
    return Fd;
}

TFileHandle OpenFolder(const std::string& Path) {
    if (Path.empty() || Path.find('\0') != std::string::npos) {
        return TFileHandle();
    }
    return TFileHandle(::open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

TBeneathEntry OpenBeneath(int Folder, const std::vector<std::string>& Names,
                          std::string_view Guard) {
    TBeneathEntry Result;
    TFileHandle Current(::fcntl(Folder, F_DUPFD_CLOEXEC, 0));
    if (!Current) {
        Result.Kind = TBeneathKind::Refused;
        return Result;
    }
    for (std::size_t I = 0; I < Names.size(); ++I) {
        const std::string& Name = Names[I];
        if (!IsPlainName(Name)) {
            Result.Kind = TBeneathKind::Refused;
            return Result;
        }
        const bool Last = I + 1 == Names.size();
        TFileHandle Next(
            ::openat(Current.Get(), Name.c_str(), Last ? kOpenFlags : kOpenFlags | O_DIRECTORY));
        if (!Next) {
            Result.Kind = FailureKind(Current.Get(), Name.c_str(), errno);
            return Result;
        }
        struct stat Opened {};
        if (::fstat(Next.Get(), &Opened) != 0) {
            Result.Kind = TBeneathKind::Refused;
            return Result;
        }
        if (S_ISREG(Opened.st_mode) && Last) {
            Result.Kind = TBeneathKind::File;
            Result.Handle = std::move(Next);
            return Result;
        }
        if (!S_ISDIR(Opened.st_mode) || IsGuardedFolder(Current.Get(), Opened, Guard)) {
            Result.Kind = TBeneathKind::Refused;
            return Result;
        }
        Current = std::move(Next);
    }
    Result.Kind = TBeneathKind::Folder;
    Result.Handle = std::move(Current);
    return Result;
}

} // namespace platform
