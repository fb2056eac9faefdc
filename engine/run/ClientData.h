#pragma once

#include "engine/pool/URLData.h"
#include "engine/run/RunLog.h"
#include "engine/run/ServerWatch.h"
#include "sites/DiskFileList.h"
#include "sites/LinkIntake.h"
#include "sites/LinkList.h"
#include "sites/SiteFolder.h"
#include "sites/SiteTypes.h"
#include "sites/SiteWork.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

class TSite;
class TDownloadClient;
class TDownloader;
class TAbstractStripParser;
class TRunRewrite;

// What a run is doing: fetching, handed to the parse thread, or stopped by
// a pause without or with parsing.
enum class TRunPhase : std::uint8_t {
    Downloading = 0,
    QueuedForParse = 1,
    Paused = 3,
    PausedForParse = 4
};

// How a run ended, as the main window reads it afterwards.
struct TEndStatus {
    static constexpr std::uint8_t Running = 0;
    static constexpr std::uint8_t CompleteWorking = 1;
    static constexpr std::uint8_t CompleteNotWorking = 2;
    static constexpr std::uint8_t AbortedWorking = 3;
    static constexpr std::uint8_t AbortedNotWorking = 4;
    static constexpr std::uint8_t Paused = 5;
    static constexpr std::uint8_t NotStarted = 8;
    static constexpr std::uint8_t StreamError = 10;
    static constexpr std::uint8_t ParseError = 11;
    static constexpr std::uint8_t ConnectionLost = 12;
    static constexpr std::uint8_t ConnectionLostAfterAbort = 13;
};

// The state of the file list while the run fetches: normal fetching, or a
// step of the login that comes before it.
// The file index of the login sequence's own requests, which have no record.
inline constexpr int LoginFileIndex = -2;

struct TListState {
    static constexpr std::uint8_t Idle = 0;
    static constexpr std::uint8_t LoginPage = 1; // the login page is to be fetched
    static constexpr std::uint8_t LoginForm = 2; // its form is to be submitted
    static constexpr std::uint8_t LoginFetch =
        3; // the form's target is fetched as part of the site
    static constexpr std::uint8_t Fetching = 6;
};

// One site's download, from its start until it is handed to the parse
// thread: it prepares the file list for the action, answers the pool's
// offers with the next file, records each result, takes in the links found
// in fetched pages, and writes the run logs "Strip.log" and "Recover.log" in
// the site's data folder.
//
// Offers come from two cursors, one over the waiting pages and one over the
// other waiting files, each kept as an ordered set of record positions: an
// offer costs a look-up, not a walk of the list, however long it is.
//
// Main thread only. The pool's events reach the run through OnGetNextFile
// and OnFileDone; their work is kept short, and what takes longer (reading a
// page for links, the end of the download) is queued for the next turn of
// the event loop.
class TClientData {
public:
    // Owns its file list and link list; Client belongs to the pool and must
    // outlive the run. Nothing is prepared until InitialiseDownload.
    TClientData(TSite& Site, TDownloadClient& Client, TSiteAction Action, bool Automatic,
                bool ParseOnly);
    ~TClientData();
    TClientData(const TClientData&) = delete;
    TClientData& operator=(const TClientData&) = delete;

    TSite& Site() const { return FSite; }
    TDownloadClient& Client() const { return FClient; }
    TDiskFileList& FileList() { return FFileList; }
    TLinkList& LinkList() { return FLinkList; }
    TSiteAction Action() const { return FAction; }
    bool Automatic() const { return FAutomatic; }
    bool ParseOnly() const { return FParseOnly; }
    TAbstractStripParser& Finder() { return *FFinder; }
    // The rewrite of the pages that went on while the run fetched (null when
    // none did), taken over by the parse.
    std::shared_ptr<TRunRewrite> TakeRewrite() { return std::move(FRewrite); }
    // The site's data folder: its folder followed by "Siteloom/".
    std::string DataFolder() const;
    // The site as the run works on it: its Running flag, its secrets kept
    // out of the event log, and the judge of its data folder.
    TSiteWork& Work() { return FWork; }
    // The full name of a data file of the site, judged now: raises
    // EDataFolderError when the data folder became a symbolic link.
    std::string DataFile(std::string_view Name) const { return FWork.DataFile(Name); }

