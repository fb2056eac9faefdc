#pragma once

#include "foundation/Exception.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

class PFileData;
class TSiteList;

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
// foundation/PathContainment.h; never the folder itself), holds no "." or
// ".." segment below it (so the names judged are those the kernel walks),
// passes through no data folder but the copy's own (a deeper one is that of
// a copy kept inside this one), no folder between them is a symbolic link,
// and the path itself is not one. Folders that do not exist yet are made by the program, so they
// cannot be links. Nothing is inside an empty folder or the root folder.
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

// The folder of the listed site whose copy holds the file or folder `Path`
// (a normalised absolute path): the innermost of the sites' folders that
// holds it, normalised as the path is; empty when none does. Only the copies of listed sites are
// copies: any other folder that holds a data folder is not one.
std::string ListedCopyFolderOf(const TSiteList& Sites, const std::string& Path);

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

// A data file that may not be opened: the copy's data folder is not a folder
// of the copy (a symbolic link), or the file itself is a link.
class EDataFolderError : public Exception {
public:
    using Exception::Exception;
};

// The data folder of one copy, judged anew each time one of its files is
// opened, written, renamed or deleted: a data folder that became a symbolic
// link after the work began is never written through. (A file the work
// holds open from before stays the copy's own file.) Copies are cheap and
// the judge keeps no state, so any thread may use one.
class TCopyDataFolder {
public:
    TCopyDataFolder() = default;
    // The data folder of the copy in SiteFolder; no folder for an empty one.
    explicit TCopyDataFolder(const std::string& SiteFolder);

    const std::string& SiteFolder() const { return FSiteFolder; }
    // The data folder, ending in "/"; empty without a site folder.
    const std::string& Path() const { return FPath; }

    // The data folder may hold the program's files now: it is no symbolic
    // link (a missing one is made when needed).
    bool Usable() const;
    // The file at Path (inside the data folder) may be opened, written or
    // removed now: neither the data folder nor the file is a link.
    bool MayWrite(const std::string& Path) const;
    // The full name of the data file Name, once the judge allowed it now;
    // raises EDataFolderError otherwise.
    std::string File(std::string_view Name) const;
    // Removes the data file Name when the judge allows it now; nothing
    // otherwise, nor when it is missing.
    void Remove(std::string_view Name) const;
    // Makes the data folder when it is missing; false when it may not be
    // made there or could not be.
    bool Make() const;
    // Why a file of the folder was refused.
    std::string RefusalText() const;

private:
    std::string FSiteFolder;
    std::string FPath;
};
