#include "sites/SiteFolder.h"

#include "foundation/FileUtil.h"
#include "foundation/GlobalNames.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "foundation/PathContainment.h"
#include "foundation/PathNames.h"
#include "platform/Trash.h"
#include "sites/LocalName.h"
#include "sites/ParseReport.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool IsSymlink(const std::string& Path) {
    std::error_code Error;
    return fs::is_symlink(fs::symlink_status(Path, Error));
}

// Removes the file when it is there and may be removed; to the trash when
// asked, else deleted. Failures are silent.
void RemoveFile(const std::string& Path, const std::string& Folder, bool ToTrash) {
    if (!MayChangeInCopy(Path, Folder) || !IsFileThere(Path))
        return;
    if (ToTrash) {
        std::error_code Error;
        platform::MoveToTrash(Path, Error);
        return;
    }
    DeleteFileNotify(Path);
}

// A folder that may be emptied as a site folder: absolute, not the root, no
// "." or ".." segment and no empty one.
bool IsAcceptableSiteFolder(const std::string& Folder) {
    if (Folder.size() < 2 || Folder.front() != '/')
        return false;
    std::size_t Start = 1;
    while (Start < Folder.size()) {
        std::size_t End = Folder.find('/', Start);
        if (End == std::string::npos)
            End = Folder.size();
        const std::string_view Segment = std::string_view(Folder).substr(Start, End - Start);
        if (Segment.empty() || Segment == "." || Segment == "..")
            return false;
        Start = End + 1;
    }
    return true;
}

// Every folder below the site folder, at any depth, without entering a
// symbolic link.
std::vector<std::string> SubFolders(const std::string& Folder) {
    std::vector<std::string> Result;
    std::error_code Error;
    fs::recursive_directory_iterator It(Folder, fs::directory_options::skip_permission_denied,
                                        Error);
    for (; !Error && It != fs::recursive_directory_iterator(); It.increment(Error)) {
        const fs::file_status Status = It->symlink_status(Error);
        if (!Error && fs::is_directory(Status))
            Result.push_back(It->path().string());
    }
    return Result;
}

} // namespace

TDeleteSite::TDeleteSite(const std::string& SiteFolder)
    : FSiteFolder(SiteFolder), FFileList(std::string(), SiteFolder) {
    try {
        FFileList.LoadFromFile(SiteFolder + "Siteloom/FileList.cfg", {});
    } catch (const std::exception& Error) {
        GetLog().Add(std::string("Reading the file list to delete: ") + Error.what());
    }
}

void TDeleteSite::DeleteFiles() {
    const bool ToTrash = Recycle;
    const int Count = FFileList.Count();
    for (int I = 0; I < Count; ++I) {
        const std::string File = LocalFileOf(*FFileList.GetItem(I));
        if (File.empty())
            continue;
        RemoveFile(File, FSiteFolder, ToTrash);
        RemoveFile(File + ".temp", FSiteFolder, ToTrash);
        if (ExtractURLFileName(File) == "index.html") {
            const std::string Older = ExtractURLPath(File) + "index.htm";
            RemoveFile(Older, FSiteFolder, false);
            RemoveFile(Older + ".temp", FSiteFolder, false);
        }
    }
}

bool DeleteSiteData(const std::string& SiteFolder,
                    const std::function<void(const std::string& Text)>& ShowInformation) {
    const std::string Folder = IncludeTrailingSlash(SiteFolder);
    if (SiteFolder.empty() || !IsAcceptableSiteFolder(Folder)) {
        GetLog().Add("Refused to delete the site folder: " + SiteFolder);
        return false;
    }
    TDeleteSite(Folder).DeleteFiles();

    const std::string DataFolder = Folder + "Siteloom/";
    std::vector<std::string> DataFiles(SiteDataFileNames.begin(), SiteDataFileNames.end());
    DataFiles.insert(DataFiles.end(), {"StripList.dat", "Siteloom.dat", "StripList.$$$"});
    for (const std::string& Name : DataFiles)
        RemoveFile(DataFolder + Name, Folder, false);
    if (MayChangeInCopy(DataFolder + "whatsnew.html", Folder))
        TReportParser::DeleteReport(Folder);

    if (!IsSymlink(Folder + "Siteloom"))
        RemoveDirNotify(DataFolder);
    std::vector<std::string> Folders = SubFolders(Folder);
    std::sort(Folders.begin(), Folders.end());
    for (auto It = Folders.rbegin(); It != Folders.rend(); ++It)
        RemoveDirNotify(*It);
    RemoveDirNotify(Folder);

    std::error_code Error;
    if (!fs::exists(fs::symlink_status(Folder, Error)))
        return true;
    if (ShowInformation)
        ShowInformation(FolderNotDeletedMessage);
    return false;
}
