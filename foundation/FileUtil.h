#pragma once

#include "foundation/DirSearch.h"
#include "foundation/Exception.h"
#include "foundation/PathNames.h"
#include "foundation/StreamUtil.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Files and folders: creating and removing them while telling the desktop
// about it, sizes, unique folder names, the program's per-user folders and
// temporary files. Folder names end in "/".

// An input/output failure of the system, with its error number.
class EInOutError : public Exception {
public:
    EInOutError(const std::string& message, int errorCode)
        : Exception(message), FErrorCode(errorCode) {}
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

// Creates `Path` with every missing parent folder and tells the desktop of
// each folder it created, the deepest first. An empty path does nothing.
// True when `Path` is a folder afterwards.
bool ForceDirectoriesNotify(const std::string& Path);

// Deletes the file and tells the desktop that it was deleted (also when the
// delete failed). True when the file was deleted.
bool DeleteFileNotify(const std::string& FileName);

// Removes the empty folder and tells the desktop that it was removed (also
// when that failed). True when the folder was removed.
bool RemoveDirNotify(const std::string& Folder);

// The size of the file in bytes; -1 when it does not exist, is no regular
// file or cannot be opened for reading.
int64_t FileSizeByName(const std::string& FileName);

// A folder name that does not exist yet: `Name` without its final "/" (the
// root "/" keeps it) when no folder of that name exists, else that name
// followed by "(2)", "(3)", ... whichever exists first not.
std::string UniqueFolderName(std::string_view Name);

// Base when it is not Taken, else the first of Base followed by "(2)", "(3)",
// ... that is not.
std::string NumberedWhileTaken(const std::string& Base,
                               const std::function<bool(const std::string&)>& Taken);

// The temporary folder, ending in "/"; raises EInOutError "Error finding
// temporary folder" when there is none.
std::string GetTempFolder();

// Creates a new empty file in the temporary folder whose name starts with
// `Prefix` and returns its full name; raises EInOutError "Error creating
// temporary file" when that fails.
std::string CreateTempFileName(const std::string& Prefix);

// The program's per-user folders, each ending in "/": `DataFolder` is the
// user's application-data folder followed by `Name` (created with its
// parents), or the program's folder when there is no application-data
// folder; `DocumentsFolder` is the user's documents folder followed by
// `Name` (created likewise), or the home folder followed by `Name` (not
// created) when there is none ("/" followed by `Name` without a home folder).
void GetUserFolders(const std::string& Name, std::string& DataFolder, std::string& DocumentsFolder);
