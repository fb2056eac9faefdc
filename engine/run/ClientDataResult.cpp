#include "engine/run/ClientData.h"

#include "engine/parse/RunRewrite.h"
#include "engine/pool/DownloadClient.h"
#include "engine/pool/TransferStatus.h"
#include "foundation/GlobalOptions.h"
#include "foundation/UrlAddress.h"
#include "parsing/FastStripParser.h"
#include "sites/DownloadedFile.h"
#include "sites/Site.h"
#include "sites/WebAction.h"

#include <filesystem>
#include <system_error>

namespace {

// The link-list reason of a file that was refused by its answer.
TLinkKinds RefusalKind(TDownloadState State) {
    switch (State) {
    case TDownloadState::TooLarge:
        return 512; // "Tl"
    case TDownloadState::TooSmall:
        return 128; // "Ts"
    case TDownloadState::TooOld:
        return 256; // "To"
    case TDownloadState::WrongType:
        return 4; // "Wt"
    case TDownloadState::FilteredOut:
        return 64; // "Fi"
    default:
        return 0;
    }
}

// The server was there for a transfer that brought no file: it took the
// connection and closed it, trickled, or broke its answer off (a status line
// had come).
bool ServerWasThere(const TDownloadResult& Result) {
    return Result.Cause == TEndCause::ServerClosed || Result.Cause == TEndCause::TooSlow ||
           (Result.State == TDownloadState::TimedOut && !Result.LastResponse.empty()) ||
           (Result.State == TDownloadState::Aborted && Result.StatusCode == StatusAborted);
}

std::string TypeWithoutParameters(const std::string& Type) {
    return Type.substr(0, Type.find(';'));
}

} // namespace

void TClientData::FileDone(const TDownloadResult& Result) {
    // A login request is known by its own index, never by the run's state:
    // another slot's result is not taken for it.
    if (IsLoginIndex(Result.FileIndex)) {
        if (LoginRequested &&
            (ListState == TListState::LoginPage || ListState == TListState::LoginForm))
            LoginResult(Result);
        return;
    }
    if (ListState == TListState::LoginFetch && Result.FileIndex == FLoginRecord) {
        ListState = TListState::Fetching;
        LoginRequested = false;
        FLoginRecord = -1;
        if (OnNewFileAdded)
            OnNewFileAdded(*this);
    }
    // The results an abort of the run delivers belong to the abort: they
    // never decide that the run did not start.
    if (StartFailedAtOnce(Result))
        return;
    SaveListsNowAndThen();
    ProcessResult(Result);
    NoteStartResult(Result);
}

void TClientData::RecordResult(const TDownloadResult& Result) {
    const int Index = Result.FileIndex;
    if (Index < 0 || Index >= FFileList.Count())
        return;
    std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
    Item->SetStatus(Result.State);
    Item->SetRetries(-1);
    ++FetchedCount;
    // A file no server answered for is fetched by a continue once the
    // server is back.
    WaitAgainIfUnanswered(*Item);
    const bool Answered = Item->Retries() == -1;
    FFileList.ReleaseItem(Item);
    if (Answered && RewritesAhead())
        FRewrite->Settled(Index);
}

// One more file fetched by this run: new when it lies beyond the list of the
// run before, else changed.
void TClientData::CountFetched(int Index, const std::string& Type) {
    const bool New = Index > FSite.OldLastFile();
    if (Type == "text/html")
        New ? FSite.SetNewPages(FSite.NewPages() + 1)
            : FSite.SetChangedPages(FSite.ChangedPages() + 1);
    else
        New ? FSite.SetNewFiles(FSite.NewFiles() + 1)
            : FSite.SetChangedFiles(FSite.ChangedFiles() + 1);
}

