#pragma once

#include "engine/parse/LinkTranslation.h"
#include "engine/parse/SiteData.h"
#include "engine/run/RunLog.h"
#include "foundation/DirSearch.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TAbstractStripParser;
class TDiskFileList;
class TSite;
class TSiteWork;
class TTypeLocalNames;

// The steps of a re-processing run, one bit each. A run performs its steps
// in the order recover, find files, re-parse, find new files, whatever the
// order of the bits.
struct TReProcessStep {
    // Records for interrupted downloads from "Recover.log"; without that log,
    // from the ".temp" files of the site folder.
    static constexpr std::uint8_t Recover = 1;
    // Every stored page, script and style sheet rewritten again.
    static constexpr std::uint8_t ReParse = 2;
    // A record for every file of the site folder the list does not know.
    static constexpr std::uint8_t FindFiles = 4;
    // The stored pages read for links the list does not hold yet.
    static constexpr std::uint8_t FindNewFiles = 8;

    static constexpr std::uint8_t ReParseSteps = ReParse;
    static constexpr std::uint8_t RepairSteps = Recover | ReParse | FindNewFiles;
    static constexpr std::uint8_t ImportSteps = FindFiles | ReParse | FindNewFiles;
};

// Works on a site that is stored on disk, without the network: rebuilds or
// extends its file list from what lies in the site folder, rewrites the links
// of the stored pages, scripts and style sheets again, and looks through the
// stored pages for links that are not listed yet, so that a later update
// fetches them. The working part behind the re-parse, repair, find-new-files
// and import commands.
//
// Everything runs on the owner's thread. A run is either done at once
// (ReParse, Repair, Import) or in slices (Start, then Step until it answers
// false), so that a window stays responsive without pumping its event loop.
// The run holds the site as a download does (TSiteWork): its Running flag
// is set for exactly the length of the run, so the site is neither
// downloaded nor deleted meanwhile (Busy tells the same), its secrets stay
// out of the event log, and every data file of the copy is judged as it is
// opened, so a data folder that is or becomes a symbolic link is never
// written through.
//
// Pages are rewritten through the parse thread's own link translation
// (TranslateSiteLink) with the same local and remote roots, so a good copy
// re-parses to the same bytes.
//
// Every local path taken from "Recover.log" or found in the folder must lie
// inside the site folder with no symbolic link on the way, and must not be a
// data file of the program, before anything is read, moved or written. Part
// files of segmented downloads are never taken for finished files, and a
// ".temp" copy older than the stored file is never put in its place.
class TReProcess {
public:
    using TNotifyEvent = std::function<void(TReProcess& Sender)>;
    // A message for the user (a file that could not be parsed), shown by the
    // window as an error box with an OK button. The run goes on with the next
    // slice; a window that wants to wait for the answer holds the slices back.
    using TMessageEvent = std::function<void(const std::string& Text)>;

    // The operations of a run and their texts.
    enum TOperation : std::uint8_t {
        Done = 0,
        ReadingFileList = 1,
        ReadingRecovery = 2,
        FindingFiles = 3,
        ReParsing = 4,
        FindingNewFiles = 5,
    };

    // Owner is kept for the caller; the object never uses it.
    explicit TReProcess(void* Owner = nullptr);
    // A run still going ends as after Stop.
    ~TReProcess();
    TReProcess(const TReProcess&) = delete;
    TReProcess& operator=(const TReProcess&) = delete;

    // The three commands, each one whole run before returning. False when
    // the run failed (Failed, FailureText); the dialog's find-new-files
    // command is Repair.
    bool ReParse(TSite& Site);
    bool Repair(TSite& Site);
    bool Import(TSite& Site);

    // Begins a run of Steps (TReProcessStep bits) on the site; false, with
    // FailureText set, when the site is running already, has no folder, or
    // its data folder is no folder of the copy.
    bool Start(TSite& Site, std::uint8_t Steps);
    // Does the next slice of the run: at least one file, and more while
    // Budget lasts (none after a message was raised). False once the run is
    // over, also when it was over already.
    bool Step(std::chrono::milliseconds Budget = std::chrono::milliseconds(20));
    // A run is going (between Start and the end of its last slice).
    bool Busy() const { return FPhase != TPhase::Idle; }
    // Ends a run still going now, as after Cancel, and raises no event: no
    // further file is touched, the file list is saved as far as it got and
    // the site is let go.
    void Stop();

    void SetOnProgress(TNotifyEvent Value) { OnProgress = std::move(Value); }
    void SetOnOperation(TNotifyEvent Value) { OnOperation = std::move(Value); }
    void SetAbort(bool Value) { Aborted = Value; }
    void SetOperation(std::uint8_t Value);
    // The text of the current operation.
    std::string OperationText() const { return OperationText(Operation); }
    static std::string OperationText(std::uint8_t Operation);

