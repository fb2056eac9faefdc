/*
 * Runs a re-processing job on a stored site as a state machine cut into slices. Start claims the
 * site and queues the wanted steps in FPending; Step then repeats StepOnce, which does one unit of
 * the current phase and calls BeginNextStep when that phase has no more. Once the queue is empty,
 * the Finish phase saves the file list and EndRun lets the site go. An exception in a slice leads
 * to Fail instead, which ends the run without saving.
 */
#include "engine/reprocess/Reprocess.h"

#include "engine/parse/ParseLog.h"
#include "parsing/AbstractStripParser.h"
#include "sites/DiskFileList.h"
#include "sites/LocalName.h"
#include "sites/Site.h"
#include "sites/SiteWork.h"

#include <filesystem>

TReProcess::TReProcess(void* Owner) : Owner(Owner) {}

TReProcess::~TReProcess() {
    Stop();
}

void TReProcess::Stop() {
    if (!Busy())
        return;
    // Nobody listens any more: the run ends as after Cancel, with no further
    // file touched, and its file list is kept as far as it got.
    OnMessage = nullptr;
    OnProgress = nullptr;
    OnOperation = nullptr;
    Aborted = true;
    FPending.clear();
    try {
        if (FPhase == TPhase::Parse)
            EndPass();
        // In the ReadList phase no list is loaded yet, so there is nothing to save and only EndRun
        // is needed.
        if (FPhase != TPhase::ReadList) {
            Finish();
            return;
        }
    } catch (const std::exception&) {
        // Nothing more can be done for a list that cannot be written.
    }
    // Also reached when EndPass or Finish threw before the site was let go.
    EndRun();
}

bool TReProcess::ReParse(TSite& Site) {
    return RunWhole(Site, TReProcessStep::ReParseSteps);
}

bool TReProcess::Repair(TSite& Site) {
    return RunWhole(Site, TReProcessStep::RepairSteps);
}

bool TReProcess::Import(TSite& Site) {
    return RunWhole(Site, TReProcessStep::ImportSteps);
}

bool TReProcess::RunWhole(TSite& Site, std::uint8_t Steps) {
    if (!Start(Site, Steps))
        return false;
    // A raised message ends a slice early with true, so the loop goes on until Step reports the
    // end; FFailed then tells success from failure.
    while (Step(std::chrono::hours(1))) {
    }
    return !FFailed;
}

bool TReProcess::Start(TSite& Site, std::uint8_t Steps) {
    // Checked before the resets below, so a refused second Start leaves the running job's counters
    // and failure text alone.
    if (Busy())
        return false;
    this->Site = &Site;
    this->Steps = Steps;
    FFailed = false;
    FFailureText.clear();
    FParseErrors = 0;
    NewFiles = Rewritten = FoundFiles = 0;
    Total = Position = Minimum = 0;
    Aborted = false;
    if (Site.Running()) {
        FFailed = true;
        FFailureText = "The site is being downloaded.";
        return false;
    }
    // Only an absolute folder is worked on: a relative one would name
    // wherever the program happens to run.
    if (Site.Folder().size() < 2 || Site.Folder().front() != '/') {
        FFailed = true;
        FFailureText = "The site has no folder.";
        return false;
    }
    try {
        FWork = std::make_unique<TSiteWork>(Site);
    } catch (const Exception& Error) {
        FFailed = true;
        FFailureText = Error.Message();
        return false;
    }
    FSettings = TSiteParseSettings::Of(Site);
    FFolder = Site.Folder();
    FPending.clear();
    // The order of this list, not of the bits, sets the order of the run: RepairSteps is 1 + 2 + 8
    // = 11 and queues Recover, ReParse, FindNewFiles.
    for (const std::uint8_t Step : {TReProcessStep::Recover, TReProcessStep::FindFiles,
                                    TReProcessStep::ReParse, TReProcessStep::FindNewFiles}) {
        if ((Steps & Step) != 0)
            FPending.push_back(Step);
    }
    FRecoverRead = false;
    FRenamed.clear();
    // Leaving Idle is what makes Busy true. The list itself is read in the first slice, so an
    // unreadable list shows up there and not as a false from Start.
    FPhase = TPhase::ReadList;
    SetOperation(ReadingFileList);
    return true;
}