    std::uint8_t EndStatus = TEndStatus::Running;
    // Read only: changed through SetPhase, which the pool sees too.
    TRunPhase Phase = TRunPhase::Downloading;
    std::uint8_t ListState = TListState::Idle;
    bool AfterDownloadDone = false;
    bool WaitingForReconnection = false;
    bool FirstPending = true;
    // A request of the login sequence is on its way.
    bool LoginRequested = false;
    // A redirection received during the login.
    std::string LoginLocation;
    // The temporary file of the last login request.
    std::string LoginFile;
    // The login form found on the login page, filled in.
    std::string FormURL, FormData;
    bool FormIsPost = false;
    // Files of this run that are finished (no further attempt).
    int FetchedCount = 0;
    int MaxPrimary = 0, MaxServer = 0, MaxOther = 0;
    int LastLinkIndex = -1, LastLinkIndex2 = -1;
    bool FirstIsBareName = false;
    std::uint8_t PreviousPausedState = 0;
    int NotStartedCode = 0;
    std::string NotStartedText;
    // What the preparation tells the user the run does ("Downloading").
    std::string InitialiseMessage;
    // What a continue found where it looked for the stored file list, when
    // it found none it could read; the run then ends as not started and
    // leaves the stored files as they are. Empty otherwise.
    std::string ListsNotRead;
    // Why the run paused itself when a server it fetched from stopped
    // answering ("The server stopped answering: ..."), or when the disk of
    // the copy fell to the free space it keeps; empty otherwise. A continue
    // goes on from where it stopped.
    std::string StoppedAnswering;

    // When the run takes a server for stopped.
    void SetServerStopLimits(TServerWatch::TLimits Limits) { FServerWatch.SetLimits(Limits); }

    // Prepares the run for its action: the logs, the run's values, the file
    // list, and (for ParseOnly) nothing to fetch.
    void InitialiseDownload();

    // The pool's offer: fills Request with the next file to fetch; false
    // when there is none now.
    bool GetNextFile(TURLData& Request);

    // The link intake: enters URL into the file list through the site's
    // depth and server rules and notes a refused one in the link list. Gives
    // the record's position or -1.
    int AddLink(std::string URL, const std::string& PostData, const std::string& ActionName,
                TFileFlags Flags, int Mode, int Referrer, std::string LocalName);

    // The pool's result of one transfer of the run.
    void FileDone(const TDownloadResult& Result);

    // The transfer of the record at Index was redirected to NewURL, which
    // the run takes in as a link of that record's page.
    void Relocation(int Index, const std::string& NewURL);

    // Stops now and parses nothing: the run is completed at once (while it
    // downloads), or its parse is stopped or taken out of the queue.
    void QuickPause();
    // Stops fetching and has what was fetched parsed.
    void PauseAndParse();
    // The outcome of a dial-up reconnection the run waited for.
    void ReconnectDone(bool Failed);

    // Stops fetching and goes on as an aborted run.
    void AbortRun();

    // Appends one message to "Strip.log".
    void Log(const std::string& Message) const { FStripLog.Write(Message); }
    const TRunLog& StripLog() const { return FStripLog; }
    // Writes the log lines gathered so far: before the parse or the
    // completion appends to "Strip.log", and whenever someone may read it.
    void FlushLogs() const {
        FStripLog.Flush();
        FRecoverLog.Flush();
    }
    // The run reached its end: nothing of it needs recovering.
    void RemoveRecoverLog() { FRecoverLog.Remove(); }

    // The end of the download: hands the run to the parse thread (or, after
    // a disk error or a quick pause, straight to its completion).
    void AfterDownload();

    // How many relocations a chain may take, from the link that began it to
    // the record that answers, as within one transfer.
    static constexpr int MaxRelocations = 20;

    // How many runs may end with a file waiting for a server that gave it
    // no answer: the run after the last of them gives it up as failed.
    static constexpr int MaxUnansweredRuns = 3;

