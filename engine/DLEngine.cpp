/*
 * Keeps the list of site runs and carries events between them, the connection pool and the parse
 * thread. AddSite takes a client from the pool, wraps it in a run, binds the callbacks of both and
 * lets the run prepare itself. From then on the pool asks for files and reports results through
 * the client, and the callbacks find the run in the list by that client or by its number. The
 * settings methods pass their values on to the pool, and the destructor takes these links apart
 * before the runs are freed.
 */
#include "engine/DLEngine.h"

#include "engine/SiteCompletion.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "sites/Site.h"
#include "sites/UserAgent.h"

#include <algorithm>
#include <filesystem>

// ---- TClientList ----

int TClientList::IndexOfRun(std::uint64_t RunId) const {
    for (int Index = 0; Index < Count(); ++Index) {
        if (FItems[Index].RunId == RunId)
            return Index;
    }
    return -1;
}

// Compares addresses, not contents. A null Client matches no run and gives -1.
int TClientList::IndexOfClient(const TDownloadClient* Client) const {
    for (int Index = 0; Index < Count(); ++Index) {
        if (&FItems[Index].Run->Client() == Client)
            return Index;
    }
    return -1;
}

// The list keeps ownership. Sorting moves only the owning pointers, so the result stays valid
// until the run is deleted or extracted, while an index may go stale at the next Add or Sort.
TClientData* TClientList::FindRun(std::uint64_t RunId) const {
    const int Index = IndexOfRun(RunId);
    return Index < 0 ? nullptr : FItems[Index].Run.get();
}

TClientData* TClientList::FindClient(const TDownloadClient* Client) const {
    const int Index = IndexOfClient(Client);
    return Index < 0 ? nullptr : FItems[Index].Run.get();
}

// With priorities 1, 1, 3 in the list, a new run of priority 1 is appended and then sorted into
// third place, behind its equals.
void TClientList::Add(std::unique_ptr<TClientData> Run, std::uint64_t RunId) {
    FItems.push_back(TEntry{std::move(Run), RunId});
    Sort();
}

// Index is not checked: it must lie between 0 and Count() - 1, as for Extract.
void TClientList::Delete(int Index) {
    FItems.erase(FItems.begin() + Index);
}

std::unique_ptr<TClientData> TClientList::Extract(int Index) {
    // Moved out before the erase, which would otherwise free the run with its entry.
    std::unique_ptr<TClientData> Run = std::move(FItems[Index].Run);
    FItems.erase(FItems.begin() + Index);
    return Run;
}

void TClientList::Sort() {
    // Stable: among equal priorities the run that came first stays first,
    // as the pool serves them.
    std::stable_sort(FItems.begin(), FItems.end(), [](const TEntry& A, const TEntry& B) {
        return A.Run->Client().Priority() < B.Run->Client().Priority();
    });
}

// ---- TDLEngine ----

TDLEngine::TDLEngine() : FReceiver(std::make_unique<QObject>()) {
    FPool.OnSlotChange = [this](TDownloader&, int) { DisplayChanged(); };
    FPool.OnSlotCountChange = [this](TDownloader&) { SlotCountChanged(); };
    FDisplayTimer.setInterval(DisplayInterval);
    QObject::connect(&FDisplayTimer, &QTimer::timeout, [this] { DisplayTick(); });
    // Read first because SetThreadCount ignores a Paralel below 1; the pool's own count then
    // remains the one reported.
    FThreadCount = FPool.GetThreadCount();
    SetThreadCount(Paralel);
    FParseThread = std::make_unique<TParseThread>();
    FParseThread->OnProgress = [this](std::uint64_t, int) { ShowParseStatus(); };
    FParseThread->OnParsed = [this](TSite*, std::uint64_t RunId, const TSiteParseResult&) {
        // The number leaves the set first, so the run no longer counts as being parsed when its
        // completion starts.
        FInParse.erase(RunId);
        CompleteRunFromEventLoop(RunId);
    };
    ApplyProxySettings();
}

