#include "sites/SiteFolder.h"

#include "foundation/FileUtil.h"
#include "foundation/GlobalNames.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "foundation/PathContainment.h"
#include "foundation/PathNames.h"
#include "platform/Trash.h"
#include "sites/CopyLock.h"
#include "sites/LocalName.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>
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

// The data files of a copy, which the program writes into its "Siteloom/"
// folder, beside those of the shared table.
constexpr std::string_view MoreDataFiles[] = {"StripList.dat", "StripList.$$$", "PageLinks.dat",
                                              CopyLockFileName};

// A name of the data folder that one of the program's data files takes:
// the file itself, its backup and its temporary name as a data file is
// replaced (with ".bak" and ".tmp" added or in place of the extension), and
// the unique ".part" name a cache file is written under.
bool IsDataFileName(std::string_view Name, std::string_view Data) {
    if (Name == Data)
        return true;
    const std::string_view Stem = Data.substr(0, Data.rfind('.'));
    for (const std::string_view Base : {Data, Stem})
        if (Name.size() == Base.size() + 4 && Name.starts_with(Base) &&
            (Name.ends_with(".bak") || Name.ends_with(".tmp")))
            return true;
    return Name.size() > Stem.size() && Name.starts_with(Stem) && Name.ends_with(".part");
}

// The site's icons, "favicon01.ico" to "favicon99.ico".
bool IsIconName(std::string_view Name) {
    return Name.size() == 13 && Name.starts_with("favicon") && Name.ends_with(".ico") &&
           std::isdigit(static_cast<unsigned char>(Name[7])) != 0 &&
           std::isdigit(static_cast<unsigned char>(Name[8])) != 0;
}

// The folder and its content, every entry, without entering a symbolic
// link: the folders and the other entries, each as a path.
void ListFolder(const std::string& Folder, std::vector<std::string>* Folders,
                std::vector<std::string>* Others) {
    std::error_code Error;
    fs::recursive_directory_iterator It(Folder, fs::directory_options::skip_permission_denied,
                                        Error);
    for (; !Error && It != fs::recursive_directory_iterator(); It.increment(Error)) {
        const fs::file_status Status = It->symlink_status(Error);
        if (Error)
            break;
        if (fs::is_directory(Status)) {
            if (Folders != nullptr)
                Folders->push_back(It->path().string());
        } else if (Others != nullptr) {
            Others->push_back(It->path().string());
        }
    }
}

// Names, sorted, one a line, at most ten of them.
std::string NameLines(std::vector<std::string> Names) {
    constexpr std::size_t Shown = 10;
    std::sort(Names.begin(), Names.end());
    std::string Lines;
    for (std::size_t I = 0; I < Names.size() && I < Shown; ++I)
        Lines += "\n" + Names[I];
    if (Names.size() > Shown)
        Lines += "\n(and " + std::to_string(Names.size() - Shown) + " more)";
    return Lines;
}

// The message for a site folder that is still there: the files in it that
// the program did not write, by name; or, when every file left is its own,
// that those could not be removed.
std::string LeftOverMessage(const std::string& Folder) {
    std::vector<std::string> Left;
    ListFolder(Folder, nullptr, &Left);
    std::vector<std::string> Ours, Others;
    for (const std::string& Path : Left)
        (IsProgramDataFile(Path, Folder) ? Ours : Others).push_back(Path.substr(Folder.size()));
    if (!Others.empty())
        return std::string(FolderNotDeletedMessage) + ":" + NameLines(std::move(Others));
    if (!Ours.empty())
        return "Folder could not be deleted fully.  These files of Quillfen could not be "
               "removed:" +
               NameLines(std::move(Ours));
    return "Folder could not be deleted fully: " + Folder + " could not be removed.";
}

// Every folder below the site folder, at any depth, without entering a
// symbolic link.
std::vector<std::string> SubFolders(const std::string& Folder) {
    std::vector<std::string> Result;
    ListFolder(Folder, &Result, nullptr);
    return Result;
}

