#include "sites/CopyPath.h"

#include "foundation/PathContainment.h"
#include "foundation/PathNames.h"
#include "sites/FileData.h"
#include "sites/Site.h"
#include "sites/SiteList.h"

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// What is at the path, without following a link; "not found" when nothing,
// "none" when the system cannot tell, as std::filesystem::symlink_status
// answers. Asked of the system directly: a check runs for every file a run
// stores, and a std::filesystem::path would take the name apart first.
fs::file_type TypeAt(const std::string& Path) {
    struct stat Status {};
    if (::lstat(Path.c_str(), &Status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? fs::file_type::not_found : fs::file_type::none;
    switch (Status.st_mode & S_IFMT) {
    case S_IFLNK:
        return fs::file_type::symlink;
    case S_IFDIR:
        return fs::file_type::directory;
    case S_IFREG:
        return fs::file_type::regular;
    case S_IFBLK:
        return fs::file_type::block;
    case S_IFCHR:
        return fs::file_type::character;
    case S_IFIFO:
        return fs::file_type::fifo;
    case S_IFSOCK:
        return fs::file_type::socket;
    default:
        return fs::file_type::unknown;
    }
}

} // namespace

namespace {

// MayChangeInCopy with the type of each folder on the way told by
// `FolderType` (the path's own final name is always looked at on the disk).
template <class FolderTypeOf>
bool MayChangeInCopyWith(const std::string& Path, const std::string& Folder,
                         FolderTypeOf&& FolderType) {
    const std::string Base = IncludeTrailingSlash(Folder);
    if (Base.size() < 2 || Path.size() <= Base.size() || !IsPathInsideFolder(Path, Base))
        return false;
    // Every name from the site folder down to the path itself; past the
    // first one missing, the rest is made by the program, and only its
    // names are judged.
    bool Missing = false;
    std::size_t End = Base.size();
    while (End < Path.size()) {
        std::size_t Slash = Path.find('/', End);
        if (Slash == std::string::npos)
            Slash = Path.size();
        if (Slash > End) {
            // The kernel takes ".." after a missing folder back to the one
            // above, and "." as the folder itself: the text would then
            // judge other folders than those the path reaches.
            const std::string_view Segment = std::string_view(Path).substr(End, Slash - End);
            if (Segment == "." || Segment == "..")
                return false;
            // A data folder below the top one is that of a copy kept inside
            // this one: its files are never this copy's to change.
            if (End > Base.size() && Segment == CopyDataFolderName)
                return false;
            if (Missing) {
                End = Slash + 1;
                continue;
            }
            const std::string_view Name = std::string_view(Path).substr(0, Slash);
            const fs::file_type Type =
                Slash < Path.size() ? FolderType(Name) : TypeAt(std::string(Name));
            if (Type == fs::file_type::symlink)
                return false;
            if (Type == fs::file_type::not_found)
                Missing = true;
        }
        End = Slash + 1;
    }
    return true;
}

template <class MayChange>
bool MayStoreRecordFileWith(const PFileData& Item, const std::string& Folder, MayChange&& May) {
    const std::string& Name = Item.Destination();
    if (!May(Name + ".temp", Folder))
        return false;
    if (!IsInCopyDataFolder(Name, Folder))
        return May(Name, Folder);
    const std::string File = Name.substr(Name.rfind('/') + 1);
    return (Item.FileFlags() & TFileFlag::FavIcon) != 0 &&
           Name == IncludeTrailingSlash(Folder) + CopyDataFolderName + "/" + File &&
           File.starts_with("favicon") && File.ends_with(".ico") && May(Name, Folder);
}

} // namespace

bool MayChangeInCopy(const std::string& Path, const std::string& Folder) {
    return MayChangeInCopyWith(Path, Folder,
                               [](std::string_view Name) { return TypeAt(std::string(Name)); });
}

bool TFolderCheck::IsKnownFolder(const std::string& Name) {
    std::lock_guard<std::mutex> Guard(FLock);
    return FPlainFolders.count(Name) != 0;
}

bool TFolderCheck::MayChangeInCopy(const std::string& Path, const std::string& Folder) {
    // A folder is remembered only once every folder above it passed, so a
    // remembered own folder answers for the whole way down.
    const std::size_t Own = Path.rfind('/');
    const bool OwnKnown = Own != std::string::npos && IsKnownFolder(Path.substr(0, Own));
    return MayChangeInCopyWith(Path, Folder, [&](std::string_view Name) {
        if (OwnKnown)
            return fs::file_type::directory;
        // Held while the folder is looked at, so that threads sharing the
        // check look at each folder once between them; the file's own name
        // is looked at outside it.
        std::lock_guard<std::mutex> Guard(FLock);
        std::string Key(Name);
        if (FPlainFolders.count(Key) != 0)
            return fs::file_type::directory;
        ++FDiskLooks;
        const fs::file_type Type = TypeAt(Key);
        if (Type == fs::file_type::directory)
            FPlainFolders.insert(std::move(Key));
        return Type;
    });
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

std::string ListedCopyFolderOf(const TSiteList& Sites, const std::string& Path) {
    std::string Found;
    for (int I = 0; I < Sites.Count(); ++I) {
        // Compared as the path it names ("/a//b/" is "/a/b/").
        const std::string Folder = fs::path(Sites.Sites(I)->Folder()).lexically_normal().string();
        // The innermost copy holds a file of a copy kept inside another.
        if (Folder.size() > Found.size() && Folder.size() > 1 &&
            (Path + "/" == Folder || IsPathInsideFolder(Path, Folder)))
            Found = Folder;
    }
    return Found;
}

bool MayStoreRecordFile(const PFileData& Item, const std::string& Folder) {
    return MayStoreRecordFileWith(Item, Folder, [](const std::string& Path, const std::string& In) {
        return MayChangeInCopy(Path, In);
    });
}

bool TFolderCheck::MayStoreRecordFile(const PFileData& Item, const std::string& Folder) {
    return MayStoreRecordFileWith(Item, Folder,
                                  [this](const std::string& Path, const std::string& In) {
                                      return MayChangeInCopy(Path, In);
                                  });
}

bool IsFileThere(const std::string& Path) {
    const fs::file_type Type = TypeAt(Path);
    return Type != fs::file_type::not_found && Type != fs::file_type::none &&
           Type != fs::file_type::directory;
}

TCopyDataFolder::TCopyDataFolder(const std::string& SiteFolder) : FSiteFolder(SiteFolder) {
    if (!SiteFolder.empty())
        FPath = IncludeTrailingSlash(SiteFolder) + CopyDataFolderName + "/";
}

bool TCopyDataFolder::Usable() const {
    return !FPath.empty() && IsCopyDataFolderUsable(FSiteFolder);
}

bool TCopyDataFolder::MayWrite(const std::string& Path) const {
    return !FPath.empty() && Path.size() > FPath.size() && Path.starts_with(FPath) &&
           MayChangeInCopy(Path, FSiteFolder);
}

std::string TCopyDataFolder::File(std::string_view Name) const {
    std::string Path = FPath + std::string(Name);
    if (Name.empty() || !MayWrite(Path))
        throw EDataFolderError(RefusalText());
    return Path;
}

void TCopyDataFolder::Remove(std::string_view Name) const {
    const std::string Path = FPath + std::string(Name);
    if (Name.empty() || !MayWrite(Path))
        return;
    std::error_code Error;
    std::filesystem::remove(Path, Error);
}

bool TCopyDataFolder::Make() const {
    return Usable() && MakeFoldersInCopy(FPath.substr(0, FPath.size() - 1), FSiteFolder);
}

std::string TCopyDataFolder::RefusalText() const {
    return "The data folder is not a folder of the copy: " + FPath;
}
