#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Who may read a data file: everyone the umask allows, or its owner alone
// (files holding secrets such as cookies).
enum class FileAccess { Shared, OwnerOnly };

// Every data file of the program is replaced in the same careful way so that a
// crash or a full disk never leaves a half-written file under the real name:
// the new content goes to the name with its extension changed to ".tmp" and is
// flushed to disk; then the old ".bak" is removed, the current file becomes
// the ".bak" and the ".tmp" takes the file's name.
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
    explicit SafeFileWriter(std::string path, FileAccess access = FileAccess::Shared);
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

private:
    std::string FPath;
    std::string FTempPath;
    std::FILE* FFile = nullptr;
    bool FFailed = false;
};

// Writes `content` to `path` through a `SafeFileWriter`.
bool ReplaceFileSafely(const std::string& path, std::string_view content,
                       FileAccess access = FileAccess::Shared);

// `path` with its extension (the part from the last "." of the file name)
// replaced by `extension`, which includes its dot; appended when the name has
// no extension.
std::string WithExtension(const std::string& path, const std::string& extension);

} // namespace platform