// Moves what the program stored of the copy in Folder (ending in "/") to the
// trash as one item named like the folder, so that it comes back from there
// as a copy that opens again. A folder that holds nothing else goes whole;
// otherwise the program's files are gathered, in their places, into a
// hidden folder beside them, which goes in the folder's name. True when the
// trash took them; false with everything where it was otherwise.
bool TrashCopy(const std::string& Folder, const std::vector<std::string>& Own) {
    const std::string Item = Folder.substr(0, Folder.size() - 1);
    std::vector<std::string> All;
    ListFolder(Folder, nullptr, &All);
    const bool OnlyOwn = std::all_of(All.begin(), All.end(), [&](const std::string& Path) {
        return std::binary_search(Own.begin(), Own.end(), Path);
    });
    std::error_code Error;
    if (OnlyOwn && !IsSymlink(Item)) {
        platform::MoveToTrash(Item, Error);
        if (!Error)
            return true;
        GetLog().Add("Moving the copy to the trash: " + Error.message());
        return false;
    }
    std::string Gathered;
    for (int Number = 1; Gathered.empty(); ++Number) {
        const std::string Candidate =
            Folder + ".Siteloom-deleted" + (Number == 1 ? "" : "-" + std::to_string(Number));
        if (fs::create_directory(Candidate, Error))
            Gathered = Candidate + "/";
        else if (Error || Number > 99)
            return false;
    }
    std::vector<std::pair<std::string, std::string>> Moved;
    for (const std::string& Path : Own) {
        const std::string To = Gathered + Path.substr(Folder.size());
        fs::create_directories(fs::path(To).parent_path(), Error);
        fs::rename(Path, To, Error);
        if (!Error)
            Moved.emplace_back(Path, To);
    }
    platform::MoveToTrash(Gathered, Error, Item);
    if (!Error)
        return true;
    GetLog().Add("Moving the copy to the trash: " + Error.message());
    for (const auto& [From, To] : Moved)
        fs::rename(To, From, Error);
    fs::remove_all(Gathered, Error);
    return false;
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

std::vector<std::string> TDeleteSite::OwnFiles() {
    std::vector<std::string> Result;
    const auto Take = [&](const std::string& Path) {
        if (MayChangeInCopy(Path, FSiteFolder) && IsFileThere(Path))
            Result.push_back(Path);
    };
    const int Count = FFileList.Count();
    for (int I = 0; I < Count; ++I) {
        const std::string File = LocalFileOf(*FFileList.GetItem(I));
        if (File.empty())
            continue;
        Take(File);
        Take(File + ".temp");
        if (ExtractURLFileName(File) == "index.html") {
            Take(ExtractURLPath(File) + "index.htm");
            Take(ExtractURLPath(File) + "index.htm.temp");
        }
    }
    if (!IsSymlink(FSiteFolder + "Siteloom")) {
        std::vector<std::string> Data;
        ListFolder(FSiteFolder + "Siteloom/", nullptr, &Data);
        for (const std::string& Path : Data)
            if (IsProgramDataFile(Path, FSiteFolder))
                Result.push_back(Path);
    }
    std::sort(Result.begin(), Result.end());
    Result.erase(std::unique(Result.begin(), Result.end()), Result.end());
    return Result;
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
    // Held while the copy goes, so that no other process is downloading or
    // re-processing it meanwhile.
    const TCopyLock Lock{TCopyDataFolder(Folder)};
    if (Lock.HeldElsewhere()) {
        if (ShowInformation)
            ShowInformation(Lock.RefusalText());
        return false;
    }
    TDeleteSite Site(Folder);
    const bool Trashed = Recycle && TrashCopy(Folder, Site.OwnFiles());
    std::error_code Error;
    if (Trashed && !fs::exists(fs::symlink_status(Folder, Error)))
        return true;
    if (!Trashed)
        Site.DeleteFiles();

    const std::string DataFolder = Folder + "Siteloom/";
    if (!Trashed && !IsSymlink(Folder + "Siteloom")) {
        std::vector<std::string> Data;
        ListFolder(DataFolder, nullptr, &Data);
        for (const std::string& Path : Data)
            if (IsProgramDataFile(Path, Folder))
                RemoveFile(Path, Folder, false);
        RemoveDirNotify(DataFolder);
    }
    std::vector<std::string> Folders = SubFolders(Folder);
    std::sort(Folders.begin(), Folders.end());
    for (auto It = Folders.rbegin(); It != Folders.rend(); ++It)
        RemoveDirNotify(*It);
    RemoveDirNotify(Folder);

    if (!fs::exists(fs::symlink_status(Folder, Error)))
        return true;
    if (ShowInformation)
        ShowInformation(LeftOverMessage(Folder));
    return false;
}

bool IsProgramDataFile(const std::string& Path, const std::string& SiteFolder) {
    const std::string Data = IncludeTrailingSlash(SiteFolder) + "Siteloom/";
    if (Path.size() <= Data.size() || Path.compare(0, Data.size(), Data) != 0)
        return false;
    const std::string_view Name = std::string_view(Path).substr(Data.size());
    if (Name.find('/') != std::string_view::npos)
        return false;
    if (IsIconName(Name))
        return true;
    for (const std::string_view Known : SiteDataFileNames)
        if (IsDataFileName(Name, Known))
            return true;
    for (const std::string_view Known : MoreDataFiles)
        if (IsDataFileName(Name, Known))
            return true;
    return false;
}