TDLEngine::~TDLEngine() {
    ReleaseViews();
    FDisplayTimer.stop();
    // The job being parsed stops after its current file; the thread has
    // left it before any file list goes. A run whose parse was stopped so,
    // or never began, is recorded as a pause during its parse: its lists
    // and where the parse stopped are saved, and the next start goes on.
    for (const TParseThread::TStoppedJob& Stopped : FParseThread->Shutdown()) {
        TClientData* Run = FRuns.FindRun(Stopped.RunId);
        if (Run == nullptr)
            continue;
        // An error is logged for its own run only, so the remaining stopped runs are still saved
        // and the exception does not leave the destructor.
        try {
            RecordStoppedParse(*Run, Stopped.Result);
        } catch (const std::exception& Error) {
            GetLog().Add(std::string("Exception: ") + Error.what());
        }
    }
    FParseThread.reset();
    FReceiver.reset();
    // The pool is a member and outlives this body; without these resets its slot changes could
    // still call into a half-destroyed engine.
    FPool.OnSlotChange = nullptr;
    FPool.OnSlotCountChange = nullptr;
    // A transfer cut off now tells no run.
    for (int Index = 0; Index < FRuns.Count(); ++Index) {
        FRuns.Items(Index).Work().LetGo();
        TDownloadClient& Client = FRuns.Items(Index).Client();
        Client.OnGetNextFile = nullptr;
        Client.OnFileDone = nullptr;
        Client.OnProgress = nullptr;
        Client.OnSlotCount = nullptr;
        Client.OnRelocation = nullptr;
    }
    // Cleared here while the pool still exists, since each run refers to a client that the pool
    // made.
    FRuns.Clear();
}

TClientData& TDLEngine::AddSite(TSite& Site, TSiteAction Action, bool Automatic, bool ParseOnly) {
    // Checked before anything is made, so a refusal leaves nothing to undo.
    CheckNotRunning(Site);
    TDownloadClient* Client = FPool.NewClient();
    const std::uint64_t RunId = ++FLastRunId;
    TClientData* Run = nullptr;
    try {
        Client->SetPriority(1);
        Client->Name = Site.Name();
        Client->UserAgent = GetUserAgent(Referer, CustomReferer);
        WireClient(*Client);
        auto Made = std::make_unique<TClientData>(Site, *Client, Action, Automatic, ParseOnly);
        Run = Made.get();
        // Listed before it is wired and prepared, because the client's callbacks find their run
        // through this list.
        FRuns.Add(std::move(Made), RunId);
        // Bound before the run prepares itself, so that nothing it raises
        // meanwhile is lost.
        WireRun(*Run, RunId);
        Run->SetServerStopLimits(FServerStopLimits);
        Run->InitialiseDownload();
    } catch (...) {
        // The run lets the site go as it is freed.
        const int Index = FRuns.IndexOfRun(RunId);
        // Null when the run's constructor threw, as nothing was listed yet. Otherwise the run
        // leaves the list at once, so lookups miss it, but it stays alive until its client has
        // been removed from the pool.
        std::unique_ptr<TClientData> Failed = Index >= 0 ? FRuns.Extract(Index) : nullptr;
        if (FParseThread)
            FParseThread->Forget(RunId);
        FInParse.erase(RunId);
        if (FSelectedClient == Client)
            FSelectedClient = nullptr;
        FPool.RemoveClient(Client);
        Failed.reset();
        throw;
    }
    // The run is ready by now, so the pool can be told to look for work.
    FPool.Kick();
    FileProcessed(*Run);
    FillSiteComboIfShown();
    return *Run;
}

namespace {

// One folder, however it is written: with or without its last "/", through
// "." or "..", or through a symbolic link.
std::string SameFolderKey(const std::string& Folder) {
    // The error code keeps an unreadable path from throwing; the key then falls back to tidying
    // the text alone, which does not follow links.
    std::error_code Error;
    std::filesystem::path Path = std::filesystem::weakly_canonical(Folder, Error);
    if (Error)
        Path = std::filesystem::path(Folder).lexically_normal();
    std::string Key = Path.string();
    // Turns "/data/site/" into "/data/site", while the size test keeps the root "/" from becoming
    // empty.
    while (Key.size() > 1 && Key.back() == '/')
        Key.pop_back();
    return Key;
}

} // namespace

