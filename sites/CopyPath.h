#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>

class PFileData;

// The one judge of what the program may change in a site's copy.
//
// A copy is a folder the user owns. Links the user placed inside it (a big
// folder moved to another disk) are theirs: the program never creates,
// writes, renames or deletes anything through a symbolic link below the site
// folder, nor the link itself. The site folder may itself be a link.

// The name of the program's own data folder at the root of every copy.
inline constexpr const char* CopyDataFolderName = "Siteloom";

// True when the program may create, write, rename or delete `Path` in the
// copy in `Folder`: the path lies below the folder (judged from the text,
// foundation/PathContainment.h; never the folder itself), no folder between
// them is a symbolic link, and the path itself is not one. Folders that do
// not exist yet are made by the program, so they cannot be links. Nothing is
// inside an empty folder or the root folder.
bool MayChangeInCopy(const std::string& Path, const std::string& Folder);

// Creates the folder `Path` and its missing parents below `Folder`; false
// (and nothing created) when `MayChangeInCopy` refuses it, or when one of
// them cannot be made or is no folder.
bool MakeFoldersInCopy(const std::string& Path, const std::string& Folder);

// True when `Path` is the copy's data folder or lies inside it: a name the
// site's own files never take.
bool IsInCopyDataFolder(const std::string& Path, const std::string& Folder);

// True when the program may keep its data files in the data folder of the
// copy in `Folder`: the folder is no symbolic link (a missing one is made
// when needed; anything else there fails as it is written).
bool IsCopyDataFolderUsable(const std::string& Folder);

// True when `Path` may be a file of the site itself: `MayChangeInCopy`, and
// not inside the data folder.
bool MayBeSiteFile(const std::string& Path, const std::string& Folder);

// True when the record's file and its ".temp" copy may be written: files of
// the site outside the data folder, and the site's favourite icons, which
// the program keeps in the data folder as "favicon" and a number ".ico".
bool MayStoreRecordFile(const PFileData& Item, const std::string& Folder);

// MayChangeInCopy and MayStoreRecordFile for the many files of one parse or
// one run: a folder found to be a plain folder is not looked at on the disk
// again, so each folder is looked at once however many files lie below it (a
// site nested thousands of folders deep would otherwise cost a look per
// folder per file). The final name of each path is still looked at every
// time. A folder that becomes a link afterwards goes unseen: keep one check
// for one pass over the files only. Several threads may use one check at once.
class TFolderCheck {
public:
    bool MayChangeInCopy(const std::string& Path, const std::string& Folder);
    bool MayStoreRecordFile(const PFileData& Item, const std::string& Folder);
    // Folders looked at on the disk so far.
    std::int64_t DiskLooks() const { return FDiskLooks; }

private:
    bool IsKnownFolder(const std::string& Name);

    std::mutex FLock;
    std::unordered_set<std::string> FPlainFolders;
    std::atomic<std::int64_t> FDiskLooks{0};
};

// True when something other than a folder is at `Path`: a file, or a
// symbolic link (also one that leads nowhere), which is never followed.
bool IsFileThere(const std::string& Path);