void TClientData::ProcessResult(const TDownloadResult& Result) {
    const int Index = Result.FileIndex;
    if (Index < 0 || Index >= FFileList.Count()) {
        Log("***HTTP.FFileNo too large/too small");
        if (OnFileProcessed)
            OnFileProcessed(*this);
        return;
    }
    std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
    const TDownloadState State = Result.State;
    const std::string URL = Item->URL();
    Log("Done: " + std::to_string(Index) + " " + URL + " " + std::string(DownloadStateName(State)));
    Item->SetStatus(State);
    // A server that trickles would trickle as slowly again: one window of
    // the speed floor is all it gets.
    if (IsRetryState(State) && Result.Cause != TEndCause::TooSlow &&
        Item->Retries() <= Retries - 2) {
        Item->SetRetries(Item->Retries() + 1);
    } else {
        Item->SetRetries(-1);
        ++FetchedCount;
    }
    Item->SetSocketError(Result.SocketErrorCode);
    // A server that hung up or trickled, and a disk that was full, are told
    // in the file's own words, as an answer's status is.
    if (Result.Cause != TEndCause::None) {
        Item->SetStatusCode(Result.StatusCode);
        Item->SetReasonPhrase(Result.ReasonPhrase);
    }
    const std::string LastError = "LastError: " + std::to_string(Result.SocketErrorCode);

    // A stored copy kept (an update's file not fetched again) holds its
    // folder.
    if (State != TDownloadState::Success && !Item->FileOnDisk())
        RemoveMadeFolders(Item->Destination());
    switch (State) {
    case TDownloadState::Success: {
        const std::string LocalName = Item->Destination();
        FRecoverLog.Write(URL);
        FRecoverLog.Write(LocalName);
        Item->SetFileDate(Result.LastModified);
        std::int64_t Size = Result.ContentLength;
        if (Size < 0) {
            // A chunked answer gives no length: its size is what arrived.
            std::error_code Error;
            const auto OnDisk = std::filesystem::file_size(LocalName + ".temp", Error);
            Size = Error ? -1 : static_cast<std::int64_t>(OnDisk);
        }
        Item->SetFileSize(Size);
        const std::string Type = TypeWithoutParameters(Result.ContentType);
        Item->SetFileType(Type);
        Item->SetStatusCode(Result.StatusCode);
        Item->SetReasonPhrase(Result.ReasonPhrase);
        if (FSite.RemoteRoot().empty())
            FSite.SetRemoteRoot(ExtractURLPathFolder(URL));
        Item->SetFileOnDisk(true);
        Item->SetNewFile(true);
        FirstIsBareName = false;
        if (Type == "text/html" && (Item->FileFlags() & TFileFlag::ReadIfPage) != 0)
            Item->SetFileFlags(static_cast<TFileFlags>(
                Item->FileFlags() & ~(TFileFlag::NoParse | TFileFlag::ReadIfPage)));
        if (Type == "text/html")
            FSite.SetPages(FSite.Pages() + 1);
        else
            FSite.SetFiles(FSite.Files() + 1);
        CountFetched(Index, Type);
        // Reading the file for links takes longer than a pool event may.
        QueueForReading(Index);
        break;
    }
    case TDownloadState::Failed:
        Item->SetStatusCode(Result.StatusCode);
        Item->SetReasonPhrase(Result.ReasonPhrase);
        Log(": Fail " + URL);
        Log(std::to_string(Result.StatusCode) + ": " + Result.ReasonPhrase);
        Log("LastError: " + std::to_string(Result.SocketErrorCode) + " " + Result.SocketErrorText);
        break;
    case TDownloadState::TooLarge:
    case TDownloadState::TooSmall:
    case TDownloadState::TooOld:
    case TDownloadState::WrongType:
    case TDownloadState::FilteredOut:
        FLinkList.Add(URL, RefusalKind(State));
        break;
    case TDownloadState::Aborted:
        Log("Aborted: " + URL);
        break;
    case TDownloadState::TimedOut:
        Log(": Timed out: " + URL);
        Log(LastError);
        break;
    case TDownloadState::StreamError:
        Log("***Stream Error");
        Log(Result.ReasonPhrase + ": " + URL);
        // A disk down to its floor pauses the run below; any other write
        // error ends it.
        if (Result.Cause != TEndCause::DiskLow) {
            EndStatus = TEndStatus::StreamError;
            Log("EndStatus = StreamError");
        } else if (Result.ContentLength > 0) {
            // The pool keeps what arrived as the file's first range; the
            // continue resumes it up to this length.
            Item->SetFileSize(Result.ContentLength);
        }
        break;
    case TDownloadState::CantConnect:
    case TDownloadState::CantResolve:
    case TDownloadState::SocketError:
        break;
    case TDownloadState::NetworkError:
        Log(": Network Error (" + Result.SocketErrorText + "): " + URL);
        Log(LastError);
        break;
    case TDownloadState::ConnectError:
        Log(": Connect Error (" + Result.SocketErrorText + "): " + URL);
        Log(LastError);
        break;
    case TDownloadState::CreateError:
        Log(": Create Error (" + Result.SocketErrorText + "): " + URL);
        Log(LastError);
        break;
    default:
        Log("*****: HTTP status is unknown (DoneDownload)");
        Log(LastError);
        break;
    }
    NoteCandidate(*Item);
    const bool Answered = Item->Retries() == -1;
    FFileList.ReleaseItem(Item);
    if (Answered)
        GuessAnswered(Index, State);
    // A page read before may wait for this record's result to be rewritten.
    if (Answered && RewritesAhead())
        FRewrite->Settled(Index);

    // What follows may abort the client's transfers, whose results come
    // back here at once: the record above is released first.
    if (State == TDownloadState::StreamError && Result.Cause == TEndCause::DiskLow) {
        PauseForDisk(Result);
    } else if (State == TDownloadState::StreamError) {
        AbortTransfers();
        // A disk that takes no more (full, or down to its reserve) stops the
        // run as a pause does, so that it continues when there is room.
        FSite.SetPausedState(2);
        WriteSegments();
    } else if (State == TDownloadState::CantConnect) {
        CheckConnection("Cant connect(" + std::to_string(Result.StatusCode) + "," +
                            Result.ReasonPhrase + "): " + URL,
                        URL, Result.SocketErrorCode);
    } else if (State == TDownloadState::CantResolve) {
        CheckConnection("Can't Resolve (" + Result.SocketErrorText + ") " + URL, URL,
                        Result.SocketErrorCode);
    } else if (State == TDownloadState::SocketError) {
        CheckConnection("Socket Error (" + Result.SocketErrorText + "): " + URL, URL,
                        Result.SocketErrorCode);
    }
    if (ServerWasThere(Result))
        FServerWatch.Answered(URL);
    else
        WatchServer(URL, Result);
    if (OnFileProcessed)
        OnFileProcessed(*this);
}

