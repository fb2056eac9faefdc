/*
 * Gathers segment file numbers, installs the protected page and deletes half-written copies, three
 * jobs that share no state. The clean-up alone keeps some between calls: a map behind a lock,
 * filled by a folder's first request and emptied name by name.
 */
#include "engine/parse/ParsedSiteFiles.h"

#include "engine/parse/SiteData.h"
#include "engine/pool/DownloadClient.h"
#include "foundation/FileUtil.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "sites/CopyPath.h"

#include <exception>
#include <filesystem>

std::optional<std::set<int>> SegmentedFiles(const std::string& SegmentsFile) {
    TDownloadClient Reader;
    try {
        Reader.ReadSegments(SegmentsFile);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::set<int> Files;
    // Paused and queued segments both count, and the set folds the many segments of one file into
    // one number.
    for (const TFileSegmentList* List : {&Reader.PausedSegments, &Reader.QueuedSegments}) {
        for (const auto& Segment : List->List())
            Files.insert(Segment->FileNumber);
    }
    return Files;
}

bool InstallProtectedPage(const TSiteParseSettings& Settings) {
    const std::string Page = Settings.DataFolder() + "protected.html";
    // Never through a data folder that is a symbolic link.
    const TCopyDataFolder Data(Settings.Folder);
    if (!Data.MayWrite(Page) || !Data.Make())
        return false;
    try {
        platform::RemoveStaleSiblings(Page);
        std::error_code Error;
        // The status is that of the name itself, not of a link's target. A directory there is no
        // copy, so the code goes on to the replace.
        const auto Status = std::filesystem::symlink_status(Page, Error);
        if (std::filesystem::exists(Status) && !std::filesystem::is_directory(Status))
            return true;
        const std::optional<std::string> Content =
            platform::ReadFileBytes(Settings.ProgramPages + "protected.html");
        return Content && platform::ReplaceFileSafely(Page, *Content, platform::FileAccess::Shared,
                                                      platform::FileRole::SiteFile);
    } catch (const std::exception&) {
        return false;
    }
}

void TLeftoverParts::Remove(const std::string& Path) {
    const auto Slash = Path.rfind('/');
    // "a/b/c.html" gives "a/b/" and "c.html"; a path without a slash gives an empty folder.
    const std::string Folder = Slash == std::string::npos ? "" : Path.substr(0, Slash + 1);
    const std::string Name = Path.substr(Folder.size());
    std::vector<std::string> Parts;
    {
        std::lock_guard<std::mutex> Guard(FLock);
        // The scan runs under the lock, so a second thread asking for the same folder finds its
        // list complete.
        auto [Known, Fresh] = FFolders.try_emplace(Folder);
        if (Fresh) {
            for (platform::StaleSibling& Sibling : platform::StaleSiblings(Folder))
                Known->second[Sibling.target].push_back(std::move(Sibling.path));
        }
        const auto Left = Known->second.find(Name);
        if (Left == Known->second.end())
            return;
        // Taking the list out under the lock hands each path to one caller, and the slower deletes
        // then hold up no other thread.
        Parts = std::move(Left->second);
        Known->second.erase(Left);
    }
    for (const std::string& Part : Parts) {
        std::error_code Ignored;
        std::filesystem::remove(Part, Ignored);
    }
}
