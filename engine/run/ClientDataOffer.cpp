#include "engine/run/ClientData.h"

#include "engine/pool/DownloadClient.h"
#include "sites/CopyPath.h"
#include "sites/Site.h"

#include <filesystem>
#include <system_error>

namespace {

// Pages go before other files; a page is known by its local name's
// extension, exactly ".html" or ".htm".
bool IsPageName(const std::string& LocalName) {
    const std::size_t Dot = LocalName.find_last_of("./");
    if (Dot == std::string::npos || LocalName[Dot] != '.')
        return false;
    const std::string_view Extension = std::string_view(LocalName).substr(Dot);
    return Extension == ".html" || Extension == ".htm";
}

// The folder check of the offers of one fill pass of the pool. A pass makes
// its offers one right after the other within one event of the loop, so a
// folder found plain there answers for the rest of the pass as surely as
// the look itself; the next pass looks again, for a folder may become a link
// at any time between passes.
TFolderCheck& FoldersOfPass(std::optional<TFolderCheck>& Check, std::uint64_t& CheckPass,
                            std::uint64_t Pass) {
    if (!Check || CheckPass != Pass) {
        Check.emplace();
        CheckPass = Pass;
    }
    return *Check;
}

} // namespace

void TClientData::NoteCandidate(int Position) {
    std::unique_ptr<PFileData> Item = FFileList.GetItem(Position);
    NoteCandidate(*Item);
    FFileList.ReleaseItem(Item);
}

void TClientData::NoteCandidate(PFileData& Item) {
    if (!IsWaitingState(Item.Status()) || Item.Retries() == -1)
        return;
    (IsPageName(Item.Destination()) ? FPages : FOthers).insert(Item.Index());
}

void TClientData::RebuildCandidates() {
    FPages.clear();
    FOthers.clear();
    const int Count = FFileList.Count();
    for (int Position = 0; Position < Count; ++Position)
        NoteCandidate(Position);
}

bool TClientData::AdvanceStart() {
    const int Count = FFileList.Count();
    while (FStart < Count) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(FStart);
        const bool Finished = Item->Retries() == -1;
        FFileList.ReleaseItem(Item);
        if (!Finished)
            break;
        ++FStart;
        Log("Count: " + std::to_string(Count));
        Log("HTML: " + std::to_string(FStart));
    }
    return FStart >= Count;
}

int TClientData::TakeCandidate(std::set<int>& Candidates, int& Pos) {
    if (Candidates.empty())
        return -1;
    // Each cursor resumes after the record it took last and wraps round.
    auto Next = Candidates.upper_bound(Pos);
    if (Next == Candidates.end())
        Next = Candidates.begin();
    const int Position = *Next;
    Candidates.erase(Next);
    Pos = Position;
    return Position;
}

bool TClientData::GetNextFile(TURLData& Request) {
    if (FPreparing || WaitingForReconnection || ListState == TListState::Idle)
        return false;
    // A run stopped during its login sends no more of it.
    if (ListState != TListState::Fetching && Phase != TRunPhase::Downloading)
        return false;
    if (ListState == TListState::LoginPage || ListState == TListState::LoginForm)
        return NextLoginFile(Request);
    if (ListState == TListState::LoginFetch)
        return LoginRequested ? false : TakeLoginRecord(Request);
    if (EndStatus == TEndStatus::StreamError) {
        AfterDownloadSoon();
        return false;
    }
    if (AdvanceStart()) {
        AfterDownloadSoon();
        return false;
    }
    if (Phase != TRunPhase::Downloading)
        return false;
    int Position = -1;
    while (Position < 0 && !(FPages.empty() && FOthers.empty())) {
        int Candidate = TakeCandidate(FPages, FPagePos);
        if (Candidate < 0)
            Candidate = TakeCandidate(FOthers, FOtherPos);
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Candidate);
        // A set may still hold a record whose state changed since it was
        // noted; it is simply dropped.
        if (IsWaitingState(Item->Status()) && Item->Retries() != -1 && !RefuseUnsafeName(*Item)) {
            Position = Candidate;
            Item->SetStatus(Item->Status() == TDownloadState::OldWaiting
                                ? TDownloadState::Downloadingupdate
                                : TDownloadState::Downloading);
            Item->SetContinueThisGo(true);
            FillRequest(*Item, Request);
            Log("Downloading: " + std::to_string(Position) + " " + Item->URL());
        }
        FFileList.ReleaseItem(Item);
    }
    if (Position < 0) {
        // The last waiting records may all have been refused: with nothing
        // in flight, no later offer would end the download.
        if (AdvanceStart())
            AfterDownloadSoon();
        return false;
    }
    const int Count = FFileList.Count();
    Log("Count: " + std::to_string(Count) + "  ToDo: " + std::to_string(Count - FetchedCount));
    return true;
}

bool TClientData::TakeLoginRecord(TURLData& Request) {
    (IsPageName(RecordDestination(FLoginRecord)) ? FPages : FOthers).erase(FLoginRecord);
    std::unique_ptr<PFileData> Item = FFileList.GetItem(FLoginRecord);
    if (RefuseUnsafeName(*Item)) {
        FFileList.ReleaseItem(Item);
        ListState = TListState::Fetching;
        return GetNextFile(Request);
    }
    Item->SetStatus(TDownloadState::Downloading);
    Item->SetContinueThisGo(true);
    FillRequest(*Item, Request);
    Log("Downloading: " + std::to_string(FLoginRecord) + " " + Item->URL());
    FFileList.ReleaseItem(Item);
    LoginRequested = true;
    return true;
}