void TClientData::PauseForDisk(const TDownloadResult& Result) {
    // Other transfers of the run may report the same floor as they stop:
    // the first one pauses.
    if (EndStatus != TEndStatus::Running || Phase != TRunPhase::Downloading || AfterDownloadDone)
        return;
    StoppedAnswering = "The disk of the copy is nearly full (" + Result.ReasonPhrase + ")";
    Log(StoppedAnswering);
    // What arrived is parsed, so that the copy browses meanwhile; the site
    // stays paused, and a continue goes on once there is room, with the
    // bytes each stopped file had.
    PauseAndParse();
}

void TClientData::CheckConnection(const std::string& Text, const std::string& URL,
                                  int SocketError) {
    const std::string LastError = "LastError: " + std::to_string(SocketError);
    if (!OnConnectionLost) {
        Log(Text);
        Log(LastError);
        return;
    }
    int Answer = 0;
    OnConnectionLost(*this, Answer);
    switch (Answer) {
    case 0:
        Log("CheckConnection: " + Text);
        Log(LastError);
        break;
    case 1:
        Log("Disconnected: Aborting");
        if (EndStatus == TEndStatus::Running) {
            AbortRun();
            EndStatus = EndStatus == TEndStatus::AbortedWorking
                            ? TEndStatus::ConnectionLostAfterAbort
                            : TEndStatus::ConnectionLost;
        }
        break;
    case 2:
        WaitingForReconnection = true;
        Log("Waiting for reconnection attempt: " + URL);
        break;
    case 3:
        Log("Connection has been reestablished: " + URL);
        break;
    default:
        break;
    }
}

