#include "engine/parse/RunRewrite.h"

#include "platform/CrashReport.h"
#include "platform/FreeMemory.h"

#include <algorithm>

namespace {

// Two keep up with the transfers of a large site. More took the processor
// and the list's lock from the thread that hands out transfers; at a lower
// priority, a loaded machine left most pages to the parse at the end.
constexpr int Workers = 2;

} // namespace

TRunRewrite::TRunRewrite(TSiteParseSettings Settings, TFileList& List, TSiteAction Action)
    : FJob(nullptr, List, Action, 0, std::move(Settings)),
      FInputs(TRewriteInputs::Of(FJob.Settings)),
      FTypeNames(List), FShared{FJob,       FJob.Settings, FInputs,    List,
                                FTypeNames, FFolders,      FLeftovers, FSegmented,
                                true,       FNoAnswers,    true} {
    for (int Worker = 0; Worker < Workers; ++Worker)
        FParsers.push_back(std::make_unique<TRecordParser>(FShared));
    for (int Worker = 0; Worker < Workers; ++Worker)
        FThreads.push_back(platform::StartThread([this, Worker] { Work(Worker); }));
}

TRunRewrite::~TRunRewrite() {
    Finish();
}

bool TRunRewrite::Applies(const TSiteParseSettings& Settings) {
    return !Settings.NoReParse;
}

void TRunRewrite::PageRead(int Page, std::vector<int> Targets) {
    std::sort(Targets.begin(), Targets.end());
    Targets.erase(std::unique(Targets.begin(), Targets.end()), Targets.end());
    int Unsettled = 0;
    for (const int Target : Targets) {
        if (Target < 0 || Target == Page ||
            (static_cast<std::size_t>(Target) < FSettled.size() && FSettled[Target]))
            continue;
        FWaiters[Target].push_back(Page);
        ++Unsettled;
    }
    if (Unsettled == 0)
        Submit(Page);
    else
        FUnsettled[Page] = Unsettled;
}

void TRunRewrite::Settled(int Index) {
    if (Index < 0)
        return;
    if (static_cast<std::size_t>(Index) >= FSettled.size())
        FSettled.resize(static_cast<std::size_t>(Index) + 1 + FSettled.size() / 2);
    FSettled[static_cast<std::size_t>(Index)] = true;
    const auto Waiting = FWaiters.find(Index);
    if (Waiting == FWaiters.end())
        return;
    const std::vector<int> Pages = std::move(Waiting->second);
    FWaiters.erase(Waiting);
    for (const int Page : Pages) {
        const auto Count = FUnsettled.find(Page);
        if (Count == FUnsettled.end() || --Count->second > 0)
            continue;
        FUnsettled.erase(Count);
        Submit(Page);
    }
}

void TRunRewrite::Submit(int Page) {
    bool Wake = false;
    {
        std::lock_guard<std::mutex> Guard(FLock);
        if (FStopping)
            return;
        FQueue.push_back(Page);
        // A busy worker takes the page when it is done with its own.
        Wake = FIdle > 0;
    }
    if (Wake)
        FWake.notify_one();
}

void TRunRewrite::Work(int Worker) {
    TRecordParser& Parser = *FParsers[static_cast<std::size_t>(Worker)];
    std::unique_lock<std::mutex> Lock(FLock);
    for (;;) {
        if (!FStopping && FQueue.empty()) {
            ++FIdle;
            FWake.wait(Lock, [this] { return FStopping || !FQueue.empty(); });
            --FIdle;
        }
        if (FStopping)
            return;
        const int Page = FQueue.front();
        FQueue.pop_front();
        Lock.unlock();
        std::optional<TEarlyPage> Done = Parser.RewriteAhead(Page);
        Lock.lock();
        if (!Done)
            continue;
        if (const std::optional<std::uint64_t> At = FCalls.Append(Done->Entry.Calls)) {
            Done->CallsAt = At;
            Done->CallsSize = Done->Entry.Calls.size();
            std::string().swap(Done->Entry.Calls);
        }
        FDone.insert_or_assign(Page, std::move(*Done));
    }
}

std::unordered_map<int, TEarlyPage> TRunRewrite::Finish() {
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FStopping = true;
        FQueue.clear();
    }
    FWake.notify_all();
    for (std::thread& Thread : FThreads)
        if (Thread.joinable())
            Thread.join();
    // Their buffers are not needed by the parse that follows; what they
    // freed stays with the arenas of threads that are gone unless handed
    // back.
    FParsers.clear();
    platform::ReturnFreeMemory();
    std::lock_guard<std::mutex> Guard(FLock);
    return std::exchange(FDone, {});
}

bool TRunRewrite::LoadCalls(TEarlyPage& Page) const {
    if (!Page.CallsAt)
        return true;
    std::optional<std::string> Calls = FCalls.Read(*Page.CallsAt, Page.CallsSize);
    if (!Calls)
        return false;
    Page.Entry.Calls = std::move(*Calls);
    Page.CallsAt.reset();
    return true;
}

int TRunRewrite::Rewritten() {
    std::lock_guard<std::mutex> Guard(FLock);
    return static_cast<int>(FDone.size());
}
