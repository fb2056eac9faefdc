#include "engine/run/ClientData.h"

#include "engine/pool/DownloadClient.h"
#include "foundation/DateUtil.h"
#include "sites/Site.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

bool FileExists(const std::string& Name) {
    std::error_code Error;
    return std::filesystem::is_regular_file(Name, Error);
}

std::string Stamp() {
    const TDateTime At = Now();
    return ShortDateStr(At) + " " + RunLogTime();
}

// Only an answer that the file is gone deletes the stored copy: an update
// during an outage (401, 403, 5xx) must not wipe the copy.
bool ServerSaysGone(PFileData& Item) {
    return Item.Status() == TDownloadState::Failed &&
           (Item.StatusCode() == 404 || Item.StatusCode() == 410);
}

} // namespace

void TClientData::DeleteFailedFiles() {
    Log("DeleteOnUpdate: Deleting failed files");
    const int Count = FFileList.Count();
    for (int Index = 0; Index < Count; ++Index) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
        if (ServerSaysGone(*Item)) {
            const std::string LocalName = Item->Destination();
            try {
                if (FileExists(LocalName)) {
                    std::filesystem::remove(LocalName);
                    if (Item->FileType() == "text/html")
                        FSite.SetPages(FSite.Pages() - 1);
                    else
                        FSite.SetFiles(FSite.Files() - 1);
                }
                if (FileExists(LocalName + ".temp") && !HasListedSegments(Index))
                    std::filesystem::remove(LocalName + ".temp");
                Item->SetFileOnDisk(false);
            } catch (const std::exception&) {
                Log("Failed: " + LocalName);
            }
        }
        FFileList.ReleaseItem(Item);
    }
}

bool TClientData::HasListedSegments(int FileNumber) const {
    return FClient.ActiveSegments.HasFile(FileNumber) ||
           FClient.QueuedSegments.HasFile(FileNumber) ||
           FClient.PausedSegments.HasFile(FileNumber) ||
           FClient.CompletedSegments.HasFile(FileNumber);
}

void TClientData::AfterDownload() {
    if (AfterDownloadDone)
        return;
    // Pages fetched but not read yet give their links now: the parse, or a
    // later continue, knows only the links that are in the list.
    if (!FToRead.empty()) {
        const bool Preparing = std::exchange(FPreparing, true);
        ReadFetchedFiles();
        FPreparing = Preparing;
    }
    if (EndStatus == TEndStatus::StreamError) {
        AfterDownloadDone = true;
        FlushLogs();
        if (OnPostSiteDone)
            OnPostSiteDone(*this);
        return;
    }
    if (Phase == TRunPhase::Paused) {
        AfterDownloadDone = true;
        FlushLogs();
        if (OnPostSiteDone)
            OnPostSiteDone(*this);
        return;
    }
    AfterDownloadDone = true;
    if (EndStatus != TEndStatus::AbortedWorking && EndStatus != TEndStatus::NotStarted) {
        EndStatus = TEndStatus::CompleteWorking;
        Log("EndStatus = CompleteWorking");
    }
    try {
        if (FSite.DeleteOnUpdate())
            DeleteFailedFiles();
        // Stored files this run did not fetch again stay where they are (the
        // copy browses throughout); the parse brings their links up to date
        // in place and writes only those whose text changes.
        Log("AfterDownload - Replacing links " + Stamp());
        if (EndStatus != TEndStatus::AbortedWorking && EndStatus != TEndStatus::AbortedNotWorking &&
            EndStatus != TEndStatus::Paused) {
            const int Count = FFileList.Count();
            for (int Index = 0; Index < Count; ++Index) {
                std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
                Item->SetDLActionName(std::string());
                FFileList.ReleaseItem(Item);
            }
        }
    } catch (const std::exception&) {
        EndStatus = EndStatus == TEndStatus::AbortedWorking ? TEndStatus::AbortedNotWorking
                                                            : TEndStatus::CompleteNotWorking;
        Log("EndStatus = CompleteNotWorking");
    }
    // What the download ended with is on disk before the parse begins: a
    // run killed from here on continues with the parse, fetching nothing.
    // (A pause or an abort saved them as it stopped.)
    if (EndStatus != TEndStatus::AbortedWorking)
        SaveLists();
    SetPhase(TRunPhase::QueuedForParse);
    FlushLogs();
    if (OnQueueForParse)
        OnQueueForParse(*this);
}

void TClientData::AbortTransfers() {
    FAborting = true;
    FClient.Abort();
    FAborting = false;
}

void TClientData::WriteSegments() {
    try {
        FClient.WriteSegments(DataFolder() + "Segments.dat");
    } catch (const std::exception&) {
        Log("Error writing file segments");
    }
}

void TClientData::SaveLists(bool Pausing) {
    if (Pausing || FClient.HasSegments()) {
        WriteSegments();
    } else {
        // Ranges saved earlier and joined since: a continue must not fetch
        // them again into a file already whole.
        std::error_code Error;
        std::filesystem::remove(DataFolder() + "Segments.dat", Error);
    }
    FListsSaved = std::chrono::steady_clock::now();
    FResultsSinceSave = 0;
    if (FFileList.Count() == 0)
        return;
    try {
        FFileList.SaveToFile(DataFolder() + "FileList.cfg");
    } catch (const std::exception& Error) {
        Log(std::string("Error writing file list: ") + Error.what());
    }
}

void TClientData::SaveListsNowAndThen() {
    constexpr int ResultsBetweenSaves = 500;
    constexpr auto TimeBetweenSaves = std::chrono::seconds(5);
    if (Phase != TRunPhase::Downloading || AfterDownloadDone)
        return;
    if (++FResultsSinceSave >= ResultsBetweenSaves ||
        std::chrono::steady_clock::now() - FListsSaved >= TimeBetweenSaves)
        SaveLists();
}

void TClientData::AbortRun() {
    if (AfterDownloadDone)
        return;
    Log("Download aborting");
    AbortTransfers();
    SaveLists(true);
    if (EndStatus == TEndStatus::StreamError) {
        Log("EndStatus = StreamError");
        return;
    }
    EndStatus = TEndStatus::AbortedWorking;
    Log("Endstatus = Aborted And Working");
    try {
        AfterDownload();
    } catch (const std::exception& Error) {
        EndStatus = TEndStatus::AbortedNotWorking;
        Log(std::string("EndStatus = Aborted NOT Working: ") + Error.what());
    }
}