// The site's own flag is tested first, which spares the path lookups. Folders must then match
// exactly by key: one nested inside another does not count as the same.
void TDLEngine::CheckNotRunning(const TSite& Site) const {
    if (Site.Running())
        throw EDLEngineError("The site is running already: " + Site.Name());
    const std::string Folder = SameFolderKey(Site.Folder());
    for (int Index = 0; Index < FRuns.Count(); ++Index) {
        const TSite& Other = FRuns.Items(Index).Site();
        // A run being completed has let go of its folder.
        if (Other.Running() && SameFolderKey(Other.Folder()) == Folder)
            throw EDLEngineError("The folder " + Site.Folder() + " is used by the running site " +
                                 Other.Name());
    }
}

void TDLEngine::WireClient(TDownloadClient& Client) {
    Client.OnGetNextFile = [this](TDownloadClient& Sender, TURLData& Request, bool& Found) {
        TClientData* Run = FRuns.FindClient(&Sender);
        // A client without a run is told that there is no file, just as when the run has none to
        // give.
        Found = Run != nullptr && Run->GetNextFile(Request);
    };
    Client.OnFileDone = [this](TDownloadClient& Sender, const TDownloadResult& Result) {
        TClientData* Run = FRuns.FindClient(&Sender);
        if (Run == nullptr)
            return;
        Run->FileDone(Result);
        if (OnFileDone)
            OnFileDone(*this);
    };
    Client.OnRelocation = [this](TDownloadClient& Sender, int Slot, const std::string& NewURL) {
        TClientData* Run = FRuns.FindClient(&Sender);
        TThreadInfo Info;
        // The run knows files, not slots, so the slot is translated into its file index; without
        // slot information the relocation is not passed on.
        if (Run != nullptr && FPool.GetThreadInfo(Slot, Info))
            Run->Relocation(static_cast<int>(Info.FileIndex), NewURL);
    };
    Client.OnProgress = [this](TDownloadClient& Sender, int) {
        if (&Sender == FSelectedClient)
            DisplayChanged();
    };
    Client.OnSlotCount = [this](TDownloadClient& Sender) {
        if (&Sender == FSelectedClient)
            DisplayChanged();
    };
}

// RunId is captured by value, so the callbacks that need it do not depend on the run still
// existing when the number is looked up.
void TDLEngine::WireRun(TClientData& Run, std::uint64_t RunId) {
    Run.OnNewFileAdded = [this](TClientData&) { FPool.Kick(); };
    Run.OnFileProcessed = [this](TClientData& Sender) { FileProcessed(Sender); };
    Run.OnQueueForParse = [this, RunId](TClientData& Sender) { QueueForParse(Sender, RunId); };
    Run.OnParseFinished = [this](TClientData& Sender) {
        if (OnSiteDone)
            OnSiteDone(*this, Sender);
    };
    Run.OnPostSiteDone = [this, RunId](TClientData&) { PostSiteDone(RunId); };
    Run.OnPauseParse = [this, RunId](TClientData&, int& Answer) {
        Answer = PauseDuringParse(RunId);
    };
    Run.OnConnectionLost = OnConnectionLost;
}

std::vector<std::uint64_t> TDLEngine::RunIds() const {
    std::vector<std::uint64_t> Ids;
    for (int Index = 0; Index < FRuns.Count(); ++Index)
        Ids.push_back(FRuns.RunIdAt(Index));
    return Ids;
}

void TDLEngine::QuickPauseAll() {
    // Loops over a copy of the numbers: a pause may end runs and shift the list, and a number that
    // has gone is skipped.
    for (std::uint64_t RunId : RunIds()) {
        if (TClientData* Run = FRuns.FindRun(RunId))
            Run->QuickPause();
    }
}

