#pragma once

// The engine's main names, and what they are:
//   TDLEngine      the site engine: runs sites, hands them to the parse, shows
//                  progress (this file)
//   TClientData    a site run: one site's download, from its preparation to
//                  its parse (engine/run/)
//   TSiteData      a parse job: the lists of one run that the parse thread
//                  rewrites (engine/parse/)
//   TDownloader    the connection pool: slots shared by every run, each run
//                  one TDownloadClient of it (engine/pool/)
//   TThread        a transfer slot of the pool, which runs one TMyHTTP
//                  transfer at a time (engine/pool/)

#include "engine/EngineViews.h"
#include "engine/parse/ParseThread.h"
#include "engine/pool/Downloader.h"
#include "engine/pool/LifeToken.h"
#include "engine/run/ClientData.h"
#include "foundation/Exception.h"
#include "sites/SiteTypes.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TSite;

// Raised by the engine's own operations (the site combo box).
class EDLEngineError : public Exception {
public:
    using Exception::Exception;
};

// The runs of the engine, in the order the pool serves their clients: a
// smaller priority number first, and in the order they came among equals.
// Owns the runs; each carries the number that tells its messages apart from
// those of an earlier or later run of the same site.
class TClientList {
public:
    struct TEntry {
        std::unique_ptr<TClientData> Run;
        std::uint64_t RunId = 0;
    };

    int Count() const { return static_cast<int>(FItems.size()); }
    TClientData& Items(int Index) const { return *FItems[Index].Run; }
    std::uint64_t RunIdAt(int Index) const { return FItems[Index].RunId; }
    // -1 when there is none.
    int IndexOfRun(std::uint64_t RunId) const;
    int IndexOfClient(const TDownloadClient* Client) const;
    TClientData* FindRun(std::uint64_t RunId) const;
    TClientData* FindClient(const TDownloadClient* Client) const;

    void Add(std::unique_ptr<TClientData> Run, std::uint64_t RunId);
    // Frees the run.
    void Delete(int Index);
    // Takes the run out without freeing it.
    std::unique_ptr<TClientData> Extract(int Index);
    // Re-establishes the order after a priority changed.
    void Sort();
    void Clear() { FItems.clear(); }

private:
    std::vector<TEntry> FItems;
};

// Runs the downloads of every site active at a time: it owns the connection
// pool, one site run per active site, and the parse thread with its queue. A
// run lives from AddSite until its completion (its report, root file, file
// list, link list and cookies written) has been raised as OnSiteDone; it is
// freed right after.
//
// The completion of a run arrives as a queued call on the main thread,
// either from the parse thread when the run's parse has ended or from the
// run itself when it stopped without parsing. Each call carries the run's
// number, never just its site: a call of a run that has ended is dropped,
// and so can never complete a later run of the same site.
//
// Displays are views handed to the engine (any may be absent). The slot
// grids and byte counts are read from the pool on a timer of their own a few
// times a second while transfers change them, not redrawn for every block
// of data; the labels of file counts follow every file result.
//
// Main thread only, except the parse thread, which works on its own queue.
class TDLEngine {
public:
    // The number of slots the slot-count edit can ask for.
    static constexpr int MaxThreadCount = 40;
    // How often the slot grids are read from the pool while they change.
    static constexpr int DisplayInterval = 250; // milliseconds

    // Makes the pool (with the slot count of the Paralel option and the
    // proxy options) and starts the parse thread, which waits for jobs.
    TDLEngine();
    // Stops the job being parsed after its current file and waits for the
    // parse thread, then frees the runs with their lists, then the pool.
    // Completions still on their way are dropped.
    ~TDLEngine();
    TDLEngine(const TDLEngine&) = delete;
    TDLEngine& operator=(const TDLEngine&) = delete;

    // Starts a run of Site with the action Action. Automatic is kept with
    // the run for its owner. ParseOnly fetches nothing and goes straight to
    // the parse. Any error removes what was made and is raised again.
    // Refuses (EDLEngineError) a site that is running already (a run or a
    // re-processing holds its Running flag) and a site whose folder a run
    // uses: two runs writing one copy would wreck each other's files. Sets
    // the site's Running flag for the run and clears it at the completion,
    // before OnSiteDone, so that the owner may start the site again there.
    TClientData& AddSite(TSite& Site, TSiteAction Action, bool Automatic, bool ParseOnly);

