#include "engine/DLEngine.h"

#include "engine/SiteCompletion.h"
#include "foundation/Logging.h"
#include "sites/Site.h"

#include <QtCore/QMetaObject>

void TDLEngine::QueueForParse(TClientData& Run, std::uint64_t RunId) {
    FInParse.insert(RunId);
    auto Job = std::make_unique<TSiteData>(Run.Site(), Run.FileList(), Run.Action(), RunId);
    Job->Rewritten = Run.TakeRewrite();
    FParseThread->Add(std::move(Job));
    if (AllQueuedForParse() && OnAllDownloadsDone)
        OnAllDownloadsDone(*this);
}

bool TDLEngine::AllQueuedForParse() const {
    for (int Index = 0; Index < FRuns.Count(); ++Index) {
        if (FRuns.Items(Index).Phase != TRunPhase::QueuedForParse)
            return false;
    }
    return true;
}

int TDLEngine::PauseDuringParse(std::uint64_t RunId) {
    const int Answer = FParseThread->PauseRun(RunId);
    // A job being parsed stops after its current file and the thread
    // completes it; any other is out of the queue, and the run's own message
    // completes it.
    if (Answer != 1)
        FInParse.erase(RunId);
    return Answer;
}

void TDLEngine::PostSiteDone(std::uint64_t RunId) {
    QMetaObject::invokeMethod(
        FReceiver.get(), [this, RunId] { SiteDoneArrived(RunId); }, Qt::QueuedConnection);
}

void TDLEngine::SiteDoneArrived(std::uint64_t RunId) {
    // While the run's job is in the parse queue the thread still works on its
    // lists: the thread's own message completes it.
    if (FInParse.count(RunId) != 0)
        return;
    CompleteRunFromEventLoop(RunId);
}

void TDLEngine::CompleteRunFromEventLoop(std::uint64_t RunId) {
    // Nothing may leave a call of the event loop: a failure of the owner's
    // handler or of a view is logged.
    try {
        CompleteRun(RunId);
    } catch (const std::exception& Error) {
        GetLog().Add(std::string("Exception: ") + Error.what());
    }
}

void TDLEngine::CompleteRun(std::uint64_t RunId) {
    TClientData* Run = FRuns.FindRun(RunId);
    if (Run == nullptr)
        return; // a run that was completed already
    // The site is free again for the owner's OnSiteDone, which may start it
    // anew (the next step of a queue).
    Run->Work().LetGo();
    const TLifeToken::TWatch Engine = FLife.Watch();
    try {
        ParseDone(*Run, Run->Site().ParseErrorStatus());
    } catch (const std::exception& Error) {
        // The owner's OnSiteDone failed; the run is over all the same.
        GetLog().Add(std::string("Exception: ") + Error.what());
    }
    // The owner may have freed the engine, and the run with it.
    if (!Engine.Alive())
        return;
    // The owner's OnSiteDone may have added or ended runs meanwhile.
    const int Index = FRuns.IndexOfRun(RunId);
    if (Index < 0)
        return;
    FParseThread->Forget(RunId);
    TClientData& Ended = FRuns.Items(Index);
    TDownloadClient* Client = &Ended.Client();
    FFinishedFileCount += Ended.FileList().Count();
    KeepCounts(Ended);
    std::unique_ptr<TClientData> Gone = FRuns.Extract(Index);
    if (FSelectedClient == Client)
        FSelectedClient = nullptr;
    FPool.RemoveClient(Client);
    Gone.reset();
    FillSiteComboIfShown();
    ShowTotals();
    ShowParseStatus();
    DisplayChanged();
}

void TDLEngine::ShowParseStatus() {
    const TParseThread::TStatus Status = FParseThread->Status();
    if (FQueuedLabel != nullptr)
        FQueuedLabel->SetText(std::to_string(Status.QueueLength));
    const bool Idle = Status.QueueLength == 0;
    if (FCurrentSiteLabel != nullptr)
        FCurrentSiteLabel->SetText(Idle ? "[Idle]" : Status.SiteName);
    if (FProgressBar != nullptr)
        FProgressBar->SetPosition(Idle ? 0 : Status.Progress);
}
