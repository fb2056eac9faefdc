#include "foundation/DirSearch.h"

#include "foundation/PathNames.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr int BasicAttributes =
    faReadOnly | faHidden | faSysFile | faVolumeID | faDirectory | faArchive;

// Wildcards as file masks use them: "*" any text, "?" one character.
bool MatchWildcards(std::string_view name, std::string_view mask) {
    size_t n = 0;
    size_t m = 0;
    size_t starMask = std::string_view::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

// A mask ending in ".*" also takes a name without extension ("*.*" takes
// every name), as file masks always have.
bool MatchesMask(std::string_view name, std::string_view mask) {
    if (MatchWildcards(name, mask))
        return true;
    return mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
           name.find('.') == std::string_view::npos &&
           MatchWildcards(name, mask.substr(0, mask.size() - 2));
}

std::string CurrentDirectory() {
    std::error_code error;
    return IncludeTrailingSlash(fs::current_path(error).string());
}

// The names in a folder, in name order; empty when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder.empty() ? "." : folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Subfolders to search as well: real folders (no links to folders) whose
// names do not begin with ".".
std::vector<std::string> SubFolders(const std::string& folder) {
    std::vector<std::string> result;
    for (const std::string& name : FolderNames(folder)) {
        if (name.empty() || name.front() == '.')
            continue;
        std::error_code error;
        if (fs::symlink_status(folder + name, error).type() == fs::file_type::directory)
            result.push_back(folder + name + '/');
    }
    return result;
}

// A file time through the two-second form of the older data files: local
// time, seconds rounded down to an even number; 0 outside the years that
// form can hold (1980 to 2107).
TDateTime FileTimeToDateTime(const struct timespec& time) {
    std::tm local{};
    const std::time_t seconds = time.tv_sec;
    if (localtime_r(&seconds, &local) == nullptr)
        return 0;
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return 0;
    return EncodeDateTime(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec / 2 * 2, 0);
}

} // namespace

TDirSearchEx::TDirSearchEx() : FPath(CurrentDirectory()) {}

void TDirSearchEx::SetPath(std::string_view Value) {
    FRestart = true;
    if (Value.empty()) {
        FPath = CurrentDirectory();
        return;
    }
    if (Value.back() == '/') {
        FPath = std::string(Value);
        return;
    }
    const size_t slash = Value.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? Value : Value.substr(slash + 1);
    std::error_code error;
    if (last.find_first_of("*?") == std::string_view::npos &&
        fs::is_directory(std::string(Value), error)) {
        FPath = IncludeTrailingSlash(std::string(Value));
        return;
    }
    SetMask(last);
    FRestart = true;
    FPath = slash == std::string_view::npos ? CurrentDirectory()
                                            : std::string(Value.substr(0, slash + 1));
}

void TDirSearchEx::SetMask(std::string_view Value) {
    FRestart = true;
    FMask = Value.empty() ? std::string("*.*") : std::string(Value);
}

void TDirSearchEx::SetAttributes(int Value) {
    FRestart = true;
    FAttributes = Value;
}

void TDirSearchEx::SetRequiredAttributes(int Value) {
    FRestart = true;
    FRequiredAttributes = Value;
}

void TDirSearchEx::SetRecursive(bool Value) {
    FRestart = true;
    FRecursive = Value;
}

// Takes the next item of Mask and queues the folder it starts in; false when
// there is none left.
bool TDirSearchEx::NextMaskItem() {
    FQueue.clear();
    FFindOpen = false;
    while (FMaskPos <= FMask.size()) {
        const size_t end = std::min(FMask.find(';', FMaskPos), FMask.size());
        std::string item = FMask.substr(FMaskPos, end - FMaskPos);
        FMaskPos = end + 1;
        if (item.empty())
            continue;
        if (item.find('.') == std::string::npos)
            item += ".*";
        const size_t slash = item.rfind('/');
        FItemFolder = slash == std::string::npos ? std::string() : item.substr(0, slash + 1);
        FItemMask = slash == std::string::npos ? item : item.substr(slash + 1);
        FItemOwnFolder = item.front() == '/';
        FQueue.push_back(FItemOwnFolder ? std::string() : FPath);
        return true;
    }
    return false;
}

// Starts reading the next queued folder.
void TDirSearchEx::OpenFind() {
    const std::string folder = FQueue.front();
    FQueue.pop_front();
    if (FRecursive && !FItemOwnFolder) {
        for (std::string& sub : SubFolders(folder))
            FQueue.push_back(std::move(sub));
    }
    // The folder the entries are in, so that CurrentFolder + FileName always
    // names the entry, also for a mask item with a folder part.
    FCurrentFolder = FItemOwnFolder ? FItemFolder : folder + FItemFolder;
    FFindNames = FolderNames(FCurrentFolder);
    FFindIndex = 0;
    FFindOpen = true;
}

bool TDirSearchEx::ReadEntry(const std::string& name) {
    const std::string full = FCurrentFolder + name;
    struct statx info {};
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    // An entry that vanished since the folder was read, or a link to nothing,
    // is described by itself.
    if (statx(AT_FDCWD, full.c_str(), 0, mask, &info) != 0 &&
        statx(AT_FDCWD, full.c_str(), AT_SYMLINK_NOFOLLOW, mask, &info) != 0)
        return false;
    FEntry.Name = name;
    FEntry.Attr = S_ISDIR(info.stx_mode) ? faDirectory : faArchive;
    if (name.front() == '.')
        FEntry.Attr |= faHidden;
    if ((info.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        FEntry.Attr |= faReadOnly;
    FEntry.Size = S_ISDIR(info.stx_mode) ? 0 : static_cast<int64_t>(info.stx_size);
    const auto toTimespec = [](const struct statx_timestamp& t) {
        struct timespec result {};
        result.tv_sec = t.tv_sec;
        result.tv_nsec = t.tv_nsec;
        return result;
    };
    FEntry.LastWriteTime = FileTimeToDateTime(toTimespec(info.stx_mtime));
    FEntry.LastAccessTime = FileTimeToDateTime(toTimespec(info.stx_atime));
    // Not every file system records when a file was made; its last change of
    // content is the nearest thing then.
    FEntry.CreationTime = FileTimeToDateTime(
        toTimespec((info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime : info.stx_mtime));
    return true;
}

bool TDirSearchEx::FindNext() {
    if (FRestart) {
        FRestart = false;
        FMaskPos = 0;
        if (!NextMaskItem())
            return false;
    }
    for (;;) {
        if (!FFindOpen) {
            if (FQueue.empty()) {
                if (!NextMaskItem())
                    return false;
                continue;
            }
            OpenFind();
        }
        if (FFindIndex >= FFindNames.size()) {
            FFindOpen = false;
            continue;
        }
        const std::string& name = FFindNames[FFindIndex++];
        if (!MatchesMask(name, FItemMask) || !ReadEntry(name))
            continue;
        const int attr = FEntry.Attr;
        if ((attr & FRequiredAttributes) != FRequiredAttributes)
            continue;
        if ((attr & FAttributes & BasicAttributes) != 0 || (attr & BasicAttributes) == 0)
            return true;
    }
}