    // Events to the engine.
    std::function<void(TClientData& Sender)> OnNewFileAdded;
    std::function<void(TClientData& Sender)> OnFileProcessed;
    std::function<void(TClientData& Sender)> OnQueueForParse;
    std::function<void(TClientData& Sender)> OnParseFinished;
    // Asks that the run be completed without parsing (the engine's message
    // for the site).
    std::function<void(TClientData& Sender)> OnPostSiteDone;
    // Asked after a connection failure: 0 the connection is fine, 1 give up,
    // 2 a reconnection will be tried, 3 it has been re-established.
    std::function<void(TClientData& Sender, int& Answer)> OnConnectionLost;
    // Asks the engine to take the run's job out of the parse: 0 no job
    // found, 1 the job is being parsed (it stops after its current file), 2
    // the job was waiting and has been removed.
    std::function<void(TClientData& Sender, int& Answer)> OnPauseParse;

private:
    // Preparation (ClientDataPrepare.cpp).
    void WriteLogHeader();
    void InitialiseData();
    void InitialiseFileList();
    void PrepareStrip();
    void PrepareUpdate();
    void PrepareContinue();
    // A record of a stored list that waits for nothing is finished,
    // whatever attempt count it was stored with; true when it was stored
    // as not finished.
    bool SettleStoredRecord(PFileData& Item);
    void AddStartAddresses();
    void AddFavIcons();
    void LoadFileList();
    // A continue that found no list it could read ends as not started.
    void NoteListsNotRead();
    void SetFinderRoots();
    // The site's first address decides which remote folder the site folder
    // mirrors: the folder of a file, the folder itself, or the path of a
    // last part without extension (which a redirection may still correct).
    void TakeRootFrom(const std::string& URL);
    // A run on a stored list takes its root from the list's first record,
    // as the run that made the list did, before any address is taken in.
    void TakeRootFromFileList();
    // A first address that redirects moves the site to its target's folder,
    // as if the user had typed the target.
    void MoveRootTo(const std::string& Target);
    // Keeps back every waiting request that the file list was saved without
    // a secret of (its form's password written "***"): sent as it reads, it
    // would carry the wrong value. The run's login or web action sends it
    // again with the secret, which takes it up (RestoreHiddenRequest).
    void HoldHiddenRequests();
    // A request taken in whose record was saved with its secret hidden gets
    // its address and post data back; a held one is fetched again. True when
    // a held record became waiting.
    bool RestoreHiddenRequest(const std::string& URL, const std::string& PostData);
    // A value never written in the clear, neither as typed nor as a form
    // sends it: in the run logs and in the saved file list.
    void AddSecret(const std::string& Value);

    // Moves the run to P and tells the pool whether it takes transfers:
    // only a downloading run does.
    void SetPhase(TRunPhase P);

    // Offers (ClientDataOffer.cpp).
    // Puts the record at Position among the waiting files when it is one.
    void NoteCandidate(int Position);
    void NoteCandidate(PFileData& Item);
    // Every waiting record of the list, read anew.
    void RebuildCandidates();
    // Moves the start past the finished records; true when every record is
    // finished.
    bool AdvanceStart();
    // The next waiting record after the cursor of that set, wrapping round;
    // -1 when none.
    int TakeCandidate(std::set<int>& Candidates, int& Pos);
    void FillRequest(PFileData& Item, TURLData& Request);
    // Makes the folder of FileName in the copy, noting the folders this run
    // made (ClientDataFolders.cpp).
    void MakeFolderFor(const std::string& FileName);
    // The folders this run made for FileName, which was not stored, are
    // removed up to the site folder while they are empty: a failed request
    // leaves no trace in the copy. Folders the run found stay.
    void RemoveMadeFolders(const std::string& FileName);
    // Fails the record whose local name the copy may not write (through a
    // symbolic link, or in the data folder); true when it did. WithParts
    // judges the part files of its listed ranges too, and drops the ranges
    // of a record it fails.
    bool RefuseUnsafeName(PFileData& Item, bool WithParts = false);
    bool MayWriteParts(const PFileData& Item);
    // The pool resumes ranges of the file of that number: the request for
    // the whole file, its stored size, and the record marked as fetched.
    void UnPauseFile(int FileNumber, std::int64_t& FileSize, TURLData& Request);
    // The login form's target, offered before any other file.
    bool TakeLoginRecord(TURLData& Request);
    std::string RecordDestination(int Position);
    // Queues AfterDownload for the next turn of the event loop, once.
    void AfterDownloadSoon();

