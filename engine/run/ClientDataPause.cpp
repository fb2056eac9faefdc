#include "engine/run/ClientData.h"

#include "foundation/Exception.h"
#include "sites/Site.h"

void TClientData::StopFetching(std::uint8_t Status, const char* Why) {
    // The phase is set before the transfers are aborted: their results come
    // back at once, and what they set off (a limit that pauses again) finds
    // the run no longer downloading.
    Log(Why);
    AbortTransfers();
    // Saved before the parse, so that a kill from here on leaves lists to
    // continue from.
    SaveLists(true);
    if (EndStatus == TEndStatus::StreamError) {
        Log("EndStatus = StreamError");
        return;
    }
    EndStatus = Status;
    Log("Endstatus = Aborted And Working");
    try {
        AfterDownload();
    } catch (const std::exception& Error) {
        EndStatus = TEndStatus::AbortedNotWorking;
        Log(std::string("EndStatus = Aborted NOT Working: ") + Error.what());
    }
}

void TClientData::QuickPause() {
    const int Count = FFileList.Count();
    for (int Index = 0; Index < Count; ++Index) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
        if (Item->Status() == TDownloadState::Downloading ||
            Item->Status() == TDownloadState::Downloadingupdate)
            Log("Downloading: " + Item->URL());
        FFileList.ReleaseItem(Item);
    }
    switch (Phase) {
    case TRunPhase::Downloading:
        FSite.SetPausedState(2);
        if (!AfterDownloadDone) {
            SetPhase(TRunPhase::Paused);
            StopFetching(TEndStatus::Paused);
        }
        break;
    case TRunPhase::QueuedForParse: {
        Log("Pause during parse");
        if (!OnPauseParse)
            throw Exception("TClientData.OnPauseParse not asssigned");
        int Answer = 0;
        OnPauseParse(*this, Answer);
        if (Answer == 1 || Answer == 2) {
            if (FSite.PausedState() == 0)
                EndStatus = TEndStatus::Paused;
            FSite.SetPausedState(3);
            if (Answer == 2 && OnPostSiteDone)
                OnPostSiteDone(*this);
        } else {
            FSite.SetPausedState(0);
            if (OnPostSiteDone)
                OnPostSiteDone(*this);
        }
        break;
    }
    default:
        break;
    }
}

void TClientData::PauseAndParse() {
    if (Phase != TRunPhase::Downloading)
        return;
    FSite.SetPausedState(1);
    if (AfterDownloadDone)
        return;
    SetPhase(TRunPhase::PausedForParse);
    StopFetching(TEndStatus::AbortedWorking);
}

void TClientData::ReconnectDone(bool Failed) {
    if (!Failed) {
        WaitingForReconnection = false;
        Log("Successfully reconnected");
        return;
    }
    if (EndStatus != TEndStatus::Running)
        return;
    Log("Reconnection failed - aborting");
    AbortRun();
    EndStatus = EndStatus == TEndStatus::AbortedWorking ? TEndStatus::ConnectionLostAfterAbort
                                                        : TEndStatus::ConnectionLost;
}

bool TClientData::WatchServer(const std::string& URL, const TDownloadResult& Result) {
    if (!FServerWatch.Note(URL, Result.State, TServerWatch::TClock::now()))
        return false;
    // A run given up, waiting for its dial-up connection or no longer
    // fetching has its own way on.
    if (EndStatus != TEndStatus::Running || WaitingForReconnection ||
        Phase != TRunPhase::Downloading || AfterDownloadDone)
        return false;
    std::string Why = Result.SocketErrorText.empty()
                          ? std::string(DownloadStateDisplayName(Result.State))
                          : Result.SocketErrorText;
    const std::string Stopped =
        "The server stopped answering: " + TServerWatch::ServerOf(URL) + " (" + Why + ")";
    Log(Stopped);
    // Only files that wait for the server make a pause worth a continue;
    // with every one given up the run goes on to its end. The file of this
    // result may wait already (a start page that met no answer).
    const bool Waiting = WaitAgainForUnanswered();
    if (!Waiting && !WaitsForAnswer(Result.FileIndex))
        return false;
    StoppedAnswering = Stopped;
    // What arrived is parsed, so that the copy browses meanwhile; the site
    // stays paused for a continue.
    PauseAndParse();
    return true;
}

bool TClientData::WaitAgainIfUnanswered(PFileData& Item) {
    // Met no answer in this run: given up for now (-1), or to be tried
    // again (a positive count of tries).
    if (!TServerWatch::IsNoAnswer(Item.Status()) || Item.Retries() == 0)
        return false;
    const bool Counted = Item.Retries() == -1;
    const int Runs = Item.Unanswered() + 1;
    Item.SetUnanswered(Runs);
    if (Runs >= MaxUnansweredRuns) {
        // A server that never answers this one file would otherwise keep the
        // copy from ever completing. The record's own reason may be of an
        // earlier answer: the state says what this run met.
        Item.SetReasonPhrase("The server gave no answer in " + std::to_string(Runs) + " runs (" +
                             std::string(DownloadStateDisplayName(Item.Status())) + ")");
        Item.SetRetries(-1);
        if (!Counted)
            ++FetchedCount;
        Log("Given up after " + std::to_string(Runs) + " runs without an answer: " + Item.URL());
        return false;
    }
    Item.SetStatus(Item.FileOnDisk() ? TDownloadState::OldWaiting : TDownloadState::NewWaiting);
    Item.SetRetries(0);
    if (Counted)
        --FetchedCount;
    return true;
}

bool TClientData::WaitsForAnswer(int Index) {
    if (Index < 0 || Index >= FFileList.Count())
        return false;
    std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
    const bool Waits = IsWaitingState(Item->Status()) && Item->Retries() != -1;
    FFileList.ReleaseItem(Item);
    return Waits;
}

bool TClientData::WaitAgainForUnanswered() {
    bool Waiting = false;
    const int Count = FFileList.Count();
    for (int Index = 0; Index < Count; ++Index) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
        Waiting = WaitAgainIfUnanswered(*Item) || Waiting;
        FFileList.ReleaseItem(Item);
    }
    return Waiting;
}