bool TReProcess::Step(std::chrono::milliseconds Budget) {
    if (!Busy())
        return false;
    FMessageRaised = false;
    const auto Until = std::chrono::steady_clock::now() + Budget;
    // The clock is read only between units: a budget of 0 still does one unit, and a long file can
    // overrun the budget.
    do {
        if (!StepOnce())
            return false;
    } while (!FMessageRaised && std::chrono::steady_clock::now() < Until);
    return Busy();
}

bool TReProcess::StepOnce() {
    try {
        switch (FPhase) {
        case TPhase::Idle:
            return false;
        case TPhase::ReadList:
            ReadFileList();
            BeginNextStep();
            return true;
        case TPhase::Recover:
            if (!RecoverNextPair())
                BeginNextStep();
            return true;
        case TPhase::Scan:
            if (!ScanNextFile())
                BeginNextStep();
            return true;
        case TPhase::Parse:
            if (!ParseNextRecord()) {
                // The pass is closed before the next step begins, since both parse passes share
                // the same phase and parser.
                EndPass();
                BeginNextStep();
            }
            return true;
        case TPhase::Finish:
            Finish();
            return false;
        }
    } catch (const std::exception& Error) {
        Fail(Error.what());
    }
    return false;
}

void TReProcess::BeginNextStep() {
    if (FPending.empty()) {
        FPhase = TPhase::Finish;
        return;
    }
    const std::uint8_t Next = FPending.front();
    FPending.erase(FPending.begin());
    switch (Next) {
    case TReProcessStep::Recover:
        BeginRecover();
        break;
    case TReProcessStep::FindFiles:
        BeginScan(false);
        break;
    case TReProcessStep::ReParse:
        BeginPass(TAbstractStripParser::ModeRewrite);
        break;
    // FindNewFiles, the one queued step left; it differs from the re-parse only in the parser
    // mode.
    default:
        BeginPass(TAbstractStripParser::ModeFind);
        break;
    }
}

void TReProcess::Finish() {
    // If saving throws, the lines below are skipped: the recovery log survives for another repair,
    // and the caller's catch ends the run.
    SaveFileList();
    // The recovery log goes only once what it told is in the saved list.
    if (FRecoverRead)
        FWork->Data().Remove("Recover.log");
    EndRun();
    // Raised after EndRun, so a handler already finds Busy false and the site released.
    SetOperation(Done);
}

// Failure state and counters are kept for the caller to read. FTypeNames was built on the file
// list and goes before it; FWork goes last, because it holds the site.
void TReProcess::EndRun() {
    FStripLog.Flush();
    FParser.reset();
    FSearch.reset();
    FTypeNames.reset();
    FFileList.reset();
    FPending.clear();
    FPhase = TPhase::Idle;
    FWork.reset();
}

void TReProcess::Fail(const std::string& Reason) {
    FFailed = true;
    FFailureText = Reason;
    // A list that could not be worked through is not saved over the stored
    // one: what is on disk stays as it was.
    EndRun();
}

void TReProcess::ReadFileList() {
    FFileList = std::make_unique<TDiskFileList>(Site->OldFolder(), FFolder);
    FFileList->LoadFromFile(FSettings.DataFolder() + "FileList.cfg", nullptr);
    FTypeNames = std::make_unique<TTypeLocalNames>(*FFileList);
    // Done before any step starts, so that part files can be told from finished ones.
    ReadSegmentedFiles();
}

void TReProcess::SaveFileList() {
    if (FFileList)
        FFileList->SaveToFile(FWork->DataFile("FileList.cfg"));
}

void TReProcess::SetOperation(std::uint8_t Value) {
    // Stored before the event, so the handler reads the new operation from the sender.
    Operation = Value;
    if (OnOperation)
        OnOperation(*this);
}

std::string TReProcess::OperationText(std::uint8_t Operation) {
    switch (Operation) {
    case Done:
        return "Done";
    case ReadingFileList:
        return "Reading file list";
    case ReadingRecovery:
        return "Reading recovery information";
    case FindingFiles:
        return "Finding files";
    case ReParsing:
        return "Re-Parsing";
    case FindingNewFiles:
        return "Finding new files";
    default:
        return "Unknown operation";
    }
}

void TReProcess::Log(const std::string& Line) const {
    // The secrets filter runs over the whole line before it reaches the log.
    FStripLog.Write(FSettings.Secrets.Apply(Line));
}