    // The relocations that led to the record at Index (ClientDataRedirect.cpp).
    int RelocationsBefore(int Index);
    // Whether the redirections through the record at Index went past the
    // limit or run in a circle, which followed would never end.
    bool RedirectedTooOften(int Index);

    // Results (ClientDataResult.cpp).
    void ProcessResult(const TDownloadResult& Result);
    // Records a result that ends the run before it started.
    void RecordResult(const TDownloadResult& Result);
    void CheckConnection(const std::string& Text, const std::string& URL, int SocketError);
    // Pauses the run, parsing what it fetched, when Result shows that its
    // server has stopped answering; true when it did (ClientDataPause.cpp).
    bool WatchServer(const std::string& URL, const TDownloadResult& Result);
    // Pauses the run, parsing what it fetched, when a transfer stopped at
    // the disk's free-space floor (ClientDataResult.cpp).
    void PauseForDisk(const TDownloadResult& Result);
    // The files no server answered for wait again, so that a continue
    // fetches them, or are given up once they met no answer in
    // MaxUnansweredRuns runs; true when any waits again.
    bool WaitAgainForUnanswered();
    bool WaitAgainIfUnanswered(PFileData& Item);
    // Whether the record at Index is still to be fetched.
    bool WaitsForAnswer(int Index);
    // Fetched pages wait here to be read for links on the next turn of the
    // event loop.
    void QueueForReading(int Index);
    void CountFetched(int Index, const std::string& Type);
    void ReadFetchedFiles();
    void RewriteWhenSettled(int Index);
    bool RewritesAhead() const;
    void ApplyWebAction(const std::string& Name, int Index);
    // The answer for a record that a run's guess made, once no attempt
    // follows (ClientDataLinks.cpp).
    void GuessAnswered(int Index, TDownloadState State);
    // A guess found in a script: taken in, held back or dropped.
    int AddGuess(TGuessLedger::TGuess Guess);
    // AddLink for a link or a guess that is taken in now.
    int TakeLink(std::string URL, const std::string& PostData, const std::string& ActionName,
                 TFileFlags Flags, int Mode, int Referrer, std::string LocalName);
    std::string RecordURL(int Position);

    // Whether the start address was stored (ClientDataStart.cpp). A run
    // whose start page is not in the copy ends as not started, whatever
    // other files answered.
    // The record that answers for the first start address now: its own, or
    // the one its redirections lead to; -1 when it was refused.
    int StartRecordNow();
    // A continued run whose start page is stored has started.
    void NoteStartAtPreparation();
    // The start record of a continue, found in the list it loaded.
    void TakeStartRecordFromList();
    // A start page that met a failure of the connection ends the run at
    // once; true when Result did.
    bool StartFailedAtOnce(const TDownloadResult& Result);
    // After a processed result: the start page stored, or given up.
    void NoteStartResult(const TDownloadResult& Result);
    // At the end of the download: true (with the reason noted) when the
    // start page never reached the copy.
    bool StartNeverStored();
    // Notes why the start page, the record at Position, did not arrive
    // (NotStartedCode and NotStartedText) and logs it.
    void NoteNotStarted(int Position, int Code, const std::string& Reason, TDownloadState State);
    void EndAsNotStarted(int Position, int Code, const std::string& Reason, TDownloadState State);

    // The login sequence (ClientDataLogin.cpp).
    // Whether a result or redirection of that file index belongs to a
    // request of the login sequence.
    bool IsLoginIndex(int Index) const { return Index == LoginFileIndex; }
    // The address the user gave the login for: its origin owns the login.
    std::string LoginAddress() const;
    // Enters the sequence before the first file of the site.
    void StartLogin();
    // The offer in the sequence's own states.
    bool NextLoginFile(TURLData& Request);
    bool FillLoginRequest(const std::string& URL, const std::string& PostData, TURLData& Request);
    void LoginResult(const TDownloadResult& Result);
    void ReadLoginForm();

