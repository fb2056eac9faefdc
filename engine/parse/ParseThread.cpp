#include "engine/parse/ParseThread.h"

#include "foundation/Logging.h"
#include "platform/CrashReport.h"
#include "sites/Site.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

// Reports the progress of one job to the thread.
class TParseThread::TJobProgress final : public TParseProgress {
public:
    TJobProgress(TParseThread& Thread, std::uint64_t RunId) : FThread(Thread), FRunId(RunId) {}

    void Begin() override {
        FThread.SetProgress(FRunId, 0);
        FThread.FLastPosted = 0;
        FThread.PostProgress(FRunId);
    }
    void Advance(int Percent) override { FThread.SetProgress(FRunId, Percent); }
    void End() override { FThread.PostProgress(FRunId); }

private:
    TParseThread& FThread;
    const std::uint64_t FRunId;
};

TParseThread::TParseThread() : FReceiver(std::make_unique<QObject>()) {
    FThread = platform::StartThread([this] { Execute(); });
}

TParseThread::~TParseThread() {
    Shutdown();
}

std::vector<TParseThread::TStoppedJob> TParseThread::Shutdown() {
    if (FThread.joinable()) {
        {
            std::lock_guard<std::mutex> Guard(FQueueLock);
            FTerminated = true;
            if (!FQueue.empty())
                FQueue.front()->Abort = true;
        }
        FWake.notify_all();
        FThread.join();
    }
    // Messages on their way are dropped with their target.
    FReceiver.reset();
    std::vector<TStoppedJob> Stopped;
    for (const TStoppedJob& Ended : FEnded)
        if (FLiveRuns.count(Ended.RunId) != 0)
            Stopped.push_back(Ended);
    FEnded.clear();
    for (const std::unique_ptr<TSiteData>& Waiting : FQueue) {
        TSiteParseResult Untouched;
        Untouched.NextToParse = Waiting->Settings.NextToParse;
        Untouched.Stopped = true;
        if (FLiveRuns.count(Waiting->RunId) != 0)
            Stopped.push_back({Waiting->Site, Waiting->RunId, Untouched});
    }
    FQueue.clear();
    FLiveRuns.clear();
    return Stopped;
}

void TParseThread::Add(std::unique_ptr<TSiteData> Job) {
    FLiveRuns.insert(Job->RunId);
    {
        std::lock_guard<std::mutex> Guard(FQueueLock);
        FQueue.push_back(std::move(Job));
    }
    FWake.notify_all();
}

int TParseThread::TakeOut(std::uint64_t RunId) {
    for (auto It = FQueue.begin(); It != FQueue.end(); ++It) {
        if ((*It)->RunId != RunId)
            continue;
        // The first job is the one being parsed: it is only told to stop, so
        // that the thread is the one to free it.
        if (It == FQueue.begin()) {
            (*It)->Abort = true;
            return 1;
        }
        FQueue.erase(It);
        return 2;
    }
    return 0;
}

int TParseThread::PauseRun(std::uint64_t RunId) {
    int Answer = 0;
    {
        std::lock_guard<std::mutex> Guard(FQueueLock);
        Answer = TakeOut(RunId);
    }
    // Only a job taken out of the queue ends here. A job that already left it
    // has its result on the way, and that result must still reach the site.
    if (Answer == 2)
        FLiveRuns.erase(RunId);
    return Answer;
}

void TParseThread::Forget(std::uint64_t RunId) {
    {
        std::lock_guard<std::mutex> Guard(FQueueLock);
        TakeOut(RunId);
    }
    FLiveRuns.erase(RunId);
}

TParseThread::TStatus TParseThread::Status() const {
    TStatus Result;
    {
        std::lock_guard<std::mutex> Guard(FQueueLock);
        Result.QueueLength = static_cast<int>(FQueue.size());
        if (!FQueue.empty())
            Result.SiteName = FQueue.front()->Settings.Name;
    }
    Result.Progress = Progress();
    return Result;
}

int TParseThread::Progress() const {
    std::lock_guard<std::mutex> Guard(FProgressLock);
    return FProgress;
}

void TParseThread::Execute() {
    std::unique_lock<std::mutex> Lock(FQueueLock);
    while (!FTerminated) {
        if (FQueue.empty()) {
            // One lock covers the test and the wait: a job added in between
            // is never missed.
            FWake.wait(Lock, [this] { return FTerminated || !FQueue.empty(); });
            continue;
        }
        TSiteData& Current = *FQueue.front();
        Lock.unlock();
        const TSiteParseResult Result = ParseJob(Current);
        Lock.lock();
        std::unique_ptr<TSiteData> Done = std::move(FQueue.front());
        FQueue.pop_front();
        // Kept until its message has been delivered: should the owner shut
        // the thread down first, the result is handed over there instead.
        FEnded.push_back({Done->Site, Done->RunId, Result});
        Lock.unlock();
        PostProgress(Done->RunId);
        PostParsed(Done->Site, Done->RunId, Result);
        Done.reset();
        Lock.lock();
    }
}

TSiteParseResult TParseThread::ParseJob(TSiteData& Job) {
    TJobProgress Progress(*this, Job.RunId);
    try {
        return ParseSite(Job, Progress);
    } catch (const std::exception& Error) {
        // Nothing leaves the thread: the site is marked as not parsed and
        // starts where it did the next time.
        GetLog().Add("Parsing error: " + std::string(Error.what()) + " on " + Job.Settings.Folder);
        TSiteParseResult Result;
        Result.ParseErrorStatus = 11;
        Result.NextToParse = Job.Settings.NextToParse;
        Result.Stopped = true;
        return Result;
    }
}

void TParseThread::SetProgress(std::uint64_t RunId, int Percent) {
    {
        std::lock_guard<std::mutex> Guard(FProgressLock);
        FProgress = Percent;
    }
    if (Percent > FLastPosted + 5) {
        PostProgress(RunId);
        FLastPosted = Percent;
    }
}

void TParseThread::PostProgress(std::uint64_t RunId) {
    const int Percent = Progress();
    QMetaObject::invokeMethod(
        FReceiver.get(),
        [this, RunId, Percent] {
            if (FLiveRuns.count(RunId) != 0 && OnProgress)
                OnProgress(RunId, Percent);
        },
        Qt::QueuedConnection);
}

void TParseThread::PostParsed(TSite* Site, std::uint64_t RunId, const TSiteParseResult& Result) {
    QMetaObject::invokeMethod(
        FReceiver.get(),
        [this, Site, RunId, Result] {
            {
                std::lock_guard<std::mutex> Guard(FQueueLock);
                std::erase_if(FEnded, [RunId](const TStoppedJob& J) { return J.RunId == RunId; });
            }
            if (FLiveRuns.erase(RunId) == 0)
                return;
            if (Site != nullptr) {
                Site->SetParseErrorStatus(Result.ParseErrorStatus);
                Site->SetNextToParse(Result.NextToParse);
            }
            if (OnParsed)
                OnParsed(Site, RunId, Result);
        },
        Qt::QueuedConnection);
}
