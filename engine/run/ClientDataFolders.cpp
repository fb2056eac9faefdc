// The folders of the copy a run makes for the files it fetches, and their
// removal when a file does not arrive.
#include "engine/run/ClientData.h"

#include "sites/CopyPath.h"
#include "sites/Site.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folder and the folders above it, up to Root (not included), that do not
// exist now.
std::vector<std::string> MissingFolders(const fs::path& Folder, const fs::path& Root) {
    std::vector<std::string> Missing;
    std::error_code Error;
    for (fs::path At = Folder;
         At.native().size() > Root.native().size() && At.native().starts_with(Root.native());
         At = At.parent_path()) {
        if (fs::symlink_status(At, Error).type() != fs::file_type::not_found)
            break;
        Missing.push_back(At.string());
    }
    return Missing;
}

} // namespace

void TClientData::MakeFolderFor(const std::string& FileName) {
    // Most files share a few folders: each is made (or found) once a run,
    // never through a symbolic link. The folder's spelling in the name is
    // remembered beside its normal form, so that the names of a folder
    // already made are not taken apart again.
    const std::string Spelled = FileName.substr(0, FileName.rfind('/') + 1);
    if (FMadeFolders.contains(Spelled))
        return;
    const fs::path Folder = fs::path(FileName).lexically_normal().parent_path();
    if (FMadeFolders.contains(Folder.string())) {
        FMadeFolders.insert(Spelled);
        return;
    }
    const std::vector<std::string> Missing =
        MissingFolders(Folder, fs::path(FSite.Folder()).lexically_normal());
    if (!MakeFoldersInCopy(Folder.string(), FSite.Folder()))
        return;
    FMadeFolders.insert(Folder.string());
    FMadeFolders.insert(Spelled);
    FCreatedFolders.insert(Missing.begin(), Missing.end());
}

void TClientData::RemoveMadeFolders(const std::string& FileName) {
    const fs::path Root = fs::path(FSite.Folder()).lexically_normal();
    std::error_code Error;
    bool Removed = false;
    for (fs::path Folder = fs::path(FileName).lexically_normal().parent_path();
         Folder.native().size() > Root.native().size() &&
         Folder.native().starts_with(Root.native());
         Folder = Folder.parent_path()) {
        const auto Made = FCreatedFolders.find(Folder.string());
        // Removing a folder that holds anything fails: no listing needed.
        if (Made == FCreatedFolders.end() || !fs::is_directory(fs::symlink_status(Folder, Error)) ||
            !fs::remove(Folder, Error))
            break;
        FCreatedFolders.erase(Made);
        Removed = true;
    }
    // A folder removed is made again for the next file that needs it.
    if (Removed)
        FMadeFolders.clear();
}