    // Pauses: every run, or the run selected in the site combo box (nothing
    // when none is).
    void QuickPauseAll();
    void PauseAndParseAll();
    void QuickPauseSite();
    void PauseAndParseSite();
    // Binds a button's click to one of the four pauses; null lets go.
    void SetPauseButton(TButtonView* Button);
    void SetPauseParseButton(TButtonView* Button);
    void SetSitePauseButton(TButtonView* Button);
    void SetSitePauseParseButton(TButtonView* Button);

    // The outcome of a dial-up reconnection, for every run.
    void ReconnectDone(bool Failed);

    // The pool's slot count; at most MaxThreadCount, and a count below 1
    // changes nothing.
    void SetThreadCount(int N);
    // The slot count asked for (the pool may still be shrinking to it).
    int GetThreadCount() const { return FThreadCount; }

    // Pool settings.
    void ApplyProxySettings();
    void SetUserAgent(const std::string& Value);
    void SetTimeOut(int Seconds);
    void SetSocksServer(const std::string& Value);
    void SetSocksPort(const std::string& Value);
    void SetSocksLevel(const std::string& Value);
    void SetSocksUsercode(const std::string& Value);
    void SetSocksPassword(const std::string& Value);
    void SetSocksAuthentication(bool Value);
    // When a run takes a server for stopped and pauses itself (given to
    // each run started from now on).
    void SetServerStopLimits(TServerWatch::TLimits Limits) { FServerStopLimits = Limits; }

    // Displays; null lets go of the view.
    void SetThreadsGrid(TGridView* Grid); // Site, Attempt, %, File
    void SetSiteGrid(TGridView* Grid);    // Attempt, %, File
    void SetThreadsEdit(TSpinEditView* Edit);
    void SetSiteCombo(TComboBoxView* Combo);
    void SetSitePriorityControl(TPositionView* Control);
    void SetBytesRcvdLabel(TLabelView* Label);
    void SetSiteBytesRcvdLabel(TLabelView* Label);
    void SetFilesLabel(TLabelView* Label);
    void SetSiteFilesLabel(TLabelView* Label);
    void SetToDoLabel(TLabelView* Label);
    void SetSiteToDoLabel(TLabelView* Label);
    void SetQueuedLabel(TLabelView* Label);
    void SetCurrentSiteLabel(TLabelView* Label);
    void SetParseProgressBar(TProgressBarView* Bar);

    // Refills the site combo box with the sites of the runs and shows the
    // selected one in the per-site displays. Raises EDLEngineError
    // "FillSiteCombo exception. ..." when it fails (also without a combo).
    void FillSiteCombo();
    // Reads the slots and byte counts from the pool into the displays now.
    void RefreshDisplays();

    int GetClientCount() const { return FRuns.Count(); }
    int GetSiteCount() const { return FRuns.Count(); }
    TClientData* GetClient(int Index) const;
    // The run shown in the per-site displays; null when none.
    TClientData* SelectedRun() const;
    // The files of the runs that ended plus the files each run has done.
    std::int64_t GetTotalFileCount() const;
    std::int64_t FinishedFileCount() const { return FFinishedFileCount; }
    // The site's run was paused or stopped: its files found and left are no
    // longer shown with the totals (the site was deleted).
    void ForgetKeptCounts(const TSite& Site);
    // The parse queue as the status displays show it.
    TParseThread::TStatus GetParseStatus() const;
    TDownloader& Pool() { return FPool; }

    // After every transfer result, once its run has handled it.
    std::function<void(TDLEngine& Sender)> OnFileDone;
    // A run was queued for its parse and now every run is.
    std::function<void(TDLEngine& Sender)> OnAllDownloadsDone;
    // A run's completion is done; the run is freed right after.
    std::function<void(TDLEngine& Sender, TClientData& Run)> OnSiteDone;
    // Copied into each new run: 0 the connection is fine, 1 give up, 2 a
    // reconnection will be tried, 3 it has been re-established.
    std::function<void(TClientData& Sender, int& Answer)> OnConnectionLost;

private:
    // Runs (DLEngine.cpp).
    void WireClient(TDownloadClient& Client);
    void WireRun(TClientData& Run, std::uint64_t RunId);
    // The runs now, each with its number, for loops whose calls may end
    // some of them.
    std::vector<std::uint64_t> RunIds() const;

