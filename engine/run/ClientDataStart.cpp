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
    const bool Stored = IsStored(Item->Status()) && Item->Retries() == -1;
    if (Stored)
        FirstPending = false;
    // Its server answered the run that stored it (this one's, or the copy's
    // before): a continue that finds it away pauses again rather than give
    // up its files.
    const bool Continuing =
        FAction == TSiteAction::ContinueStrip || FAction == TSiteAction::ContinueUpdate;
    if (Continuing && (Stored || Item->FileOnDisk()))
        FServerWatch.AnsweredBefore(Item->URL());
    FFileList.ReleaseItem(Item);
}

void TClientData::TakeStartRecordFromList() {
    // A continue takes in no start address: the first record of its list is
    // the start address the run that made the list took in first.
    if (FFileList.Count() == 0)
        return;
    std::unique_ptr<PFileData> Item = FFileList.GetItem(0);
    if ((Item->FileFlags() & TFileFlag::RootFile) != 0)
        FStartRecord = 0;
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
    // A server the copy came from is away, not wrong: the run pauses for a
    // continue.
    // 1001 is also the code of the run's own abort, which the windows do not
    // report as an error; a server that hung up on the start page is one.
    const int Code = Result.Cause == TEndCause::ServerClosed ? 0 : Result.StatusCode;
    if (!WatchServer(RecordURL(Result.FileIndex), Result))
        EndAsNotStarted(Result.FileIndex, Code, Result.ReasonPhrase, Result.State);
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
        EndAsNotStarted(Position, Result.StatusCode, Result.ReasonPhrase, Result.State);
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
    const int Code = Item->StatusCode();
    const std::string Reason = Item->ReasonPhrase();
    const TDownloadState State = Item->Status();
    FFileList.ReleaseItem(Item);
    NoteNotStarted(Position, Code, Reason, State);
    return true;
}

void TClientData::NoteNotStarted(int Position, int Code, const std::string& Reason,
                                 TDownloadState State) {
    // A transfer that this program stopped carries the status its stop left
    // (404 and the layer's text), which no server sent: the reason is the
    // program's own. A redirection that leads nowhere ends a chain that ran
    // in a circle or past the limit, or one whose target is not copied.
    const bool Circle = State == TDownloadState::LocationChange && RedirectedTooOften(Position);
    NotStartedCode = 0;
    switch (State) {
    case TDownloadState::LocationChange:
        NotStartedText =
            Circle
                ? "the start address was redirected too many times (more than " +
                      std::to_string(MaxRelocations) + ")"
                : std::string("the start address was redirected to an address that is not copied");
        break;
    case TDownloadState::TooLarge:
        NotStartedText = "the start address is larger than the size limit set for the site";
        break;
    case TDownloadState::TooSmall:
        NotStartedText = "the start address is smaller than the size limit set for the site";
        break;
    case TDownloadState::WrongType:
        NotStartedText = "the start address is of a type the site does not download";
        break;
    case TDownloadState::FilteredOut:
        NotStartedText = "the start address is refused by the site's filters";
        break;
    default:
        NotStartedCode = Code;
        NotStartedText = Reason.empty() ? std::string(DownloadStateName(State)) : Reason;
        break;
    }
    Log("EndStatus = NotStarted: " + std::to_string(NotStartedCode) + "  " + NotStartedText);
}

void TClientData::EndAsNotStarted(int Position, int Code, const std::string& Reason,
                                  TDownloadState State) {
    NoteNotStarted(Position, Code, Reason, State);
    AbortRun();
    EndStatus = TEndStatus::NotStarted;
}
