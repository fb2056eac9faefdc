#pragma once

#include "sites/CopyPath.h"
#include "sites/DiskFileList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

// What the program stores in a site's folder, and removing it again.

// The text shown when a deleted site's folder still holds files the program
// did not write.
inline constexpr const char* FolderNotDeletedMessage =
    "Folder could not be deleted fully.  Some non-Quillfen files are also in the directory";

// Removes the files of a site's file list: each record's local file and its
// ".temp" copy (to the trash when the Recycle option is on), and beside an
// "index.html" also "index.htm" and its ".temp" copy. Records without a local
// file, and names that could lead out of the site folder, are skipped.
class TDeleteSite {
public:
    // Reads the file list of the site in `SiteFolder` (ending in "/"); a
    // list that cannot be read leaves what was read of it.
    explicit TDeleteSite(const std::string& SiteFolder);

    void DeleteFiles();
    // The files of the list that are there (each record's local file, its
    // ".temp" copy, and "index.htm" with its ".temp" copy beside an
    // "index.html") and the program's files of the data folder; sorted.
    std::vector<std::string> OwnFiles();

private:
    std::string FSiteFolder;
    TDiskFileList FFileList;
};

// True when `Path` is one of the files the program writes into the data
// folder ("Siteloom/") of the copy in `SiteFolder`: its data files and
// report page with their backups and temporary names, and the site's icons.
bool IsProgramDataFile(const std::string& Path, const std::string& SiteFolder);

// Deletes what the program stored of the site in `SiteFolder`: the files of
// its file list, every file of its data folder that the program writes
// (IsProgramDataFile), then every folder of the site that is left empty, and
// the site folder itself. Nothing outside the site folder is touched and no
// symbolic link is followed; an empty, relative or root folder, or one with
// "." or ".." in it, is refused and nothing is deleted. Every single failure
// is silent. True when the site folder is gone; otherwise `ShowInformation`,
// when given, gets a message that names what is left: the files the program
// did not write after `FolderNotDeletedMessage` and ":", or, when there are
// none, its own files that could not be removed (nothing for a refused
// folder).
bool DeleteSiteData(const std::string& SiteFolder,
                    const std::function<void(const std::string& Text)>& ShowInformation = {});
