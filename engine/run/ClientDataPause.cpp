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
    StoppedAnswering =
        "The server stopped answering: " + TServerWatch::ServerOf(URL) + " (" + Why + ")";
    Log(StoppedAnswering);
    WaitAgainForUnanswered();
    // What arrived is parsed, so that the copy browses meanwhile; the site
    // stays paused for a continue.
    PauseAndParse();
    return true;
}

void TClientData::WaitAgainIfUnanswered(PFileData& Item) {
    if (!TServerWatch::IsNoAnswer(Item.Status()) || Item.Retries() != -1)
        return;
    Item.SetStatus(Item.FileOnDisk() ? TDownloadState::OldWaiting : TDownloadState::NewWaiting);
    Item.SetRetries(0);
    --FetchedCount;
}

void TClientData::WaitAgainForUnanswered() {
    const int Count = FFileList.Count();
    for (int Index = 0; Index < Count; ++Index) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
        WaitAgainIfUnanswered(*Item);
        FFileList.ReleaseItem(Item);
    }
}
