#pragma once

#include "engine/parse/SiteData.h"
#include "engine/parse/SiteParse.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class QObject;

// The engine's background parse: one thread that takes the parse jobs of its
// queue one after another and parses their sites (ParseSite). A job stays
// first in the queue while it is parsed and leaves it when it is done; the
// thread sleeps while the queue is empty.
//
// The thread tells its owner how it gets on through two messages, queued
// calls onto the thread that made this object (the main thread, whose Qt
// event loop delivers them): OnProgress while a job is parsed and once more
// after it left the queue, and OnParsed when a job is done. Each carries the
// job's run id. A message of a run the owner has forgotten (its site is gone
// or its run is over) is dropped, and so is every message still on its way
// when this object is destroyed.
//
// Everything but the thread body runs on the owner's thread.
class TParseThread {
public:
    // What the status display shows: the jobs in the queue, the name of the
    // site being parsed (empty when none) and how far its parse got.
    struct TStatus {
        int QueueLength = 0;
        std::string SiteName;
        int Progress = 0;
    };

    using TProgressEvent = std::function<void(std::uint64_t RunId, int Percent)>;
    // Raised after Result was applied to the job's site (its ParseErrorStatus
    // and NextToParse), when the job has one.
    using TParsedEvent =
        std::function<void(TSite* Site, std::uint64_t RunId, const TSiteParseResult& Result)>;

    // A job whose message will never come: the owner shut the thread down
    // first. Result says where the site's parse is to go on (a job that never
    // started keeps its site's NextToParse and counts as stopped).
    struct TStoppedJob {
        TSite* Site = nullptr;
        std::uint64_t RunId = 0;
        TSiteParseResult Result;
    };

    // Starts the thread, which waits for jobs.
    TParseThread();
    // Shuts down as Shutdown does.
    ~TParseThread();

    // Stops the job being parsed after the file in hand, ends the thread and
    // waits for it; drops every message still on its way. Gives every job
    // of a live run whose result has not been delivered: the one parsed (or
    // just finished) and those still waiting, which are freed unparsed. Later
    // calls give nothing.
    std::vector<TStoppedJob> Shutdown();
    TParseThread(const TParseThread&) = delete;
    TParseThread& operator=(const TParseThread&) = delete;

    // Queues a job and wakes the thread. Its run id must be new.
    void Add(std::unique_ptr<TSiteData> Job);
    // Takes the run's job out of the parse: 1 when it is being parsed (it
    // stops after the file in hand and its completion follows), 2 when it was
    // waiting (it is removed, and no message of it follows), 0 when it is not
    // in the queue.
    int PauseRun(std::uint64_t RunId);
    // The run is over or its site is gone: its job stops or is removed as by
    // PauseRun, and no message of it is delivered any more.
    void Forget(std::uint64_t RunId);

    TStatus Status() const;
    int Progress() const;

    TProgressEvent OnProgress;
    TParsedEvent OnParsed;

private:
    class TJobProgress;

    void Execute();
    // Runs on the thread: the parse of the first job, done on every failure.
    TSiteParseResult ParseJob(TSiteData& Job);
    // Progress := Percent; announced after a rise of more than 5 points.
    void SetProgress(std::uint64_t RunId, int Percent);
    void PostProgress(std::uint64_t RunId);
    void PostParsed(TSite* Site, std::uint64_t RunId, const TSiteParseResult& Result);
    // Removes a waiting job or stops the one being parsed; under FQueueLock.
    int TakeOut(std::uint64_t RunId);

    mutable std::mutex FQueueLock;
    std::condition_variable FWake;
    std::deque<std::unique_ptr<TSiteData>> FQueue;
    // Jobs that left the queue and whose message is on its way.
    std::vector<TStoppedJob> FEnded;
    bool FTerminated = false;

    mutable std::mutex FProgressLock;
    int FProgress = 0;
    // The progress last announced; the thread's own.
    int FLastPosted = 0;

    // The runs whose messages are delivered; the owner's thread only.
    std::set<std::uint64_t> FLiveRuns;
    // The target of the queued calls; destroying it drops those on their way.
    std::unique_ptr<QObject> FReceiver;
    std::thread FThread;
};
