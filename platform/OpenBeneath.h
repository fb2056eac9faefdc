#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Opening a file below a folder the way a hostile name cannot bend: one
// name at a time, each relative to the descriptor of the folder opened
// before it, never through a symbolic link, and judging what was opened by
// its descriptor rather than by the spelling of its path. A folder swapped
// for a link between a look and an open is then never followed, since there
// is no look apart from the open.

// An open descriptor, closed when it goes.
class TFileHandle {
public:
    TFileHandle() = default;
    explicit TFileHandle(int Fd) : FFd(Fd) {}
    TFileHandle(TFileHandle&& Other) noexcept : FFd(Other.Release()) {}
    TFileHandle& operator=(TFileHandle&& Other) noexcept;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    ~TFileHandle();

    int Get() const { return FFd; }
    explicit operator bool() const { return FFd >= 0; }
    // Gives the descriptor to the caller, who closes it.
    int Release();

private:
    int FFd = -1;
};

// Opens the folder Path to walk below it; the folder itself may be reached
// through a symbolic link (a user may keep a copy on another disk). Closed
// (false) when it is no folder or cannot be opened.
TFileHandle OpenFolder(const std::string& Path);

enum class TBeneathKind {
    File,    // a regular file, open for reading
    Folder,  // a folder, open for walking below it
    Missing, // a name of the way does not exist, or a folder of it is a file
    Refused, // a name is not plain, is a symbolic link, is the guarded
             // folder, or the entry is neither a file nor a folder
};

struct TBeneathEntry {
    TBeneathKind Kind = TBeneathKind::Missing;
    TFileHandle Handle; // open for File and Folder
};

// Opens what Names lead to below the folder open as Folder. Every name must
// be plain, naming one entry of a folder and nothing else: not empty, not
// "." or "..", and without "/", a backslash or a zero byte. No symbolic link is followed, neither
// on the way nor at the end; no folder is entered or returned that is the entry Guard of the folder
// it lies in (a data folder of the program's own, at the top or nested deeper), judged by device
// and inode, so that any other spelling of it that the disk accepts is the same folder. The last
// entry is opened read-only without waiting (a FIFO or a device never holds the caller) and judged
// on the open descriptor. No names give the folder itself.
TBeneathEntry OpenBeneath(int Folder, const std::vector<std::string>& Names,
                          std::string_view Guard);

} // namespace platform