void TDLEngine::PauseAndParseAll() {
    for (std::uint64_t RunId : RunIds()) {
        if (TClientData* Run = FRuns.FindRun(RunId))
            Run->PauseAndParse();
    }
}

void TDLEngine::QuickPauseSite() {
    if (TClientData* Run = SelectedRun())
        Run->QuickPause();
}

void TDLEngine::PauseAndParseSite() {
    if (TClientData* Run = SelectedRun())
        Run->PauseAndParse();
}

void TDLEngine::ReconnectDone(bool Failed) {
    for (std::uint64_t RunId : RunIds()) {
        if (TClientData* Run = FRuns.FindRun(RunId))
            Run->ReconnectDone(Failed);
    }
    // Once after the loop, when every run has heard the outcome, so that the pool looks for work
    // again.
    FPool.Kick();
}

void TDLEngine::SetThreadCount(int N) {
    if (N < 1)
        return;
    // A request for 64 slots becomes 40, and the capped number is what GetThreadCount reports.
    FThreadCount = std::min(N, MaxThreadCount);
    FPool.SetThreadCount(FThreadCount);
    ShowSlotCount();
}

// Reads the options as they are at the call, so it must be called again after they change. Without
// a proxy, empty strings overwrite whatever the pool was given before.
void TDLEngine::ApplyProxySettings() {
    if (UseProxy) {
        FPool.SetProxy(ProxyName);
        FPool.SetProxyPort(ProxyPort);
        FPool.SetProxyUsername(ProxyUsername);
        FPool.SetProxyPassword(Key);
    } else {
        FPool.SetProxy(std::string());
        FPool.SetProxyPort(std::string());
        FPool.SetProxyUsername(std::string());
        FPool.SetProxyPassword(std::string());
    }
}

// Like the setters below, keeps a copy in the engine and hands the value to the pool at once,
// unchecked.
void TDLEngine::SetUserAgent(const std::string& Value) {
    FUserAgent = Value;
    FPool.SetUserAgent(Value);
}

void TDLEngine::SetTimeOut(int Seconds) {
    FTimeOut = Seconds;
    FPool.SetTimeOut(Seconds);
}

void TDLEngine::SetSocksServer(const std::string& Value) {
    FSocksServer = Value;
    FPool.SetSocksServer(Value);
}

void TDLEngine::SetSocksPort(const std::string& Value) {
    FSocksPort = Value;
    FPool.SetSocksPort(Value);
}

void TDLEngine::SetSocksLevel(const std::string& Value) {
    FSocksLevel = Value;
    FPool.SetSocksLevel(Value);
}

void TDLEngine::SetSocksUsercode(const std::string& Value) {
    FSocksUsercode = Value;
    FPool.SetSocksUsercode(Value);
}

void TDLEngine::SetSocksPassword(const std::string& Value) {
    FSocksPassword = Value;
    FPool.SetSocksPassword(Value);
}

void TDLEngine::SetSocksAuthentication(bool Value) {
    FSocksAuthentication = Value;
    FPool.SetSocksAuthentication(Value);
}

TClientData* TDLEngine::GetClient(int Index) const {
    if (Index < 0 || Index >= FRuns.Count())
        return nullptr;
    return &FRuns.Items(Index);
}

// The selected client is only compared by address, never followed, so one whose run has left the
// list gives null.
TClientData* TDLEngine::SelectedRun() const {
    return FSelectedClient == nullptr ? nullptr : FRuns.FindClient(FSelectedClient);
}

// With 120 files from ended runs and two current runs at 5 and 7, the total is 132.
std::int64_t TDLEngine::GetTotalFileCount() const {
    std::int64_t Total = FFinishedFileCount;
    for (int Index = 0; Index < FRuns.Count(); ++Index)
        Total += FRuns.Items(Index).FetchedCount;
    return Total;
}

TParseThread::TStatus TDLEngine::GetParseStatus() const {
    // Without a parse thread, as after the destructor has freed it, a default status is returned.
    return FParseThread ? FParseThread->Status() : TParseThread::TStatus();
}