std::string TClientData::RecordDestination(int Position) {
    std::unique_ptr<PFileData> Item = FFileList.GetItem(Position);
    std::string Destination = Item->Destination();
    FFileList.ReleaseItem(Item);
    return Destination;
}

bool TClientData::RefuseUnsafeName(PFileData& Item, bool WithParts) {
    const std::string& LocalName = Item.Destination();
    if (FoldersOfPass(FOfferFolders, FOfferPass, FClient.FillPass)
            .MayStoreRecordFile(Item, FSite.Folder()) &&
        (!WithParts || MayWriteParts(Item)))
        return false;
    // A name through a symbolic link, or in the data folder, would write
    // where the copy does not own: the record fails and nothing is fetched.
    Log("Refused local name: " + LocalName);
    Item.SetStatus(TDownloadState::CreateError);
    Item.SetRetries(-1);
    ++FetchedCount;
    if (WithParts) {
        // Its ranges wait for nothing now.
        FClient.QueuedSegments.DeleteFile(Item.Index());
        FClient.PausedSegments.DeleteFile(Item.Index());
    }
    return true;
}

bool TClientData::MayWriteParts(const PFileData& Item) {
    // Resumed ranges are appended to, joined and deleted by name: each part
    // file of the record is judged as its own file.
    const std::string FileName = Item.Destination() + ".temp";
    TFolderCheck& Folders = FoldersOfPass(FOfferFolders, FOfferPass, FClient.FillPass);
    for (const TFileSegmentList* List :
         {&FClient.ActiveSegments, &FClient.QueuedSegments, &FClient.PausedSegments,
          &FClient.SplitSegments, &FClient.CompletedSegments})
        for (const auto& Segment : List->List())
            if (Segment->FileNumber == Item.Index() &&
                !Folders.MayChangeInCopy(PartFileName(FileName, Segment->SegmentNumber),
                                         FSite.Folder()))
                return false;
    return true;
}

void TClientData::FillRequest(PFileData& Item, TURLData& Request) {
    Request.URL = Item.URL();
    Request.PostData = Item.PostData();
    Request.IsPost = !Request.PostData.empty();
    const std::string LocalName = Item.Destination();
    Request.FileName = LocalName + ".temp";
    MakeFolderFor(Request.FileName);
    Request.Referer.clear();
    if (const int Referer = Item.Referer(); Referer >= 0 && Referer < FFileList.Count()) {
        std::unique_ptr<PFileData> From = FFileList.GetItem(Referer);
        Request.Referer = From->URL();
        FFileList.ReleaseItem(From);
    }
    Request.RangeBegin.clear();
    Request.RangeEnd.clear();
    Request.FileDate = Item.Status() == TDownloadState::OldWaiting ||
                               Item.Status() == TDownloadState::Downloadingupdate
                           ? Item.FileDate()
                           : 0;
    Request.FileTypes = FSite.FileTypes().Bits();
    Request.MaxFileSize = FSite.MaxFileSize();
    Request.MinFileSize = FSite.MinFileSize();
    Request.Filter = &FSite.FilterList();
    Request.Tag = Item.Retries();
    Request.FileIndex = Item.Index();
    Request.Cookie = FSite.CookieList().GetCookies(Request.URL);
    Request.OnCookie = [this](const std::string& Cookie, const std::string& URL) {
        FSite.CookieList().StoreCookies(Cookie, URL);
    };
}

void TClientData::SetPhase(TRunPhase P) {
    Phase = P;
    FClient.Fetching = P == TRunPhase::Downloading;
}

void TClientData::UnPauseFile(int FileNumber, std::int64_t& FileSize, TURLData& Request) {
    // A run that no longer downloads resumes nothing: its list belongs to
    // the parse now, and the ranges stay listed for the next run.
    if (Phase != TRunPhase::Downloading || AfterDownloadDone || FileNumber < 0 ||
        FileNumber >= FFileList.Count())
        return;
    std::unique_ptr<PFileData> Item = FFileList.GetItem(FileNumber);
    if (RefuseUnsafeName(*Item, true)) {
        FFileList.ReleaseItem(Item);
        return;
    }
    FillRequest(*Item, Request);
    FileSize = std::max<std::int64_t>(Item->FileSize(), 0);
    // Its ranges are being fetched: the scans must not offer it as well.
    Item->SetStatus(Item->Status() == TDownloadState::OldWaiting ? TDownloadState::Downloadingupdate
                                                                 : TDownloadState::Downloading);
    Item->SetContinueThisGo(true);
    FFileList.ReleaseItem(Item);
}

void TClientData::AfterDownloadSoon() {
    if (FAfterDownloadQueued || AfterDownloadDone)
        return;
    FAfterDownloadQueued = true;
    QMetaObject::invokeMethod(
        &FQueue,
        [this] {
            FAfterDownloadQueued = false;
            // Pages read since the offer may have brought new files.
            if (EndStatus == TEndStatus::StreamError || (FToRead.empty() && AdvanceStart()))
                AfterDownload();
        },
        Qt::QueuedConnection);
}
