#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Who may read a data file: everyone the umask allows, or its owner alone
// (files holding secrets such as cookies).
enum class FileAccess { Shared, OwnerOnly };

// What kind of file is replaced, which decides the names beside it.
//   DataFile         a program data file: written through "<name>.tmp", keeps
//                    its previous version as "<name>.bak" ("rss.xml" ->
//                    "rss.xml.tmp", "rss.xml.bak"), so that two files of one
//                    stem ("rss.xml", "rss.dat") never share a backup.
//   StemNamedDataFile  a data file whose backup is known by its stem, as users
//                    and older versions expect ("NewData.dat" -> "NewData.tmp",
//                    "NewData.bak"). Only for a file that owns its stem.
//   SiteFile         a file of a copied site: written through a unique hidden
//                    name beside it and keeps no backup, since in a site folder
//                    any "a.tmp" or "a.bak" may itself be a downloaded file.
//   CopiedFile       a page, script or style sheet of a copied site as the
//                    rewriter writes it: like SiteFile, but not flushed to
//                    disk. It can always be fetched and rewritten again, and a
//                    copy of thousands of pages would otherwise wait for the
//                    disk twice per page; the rename alone keeps a
//                    half-written file from ever taking its name.
enum class FileRole { DataFile, StemNamedDataFile, SiteFile, CopiedFile };

// Every data file of the program is replaced in the same careful way so that a
// crash or a full disk never leaves a half-written file under the real name:
// the new content goes to the temporary name and is flushed to disk; then the
// old backup is removed, the current file becomes the backup and the
// temporary file takes the file's name.
//
// `SafeFileWriter` collects the new content in the ".tmp" file. `Commit`
// performs the replacement and reports whether the new file is in place. If
// anything failed before (a write, the flush, `Abort`), or the writer is
// destroyed without `Commit`, the ".tmp" is removed and the old file and its
// backup stay as they were.
class SafeFileWriter {
public:
    // With `OwnerOnly` the ".tmp" is created with mode 0600 (a stale one is
    // narrowed before anything is written), so the file it becomes is never
    // readable by others, not even for a moment.
    explicit SafeFileWriter(std::string path, FileAccess access = FileAccess::Shared,
                            FileRole role = FileRole::DataFile);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // False when the ".tmp" file could not be created or a write failed.
    bool Ok() const { return FFile != nullptr && !FFailed; }
    void Write(std::string_view data);
    // Replaces the file; false (and nothing replaced) when any step failed.
    bool Commit();
    void Abort();

    const std::string& Path() const { return FPath; }
    const std::string& TempPath() const { return FTempPath; }
    // The name the previous version is kept under; empty for a site file.
    const std::string& BackupPath() const { return FBackupPath; }

private:
    std::string FPath;
    std::string FTempPath;
    std::string FBackupPath;
    FileRole FRole;
    std::FILE* FFile = nullptr;
    bool FFailed = false;
};

// Writes `content` to `path` through a `SafeFileWriter`.
bool ReplaceFileSafely(const std::string& path, std::string_view content,
                       FileAccess access = FileAccess::Shared, FileRole role = FileRole::DataFile);

// A hidden file that a replace as a site file or copied file left behind in
// a folder when its program was killed, and the name of the file it was
// written for.
struct StaleSibling {
    std::string target; // the file's name, without its folder
    std::string path;   // the hidden file, with the folder as given
};

// The hidden files of replaces in `folder` ("" for the working folder, else
// ending in "/") left behind by processes that no longer run. A running
// program's own are not among them.
std::vector<StaleSibling> StaleSiblings(const std::string& folder);

// Removes those of them written for `path`.
void RemoveStaleSiblings(const std::string& path);

// The system calls a safe replace makes, each with the system's result (0 or
// -1 with errno set; Write: whether all bytes were written). Tests replace one
// to make that step fail; the program always uses the defaults.
struct SafeFileCalls {
    std::function<bool(std::FILE* file, std::string_view data)> Write;
    std::function<int(int fd)> Sync;
    std::function<int(const char* from, const char* to)> Link;
    std::function<int(const char* from, const char* to)> Rename;
};
// The calls in use. Whoever changes them restores them before another thread
// may replace a file.
SafeFileCalls& CurrentSafeFileCalls();

// `path` with its extension (the part from the last "." of the file name)
// replaced by `extension`, which includes its dot; appended when the name has
// no extension.
std::string WithExtension(const std::string& path, const std::string& extension);

} // namespace platform