    // End of the download (ClientDataEnd.cpp).
    // Aborts every transfer of the run; their results come back at once.
    void AbortTransfers();
    // Aborts the transfers of a pause or an abort and ends the download with
    // Status; Why is the run log's line for it.
    void StopFetching(std::uint8_t Status, const char* Why = "Pause (No parsing)");
    // Writes the interrupted ranges to "Segments.dat".
    void WriteSegments();
    // Saves the file list and the segments as they stand, so that a run
    // killed at any moment continues from them; a list with no record is
    // never written over a stored one. A pause writes the segments even
    // when there are none.
    void SaveLists(bool Pausing = false);
    // Sets the records at those positions finished (no further attempt),
    // or not.
    void MarkFinished(const std::deque<int>& Records, bool Finished);
    // SaveLists every few seconds or files while the run fetches.
    void SaveListsNowAndThen();
    // Deletes the stored copies of files the server says are gone.
    void DeleteFailedFiles();
    // Whether this run's answers can be trusted to delete: its start page
    // came, and at most half of the files it checked answered 404 or 410.
    // Logs why not.
    bool MayDeleteGoneFiles();
    // Whether the client lists ranges of the file of that number, whose
    // part files a later run resumes.
    bool HasListedSegments(int FileNumber) const;

    // First of all: a site that may not be worked on is refused before
    // anything else is made.
    TSiteWork FWork;
    TSite& FSite;
    TDownloadClient& FClient;
    TSiteAction FAction;
    bool FAutomatic;
    bool FParseOnly;
    TDiskFileList FFileList;
    TLinkList FLinkList;
    std::unique_ptr<TAbstractStripParser> FFinder;
    TRunLog FStripLog;
    TRunLog FRecoverLog;
    TServerWatch FServerWatch;

    // The first record that may still be fetched: every one before it is
    // finished.
    int FStart = 0;
    // The record of the first start address; -1 when it was refused.
    int FStartRecord = -1;
    std::set<int> FPages, FOthers;
    int FPagePos = -1, FOtherPos = -1;
    bool FAfterDownloadQueued = false;
    bool FAborting = false;
    // While the run prepares (or reads its last pages at the end), no file
    // is offered: the pool is told of the new files once the run is ready.
    bool FPreparing = false;
    // The address of the last login request, and the record of the login
    // form's target while it is fetched.
    std::string FLoginRequestURL;
    int FLoginRecord = -1;
    // The login form's target is being taken in.
    bool FLoginIntake = false;
    // The web action a link found now inherits (a redirect's target).
    std::string FFoundActionName;
    // The address being redirected while its target is taken in.
    std::string FRelocatedFrom;
    std::deque<int> FToRead;
    // The record of the page being read for links, whose facts every link
    // of the page shares.
    std::optional<TLinkReferrer> FPageReferrer;
    // Names found in scripts, taken only while they earn their requests.
    TGuessLedger FGuesses;
    // The folders of the copy already checked while pages were read.
    TFolderCheck FFolders;
    // Records kept back until their request is sent again with its secret.
    std::set<int> FHeld;
    // The folders the offers of the pool's current fill pass found plain.
    std::optional<TFolderCheck> FOfferFolders;
    std::uint64_t FOfferPass = 0;

    std::vector<std::string> FTempFiles;
    // Folders of the site made (or found) for a file this run: each in its
    // normal form, and as the file names spell it (ending in "/").
    std::unordered_set<std::string> FMadeFolders;
    // Of those, the ones that were not there before the run made them.
    std::unordered_set<std::string> FCreatedFolders;
    std::chrono::steady_clock::time_point FListsSaved = std::chrono::steady_clock::now();
    int FResultsSinceSave = 0;
    // Carries the calls queued for the next turn of the event loop; they
    // die with the run.
    QObject FQueue;
    // The records the links of the page being read were taken in as.
    std::vector<int> FPageTargets;
    // Rewrites the pages while the run fetches, until the parse takes it;
    // it goes before the list it works on.
    std::shared_ptr<TRunRewrite> FRewrite;
    // The site's settings rewrite no pages during the run.
    bool FRewriteRefused = false;
};