    // Links the find-new-files pass added to the file list; 0 before it ran.
    int NewFiles = 0;
    // Pages, scripts and style sheets the last run rewrote.
    int Rewritten = 0;
    // Records the last run made for files found in the folder or in the
    // recovery log.
    int FoundFiles = 0;
    void* const Owner;
    std::uint8_t Steps = 0;
    TSite* Site = nullptr;
    std::uint8_t Operation = Done;
    TNotifyEvent OnOperation;
    // Progress of the current parse pass: pages, scripts and style sheets.
    int Total = 0;
    int Position = 0;
    int Minimum = 0;
    TNotifyEvent OnProgress;
    bool Aborted = false;
    int PrimaryLimit = 0;
    int ServerLimit = 0;
    int OtherLimit = 0;
    TMessageEvent OnMessage;

    // How the last run ended: failed (the file list could not be read or
    // written, the site could not be worked on), with the reason, and the
    // files that could not be parsed.
    bool Failed() const { return FFailed; }
    const std::string& FailureText() const { return FFailureText; }
    int ParseErrors() const { return FParseErrors; }

private:
    enum class TPhase { Idle, ReadList, Recover, Scan, Parse, Finish };

    // One step after the other; false when the run is over.
    bool StepOnce();
    void BeginNextStep();
    void Finish();
    // Frees what the run held and the site.
    void EndRun();
    void Fail(const std::string& Reason);
    bool RunWhole(TSite& Site, std::uint8_t Steps);

    // Reading the list (Reprocess.cpp).
    void ReadFileList();
    void SaveFileList();

    // What the site folder holds (ReprocessFiles.cpp).
    // True when Path is a file of the site that may be read, moved or
    // written: inside the site folder with no symbolic link on the way, not
    // itself a link, not in a data folder of the program. With MayBeMissing
    // a name where nothing is yet passes too.
    bool IsSiteFile(const std::string& Path, bool MayBeMissing = false) const;
    // Whether the ".temp" file of Local is part of a segmented download.
    bool IsPartFile(const std::string& Local) const;
    // Whether the ".temp" copy of Local may stand for it: a file of the site,
    // not a part file, and not older than Local when that exists.
    bool IsUsableTemp(const std::string& Local) const;
    void ReadSegmentedFiles();
    // Adds HasTemp to the record of Local, or appends a record for the file
    // found as Found (Local or its ".temp" copy) with the address URL. With
    // Fetched the file is known to be a finished download, and a listed
    // record takes it as its stored file.
    void TakeFoundFile(const std::string& Local, const std::string& Found, const std::string& URL,
                       bool HasTemp, bool Fetched = false);

    // Repair from "Recover.log" (ReprocessRecover.cpp).
    void BeginRecover();
    bool RecoverNextPair();

    // Repair from the folder and import (ReprocessScan.cpp).
    void BeginScan(bool TempOnly);
    bool ScanNextFile();
    std::string StartFolder() const;

    // The parse passes (ReprocessParse.cpp, ReprocessLinks.cpp).
    void BeginPass(int Mode);
    void InstallProtectedPage();
    bool ParseNextRecord();
    void ProcessDocument(int Index, const std::string& Local, bool Recovered);
    // False when the file was left as it is (not to be parsed).
    bool RewriteDocument(int Index, const std::string& Local, const std::string& Input);
    void RewriteOlderIndex(const std::string& Local, int Index);
    std::string RecordURL(int Index);
    void FindLinks(int Index, const std::string& Local, const std::string& Input);
    void FoundLink(const std::string& URL, const std::string& LocalName, int Level,
                   bool Navigational, std::uint8_t Flags, const std::string& ActionName);
    void ParseFailed(const std::string& Local, const std::string& Message);
    void EndPass();
    void RenameParsedRecords();
    void Log(const std::string& Line) const;

    TPhase FPhase = TPhase::Idle;
    // The steps still to start, in their order.
    std::vector<std::uint8_t> FPending;
    bool FFailed = false;
    std::string FFailureText;
    int FParseErrors = 0;
    bool FMessageRaised = false;

    std::unique_ptr<TSiteWork> FWork;
    TSiteParseSettings FSettings;
    std::string FFolder;
    std::unique_ptr<TDiskFileList> FFileList;
    std::unique_ptr<TTypeLocalNames> FTypeNames;
    // Local names of files whose ".temp" copy belongs to a segmented download.
    std::set<std::string> FSegmented;
    TRunLog FStripLog;

    // Recover step.
    bool FRecoverRead = false;
    std::vector<std::string> FRecoverLines;
    std::size_t FRecoverAt = 0;

    // Folder scan.
    std::optional<TDirSearchEx> FSearch;
    bool FTempOnly = false;

    // Parse pass.
    int FMode = 0;
    int FRecordAt = 0;
    std::unique_ptr<TAbstractStripParser> FParser;
    TLinkTranslation FTranslation;
    int FAddedBefore = 0;
    // Records whose files were written under the names their types give.
    std::vector<int> FRenamed;
};
