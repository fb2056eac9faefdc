#include "engine/parse/ParsedSiteFiles.h"
#include "engine/reprocess/Reprocess.h"
#include "engine/reprocess/ReprocessNames.h"
#include "foundation/GlobalLocations.h"
#include "foundation/PathContainment.h"
#include "foundation/PathNames.h"
#include "sites/CopyPath.h"
#include "sites/DiskFileList.h"
#include "sites/FileTypes.h"
#include "sites/HeldRecord.h"
#include "sites/LocalName.h"
#include "sites/SiteFolder.h"

#include <filesystem>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace {

// The extension of the file name, without its dot; empty when it has none.
std::string ExtensionOf(const std::string& FileName) {
    const std::size_t Slash = FileName.rfind('/');
    const std::size_t Dot = FileName.rfind('.');
    if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash))
        return {};
    return FileName.substr(Dot + 1);
}

// The date and size of a file as the folder search reports them.
bool ReadFileFacts(const std::string& Path, TDateTime& Date, std::int64_t& Size) {
    TDirSearchEx Search;
    const std::size_t Slash = Path.rfind('/');
    Search.SetPath(Path.substr(0, Slash + 1));
    Search.SetMask(Path.substr(Slash + 1));
    Search.SetAttributes(faReadOnly | faHidden | faSysFile | faArchive);
    while (Search.FindNext()) {
        if (Search.CurrentFolder() + Search.FileName() == Path) {
            Date = Search.LastWriteTime();
            Size = Search.Size();
            return true;
        }
    }
    return false;
}

} // namespace

bool TReProcess::IsSiteFile(const std::string& Path, bool MayBeMissing) const {
    if (!MayBeSiteFile(Path, FFolder))
        return false;
    // The program's own data folder may lie in a site folder that holds a
    // whole home folder: its files are never files of the site.
    if (!DataFolder.empty() && IsPathInsideFolder(Path, IncludeTrailingSlash(DataFolder)))
        return false;
    std::error_code Error;
    const fs::file_status Status = fs::symlink_status(Path, Error);
    return fs::is_regular_file(Status) || (MayBeMissing && !fs::exists(Status));
}

bool TReProcess::IsPartFile(const std::string& Local) const {
    if (FSegmented.count(Local) != 0)
        return true;
    // A paused segmented download keeps its further parts beside the first;
    // they tell what the first is also when "Segments.dat" is lost.
    std::error_code Error;
    return fs::exists(fs::symlink_status(Local + ".temp.1", Error));
}

bool TReProcess::IsUsableTemp(const std::string& Local) const {
    const std::string Temp = Local + ".temp";
    if (!IsSiteFile(Temp) || !IsSiteFile(Local, true) || IsPartFile(Local))
        return false;
    if (!IsSiteFile(Local))
        return true;
    // A copy older than the stored file is left from an earlier run: the
    // stored file is the newer good one.
    std::error_code TempError, LocalError;
    const auto TempTime = fs::last_write_time(Temp, TempError);
    const auto LocalTime = fs::last_write_time(Local, LocalError);
    return !TempError && !LocalError && TempTime >= LocalTime;
}

void TReProcess::ReadSegmentedFiles() {
    FSegmented.clear();
    const std::optional<std::set<int>> Numbers =
        SegmentedFiles(FSettings.DataFolder() + "Segments.dat");
    if (!Numbers)
        return;
    const int Count = FFileList->Count();
    for (const int Number : *Numbers) {
        if (Number < 0 || Number >= Count)
            continue;
        THeldRecord Item(*FFileList, Number);
        const std::string Local = LocalFileOf(*Item);
        if (!Local.empty())
            FSegmented.insert(Local);
    }
}

void TReProcess::TakeFoundFile(const std::string& Local, const std::string& Found,
                               const std::string& URL, bool HasTemp, bool Fetched) {
    const int Listed = FFileList->IndexOfDestination(Local);
    if (Listed != -1) {
        THeldRecord Item(*FFileList, Listed);
        if (HasTemp)
            Item->SetFileFlags(static_cast<TFileFlags>(Item->FileFlags() | TFileFlag::HasTemp));
        // A list saved before the download finished still waits for it:
        // unless it learns that the file is there, every link to it would
        // be rewritten to the remote address.
        if (Fetched) {
            Item->SetStatus(TDownloadState::Success);
            Item->SetFileOnDisk(true);
        }
        return;
    }
    if (URL.empty())
        return;
    TDateTime Date = 0;
    std::int64_t Size = -1;
    ReadFileFacts(Found, Date, Size);
    std::unique_ptr<PFileData> Item = FFileList->NewItem();
    try {
        Item->SetURL(URL);
        Item->SetDestination(Local);
        Item->SetStatus(TDownloadState::Success);
        Item->SetFileDate(Date);
        Item->SetFileSize(Size);
        Item->SetFileType(FileTypes().GetMimeType(ExtensionOf(Local)));
        Item->SetFileFlags(HasTemp ? TFileFlag::HasTemp : 0);
        Item->SetFileOnDisk(true);
        FFileList->IndexRecord(*Item);
    } catch (...) {
        FFileList->ReleaseItem(Item);
        throw;
    }
    FFileList->ReleaseItem(Item);
    ++FoundFiles;
}
