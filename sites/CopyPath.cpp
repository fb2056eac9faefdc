#include "sites/CopyPath.h"

#include "foundation/PathContainment.h"
#include "foundation/PathNames.h"
#include "sites/FileData.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// What is at the path, without following a link; "not found" when nothing.
fs::file_type TypeAt(const std::string& Path) {
    std::error_code Error;
    return fs::symlink_status(Path, Error).type();
}

} // namespace

bool MayChangeInCopy(const std::string& Path, const std::string& Folder) {
    const std::string Base = IncludeTrailingSlash(Folder);
    if (Base.size() < 2 || Path.size() <= Base.size() || !IsPathInsideFolder(Path, Base))
        return false;
    // Every name from the site folder down to the path itself; past the
    // first one missing, the rest is made by the program.
    std::size_t End = Base.size();
    while (End < Path.size()) {
        std::size_t Slash = Path.find('/', End);
        if (Slash == std::string::npos)
            Slash = Path.size();
        if (Slash > End) {
            const fs::file_type Type = TypeAt(Path.substr(0, Slash));
            if (Type == fs::file_type::symlink)
                return false;
            if (Type == fs::file_type::not_found)
                return true;
        }
        End = Slash + 1;
    }
    return true;
}

bool MakeFoldersInCopy(const std::string& Path, const std::string& Folder) {
    if (!MayChangeInCopy(Path, Folder))
        return false;
    std::error_code Error;
    fs::create_directories(Path, Error);
    return !Error && TypeAt(Path) == fs::file_type::directory;
}

bool IsInCopyDataFolder(const std::string& Path, const std::string& Folder) {
    const std::string Base = IncludeTrailingSlash(Folder);
    return Base.size() > 1 && IsPathInsideFolder(Path, Base + CopyDataFolderName);
}

bool IsCopyDataFolderUsable(const std::string& Folder) {
    return MayChangeInCopy(IncludeTrailingSlash(Folder) + CopyDataFolderName, Folder);
}

bool MayBeSiteFile(const std::string& Path, const std::string& Folder) {
    return MayChangeInCopy(Path, Folder) && !IsInCopyDataFolder(Path, Folder);
}

bool MayStoreRecordFile(const PFileData& Item, const std::string& Folder) {
    const std::string& Name = Item.Destination();
    if (!MayChangeInCopy(Name + ".temp", Folder))
        return false;
    if (!IsInCopyDataFolder(Name, Folder))
        return MayChangeInCopy(Name, Folder);
    const std::string File = Name.substr(Name.rfind('/') + 1);
    return (Item.FileFlags() & TFileFlag::FavIcon) != 0 &&
           Name == IncludeTrailingSlash(Folder) + CopyDataFolderName + "/" + File &&
           File.starts_with("favicon") && File.ends_with(".ico") && MayChangeInCopy(Name, Folder);
}

bool IsFileThere(const std::string& Path) {
    const fs::file_type Type = TypeAt(Path);
    return Type != fs::file_type::not_found && Type != fs::file_type::none &&
           Type != fs::file_type::directory;
}