void TClientData::QueueForReading(int Index) {
    FToRead.push_back(Index);
    if (FToRead.size() > 1)
        return;
    QMetaObject::invokeMethod(
        &FQueue, [this] { ReadFetchedFiles(); }, Qt::QueuedConnection);
}

void TClientData::ReadFetchedFiles() {
    // Links found here may bring more records; each new one kicks the pool.
    while (!FToRead.empty()) {
        const int Index = FToRead.front();
        FToRead.pop_front();
        std::unique_ptr<PFileData> Item = FFileList.GetItem(Index);
        const std::string LocalName = Item->Destination();
        const std::string URL = Item->URL();
        const std::string ActionName = Item->DLActionName();
        FFileList.ReleaseItem(Item);
        try {
            FPageReferrer.emplace(FFileList, Index);
            FPageTargets.clear();
            FinishDownloadedFile(FFileList, *FFinder, LocalName, URL, Index,
                                 TAbstractStripParser::ModeFind, FSite.ChangeExtensions(),
                                 FSite.NoReParse(), nullptr, &FFolders);
            FPageReferrer.reset();
            // The page's web action works on the page just read.
            if (!ActionName.empty())
                ApplyWebAction(ActionName, Index);
            else if (RewriteKind(LocalName))
                RewriteWhenSettled(Index);
        } catch (const std::exception& Error) {
            FPageReferrer.reset();
            Log(std::string("Error reading links: ") + Error.what() + " on " + URL);
        }
    }
}

// Only while the run fetches: once it stops, the parse (or a continue)
// comes at once, and the results of the transfers cut off are no answers a
// page should be written with.
bool TClientData::RewritesAhead() const {
    return FRewrite && Phase == TRunPhase::Downloading && !AfterDownloadDone && !FAborting &&
           EndStatus == TEndStatus::Running;
}

// The page is rewritten while the run goes on once every record its links
// were taken in as has its result. Only pages, scripts and style sheets are
// rewritten; the other files read for links are moved into place by the
// parse.
void TClientData::RewriteWhenSettled(int Index) {
    if (Phase != TRunPhase::Downloading || AfterDownloadDone || FAborting ||
        EndStatus != TEndStatus::Running)
        return;
    if (!FRewrite) {
        if (FRewriteRefused)
            return;
        TSiteParseSettings Settings = TSiteParseSettings::Of(FSite);
        FRewriteRefused = !TRunRewrite::Applies(Settings);
        if (FRewriteRefused)
            return;
        FRewrite = std::make_shared<TRunRewrite>(std::move(Settings), FFileList, FAction);
        // The results that came before.
        const int Count = FFileList.Count();
        for (int Record = 0; Record < Count; ++Record) {
            std::unique_ptr<PFileData> Item = FFileList.GetItem(Record);
            const bool Answered =
                Item->Retries() == -1 && Item->Status() != TDownloadState::NewWaiting;
            FFileList.ReleaseItem(Item);
            if (Answered)
                FRewrite->Settled(Record);
        }
    }
    FRewrite->PageRead(Index, FPageTargets);
    FPageTargets.clear();
}

void TClientData::ApplyWebAction(const std::string& Name, int Index) {
    TWebAction* Action = FSite.WebActionList().FindByName(Name);
    auto* Reader = dynamic_cast<TFastStripParser*>(FFinder.get());
    if (Action == nullptr || Reader == nullptr)
        return;
    // What a form filler types is stored protected with the site (a
    // password most of all): it never reaches a log or the file list in the
    // clear.
    if (const auto* Filler = dynamic_cast<const TWAFormFiller*>(Action))
        for (const std::string& Value : Filler->Values)
            AddSecret(Value);
    Action->Apply(FFileList, Index, *Reader);
}
