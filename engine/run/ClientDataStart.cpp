#include "engine/run/ClientData.h"

#include "sites/DownloadState.h"

namespace {

// The failures that mean the run never reached its server: the start page
// meeting one ends the run at once.
bool IsStartFailure(TDownloadState State) {
    // Those of the failures tried again that come before any answer (a
    // time-out may be a slow answer), and an answer broken off or a host
    // that is not known.
    return (IsRetryState(State) && State != TDownloadState::TimedOut) ||
           State == TDownloadState::Aborted || State == TDownloadState::CantResolve;
}

// The start page is in the copy: fetched now, or unchanged since the copy.
bool IsStored(TDownloadState State) {
    return State == TDownloadState::Success || State == TDownloadState::TooOld;
}

} // namespace

int TClientData::StartRecordNow() {
    // A redirected start address answers through the record it led to; a
    // chain that runs in a circle answers where the relocation limit stops
    // it.
    int Position = FStartRecord;
    for (int Hop = 0; Position >= 0 && Position < FFileList.Count() && Hop < MaxRelocations;
         ++Hop) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Position);
        const int Next = Item->RedirectsTo();
        FFileList.ReleaseItem(Item);
        if (Next < 0 || Next == Position)
            break;
        Position = Next;
    }
    return Position;
}

void TClientData::NoteStartAtPreparation() {
    if (FParseOnly || FStartRecord < 0) {
        FirstPending = FStartRecord < 0 && !FParseOnly;
        return;
    }
    // A continued run whose start page an earlier run stored has started.
    const int Position = StartRecordNow();
    if (Position < 0 || Position >= FFileList.Count())
        return;
    std::unique_ptr<PFileData> Item = FFileList.GetItem(Position);
    if (IsStored(Item->Status()) && Item->Retries() == -1)
        FirstPending = false;
    FFileList.ReleaseItem(Item);
}

bool TClientData::StartFailedAtOnce(const TDownloadResult& Result) {
    if (!FirstPending || FAborting || !IsStartFailure(Result.State))
        return false;
    // Without a start record (its address refused) the first result of any
    // file decides, as the only sign of the server there is.
    if (FStartRecord >= 0 && Result.FileIndex != StartRecordNow())
        return false;
    RecordResult(Result);
    EndAsNotStarted(Result.StatusCode, Result.ReasonPhrase, Result.State);
    if (OnFileProcessed)
        OnFileProcessed(*this);
    return true;
}

void TClientData::NoteStartResult(const TDownloadResult& Result) {
    if (!FirstPending || FAborting)
        return;
    if (FStartRecord < 0) {
        FirstPending = false;
        return;
    }
    // The result may be the start page's own, or its redirection to a page
    // that is stored already.
    const int Position = StartRecordNow();
    if (Position < 0 || Position >= FFileList.Count())
        return;
    std::unique_ptr<PFileData> Item = FFileList.GetItem(Position);
    const bool Stored = IsStored(Item->Status());
    const bool Finished = Item->Retries() == -1;
    FFileList.ReleaseItem(Item);
    if (Stored) {
        FirstPending = false;
    } else if (Position == Result.FileIndex && Finished && Phase == TRunPhase::Downloading &&
               !AfterDownloadDone && EndStatus == TEndStatus::Running) {
        // No further attempt: the copy has no start page, whatever else
        // answered.
        EndAsNotStarted(Result.StatusCode, Result.ReasonPhrase, Result.State);
    }
}

bool TClientData::StartNeverStored() {
    if (!FirstPending || FStartRecord < 0 || FParseOnly)
        return false;
    const int Position = StartRecordNow();
    if (Position < 0 || Position >= FFileList.Count())
        return true;
    std::unique_ptr<PFileData> Item = FFileList.GetItem(Position);
    // Redirected to a page that arrived before the redirection did.
    if (IsStored(Item->Status())) {
        FFileList.ReleaseItem(Item);
        FirstPending = false;
        return false;
    }
    NotStartedCode = Item->StatusCode();
    NotStartedText = Item->ReasonPhrase().empty() ? std::string(DownloadStateName(Item->Status()))
                                                  : Item->ReasonPhrase();
    FFileList.ReleaseItem(Item);
    Log("EndStatus = NotStarted: " + std::to_string(NotStartedCode) + "  " + NotStartedText);
    return true;
}

void TClientData::EndAsNotStarted(int Code, const std::string& Reason, TDownloadState State) {
    NotStartedCode = Code;
    NotStartedText = Reason.empty() ? std::string(DownloadStateName(State)) : Reason;
    Log("EndStatus = NotStarted: " + std::to_string(Code) + "  " + NotStartedText);
    AbortRun();
    EndStatus = TEndStatus::NotStarted;
}
