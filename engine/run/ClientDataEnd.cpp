#include "engine/run/ClientData.h"

#include "engine/pool/DownloadClient.h"
#include "foundation/DateUtil.h"
#include "foundation/GlobalOptions.h"
#include "platform/Trash.h"
#include "sites/CopyPath.h"
#include "sites/Site.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// The stored copy of a file the server says is gone: to the trash when the
// user keeps deleted files there, else deleted. Raises what fails.
void RemoveStoredFile(const std::string& Name) {
    if (Recycle) {
        std::error_code Error;
        platform::MoveToTrash(Name, Error);
        if (Error)
            throw std::filesystem::filesystem_error("Cannot move to the trash", Name, Error);
        return;
    }
    std::filesystem::remove(Name);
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

bool TClientData::MayDeleteGoneFiles() {
    // A server in trouble may answer 404 to everything (maintenance, a
    // wrong virtual host): one such update must not wipe the copy.
    if (FirstPending) {
        Log("DeleteOnUpdate: nothing deleted: the start page was not fetched");
        return false;
    }
    int Checked = 0, Gone = 0;
    const int Count = FFileList.Count();
    for (int Index = 0; Index < Count; ++Index) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
        if (Item->ContinueThisGo() && Item->Retries() == -1) {
            ++Checked;
            if (ServerSaysGone(*Item))
                ++Gone;
        }
        FFileList.ReleaseItem(Item);
    }
    if (Gone * 2 > Checked) {
        Log("DeleteOnUpdate: nothing deleted: " + std::to_string(Gone) + " of " +
            std::to_string(Checked) + " checked files answered 404 or 410");
        return false;
    }
    return true;
}

void TClientData::DeleteFailedFiles() {
    Log("DeleteOnUpdate: Deleting failed files");
    if (!MayDeleteGoneFiles())
        return;
    const int Count = FFileList.Count();
    for (int Index = 0; Index < Count; ++Index) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
        if (ServerSaysGone(*Item)) {
            const std::string LocalName = Item->Destination();
            try {
                // A name through a link, or in the data folder, is no file
                // of the site's to delete.
                if (!MayStoreRecordFile(*Item, FSite.Folder())) {
                    Log("Refused: " + LocalName);
                } else {
                    if (IsFileThere(LocalName)) {
                        RemoveStoredFile(LocalName);
                        if (Item->FileType() == "text/html")
                            FSite.SetPages(FSite.Pages() - 1);
                        else
                            FSite.SetFiles(FSite.Files() - 1);
                    }
                    if (IsFileThere(LocalName + ".temp") && !HasListedSegments(Index))
                        std::filesystem::remove(LocalName + ".temp");
                    Item->SetFileOnDisk(false);
                }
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
        // A copy without its start page is no copy, whatever else arrived.
        if (StartNeverStored()) {
            EndStatus = TEndStatus::NotStarted;
        } else {
            EndStatus = TEndStatus::CompleteWorking;
            Log("EndStatus = CompleteWorking");
        }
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
        FClient.WriteSegments(DataFile("Segments.dat"));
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
        FWork.Data().Remove("Segments.dat");
    }
    FListsSaved = std::chrono::steady_clock::now();
    FResultsSinceSave = 0;
    if (FFileList.Count() == 0)
        return;
    // Pages fetched but not read for links yet are saved as not finished:
    // a continue from this list reads them before it can end.
    MarkFinished(FToRead, false);
    try {
        FFileList.SaveToFile(DataFile("FileList.cfg"));
    } catch (const std::exception& Error) {
        Log(std::string("Error writing file list: ") + Error.what());
    }
    MarkFinished(FToRead, true);
}

void TClientData::MarkFinished(const std::deque<int>& Records, bool Finished) {
    for (const int Index : Records) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
        Item->SetRetries(Finished ? -1 : 0);
        FFileList.ReleaseItem(Item);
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
    StopFetching(TEndStatus::AbortedWorking, "Download aborting");
}