    // The parse and the completion (DLEngineParse.cpp).
    void QueueForParse(TClientData& Run, std::uint64_t RunId);
    int PauseDuringParse(std::uint64_t RunId);
    // The run asks to be completed without a parse: queued for the next
    // turn of the event loop.
    void PostSiteDone(std::uint64_t RunId);
    void SiteDoneArrived(std::uint64_t RunId);
    void CompleteRun(std::uint64_t RunId);
    void CompleteRunFromEventLoop(std::uint64_t RunId);
    void ShowParseStatus();
    bool AllQueuedForParse() const;
    // Raises EDLEngineError when Site may not start a run now.
    void CheckNotRunning(const TSite& Site) const;

    // Displays (DLEngineDisplay.cpp).
    void DisplayChanged();
    void DisplayTick();
    void SlotCountChanged();
    void ShowSlotCount();
    void ShowSlots();
    void ShowSiteSlots();
    void ShowSlotRow(TGridView& Grid, int Row, int Slot, bool WithSite);
    void ShowBytes();
    void FileProcessed(TClientData& Run);
    void ShowFileCounts(TClientData& Run);
    void ShowTotals();
    // A run ends: a site left half done keeps its files found and left in
    // the totals until it runs again, so that a paused site does not read
    // as empty.
    void KeepCounts(TClientData& Ended);
    // A run's files found and left, as shown.
    struct TFileCounts {
        std::int64_t Found = 0;
        std::int64_t Left = 0;
    };
    TFileCounts CountsOf(TClientData& Run);

    // Controls (DLEngineControls.cpp).
    void ThreadsEditChanged();
    void SiteComboChanged();
    void PriorityChanged();
    void ShowSite(TClientData* Run);
    void FillSiteComboIfShown();
    void BindButton(TButtonView*& Field, TButtonView* Button, void (TDLEngine::*Pause)());
    void SetLabel(TLabelView*& Field, TLabelView* Label);
    void ReleaseViews();

    TDownloader FPool;
    TClientList FRuns;
    std::uint64_t FLastRunId = 0;
    std::int64_t FFinishedFileCount = 0;
    int FThreadCount = 0;
    TDownloadClient* FSelectedClient = nullptr;
    // The files of sites whose run was paused or stopped, by site number.
    std::map<std::int32_t, TFileCounts> FKeptCounts;
    // The files of each run as last shown while it downloaded.
    std::map<std::int32_t, TFileCounts> FRunCounts;
    // Runs whose job is in the parse queue: their completion comes from the
    // parse thread, never from a message of the run itself.
    std::set<std::uint64_t> FInParse;
    // Set while the engine itself writes into the views.
    bool FUpdating = false;

    std::string FUserAgent, FSocksServer, FSocksPort, FSocksLevel, FSocksUsercode, FSocksPassword;
    bool FSocksAuthentication = false;
    int FTimeOut = 0;
    TServerWatch::TLimits FServerStopLimits;

    TGridView* FThreadsGrid = nullptr;
    TGridView* FSiteGrid = nullptr;
    TSpinEditView* FThreadsEdit = nullptr;
    TComboBoxView* FSiteCombo = nullptr;
    TPositionView* FPriorityControl = nullptr;
    TLabelView* FBytesRcvdLabel = nullptr;
    TLabelView* FSiteBytesRcvdLabel = nullptr;
    TLabelView* FFilesLabel = nullptr;
    TLabelView* FSiteFilesLabel = nullptr;
    TLabelView* FToDoLabel = nullptr;
    TLabelView* FSiteToDoLabel = nullptr;
    TLabelView* FQueuedLabel = nullptr;
    TLabelView* FCurrentSiteLabel = nullptr;
    TProgressBarView* FProgressBar = nullptr;
    TButtonView* FPauseButton = nullptr;
    TButtonView* FPauseParseButton = nullptr;
    TButtonView* FSitePauseButton = nullptr;
    TButtonView* FSitePauseParseButton = nullptr;

    // Something the slot grids show changed since the last tick.
    bool FDisplayDirty = false;
    QTimer FDisplayTimer;
    // The target of the engine's queued calls; freed first, which drops
    // those still on their way.
    std::unique_ptr<QObject> FReceiver;
    // The owner may free the engine from any of its events: code that
    // raised one looks here before it goes on.
    TLifeToken FLife;
    // Declared last: stopped and joined before the runs and the pool go.
    std::unique_ptr<TParseThread> FParseThread;
};
