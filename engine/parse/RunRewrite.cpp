#include "engine/parse/RunRewrite.h"

#include "platform/CrashReport.h"
#include "platform/FreeMemory.h"

#include <algorithm>
#include <cstring>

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
                                true,       FNoAnswers,    true,       FNoHashes} {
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

namespace {

template <class T> T& Grown(std::vector<T>& Values, int Index, T Fill) {
    const auto At = static_cast<std::size_t>(Index);
    if (At >= Values.size())
        Values.resize(At + 1 + Values.size() / 2, Fill);
    return Values[At];
}

} // namespace

void TRunRewrite::PageRead(int Page, const std::vector<int>& Targets) {
    int Unsettled = 0;
    for (const int Target : Targets) {
        if (Target < 0 || Target == Page || Grown(FSettled, Target, char(0)) != 0)
            continue;
        // A page waits on each record once, however many links lead there.
        int& Last = Grown(FLastPage, Target, -1);
        if (Last == Page)
            continue;
        Last = Page;
        int& First = Grown(FFirstWaiter, Target, -1);
        int Slot = FFreeWaiter;
        if (Slot != -1) {
            FFreeWaiter = FWaiters[static_cast<std::size_t>(Slot)].Next;
            FWaiters[static_cast<std::size_t>(Slot)] = {Page, First};
        } else {
            Slot = static_cast<int>(FWaiters.size());
            FWaiters.push_back({Page, First});
        }
        First = Slot;
        ++Unsettled;
    }
    if (Unsettled == 0)
        Submit(Page);
    else
        Grown(FUnsettled, Page, 0) = Unsettled;
}

void TRunRewrite::Settled(int Index) {
    if (Index < 0)
        return;
    Grown(FSettled, Index, char(0)) = 1;
    if (static_cast<std::size_t>(Index) >= FFirstWaiter.size())
        return;
    int Slot = std::exchange(FFirstWaiter[static_cast<std::size_t>(Index)], -1);
    while (Slot != -1) {
        TWaiter& Waiter = FWaiters[static_cast<std::size_t>(Slot)];
        const int Page = Waiter.Page;
        const int Next = Waiter.Next;
        Waiter.Next = FFreeWaiter;
        FFreeWaiter = Slot;
        Slot = Next;
        if (--FUnsettled[static_cast<std::size_t>(Page)] == 0)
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
        Park(*Done);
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

namespace {

void AppendInts(std::string& Bytes, const std::vector<std::int32_t>& Ints) {
    if (!Ints.empty())
        Bytes.append(reinterpret_cast<const char*>(Ints.data()),
                     Ints.size() * sizeof(std::int32_t));
}

void TakeInts(std::string_view& Bytes, std::vector<std::int32_t>& Ints, std::size_t Count) {
    Ints.resize(Count);
    if (Count > 0)
        std::memcpy(Ints.data(), Bytes.data(), Count * sizeof(std::int32_t));
    Bytes.remove_prefix(Count * sizeof(std::int32_t));
}

} // namespace

void TRunRewrite::Park(TEarlyPage& Page) {
    std::string& Bytes = Page.Entry.Calls;
    const std::size_t CallsSize = Bytes.size();
    AppendInts(Bytes, Page.Held);
    AppendInts(Bytes, Page.Loose);
    const std::optional<std::uint64_t> At = FCalls.Append(Bytes);
    if (!At) {
        Bytes.resize(CallsSize);
        return;
    }
    Page.CallsAt = At;
    Page.CallsSize = CallsSize;
    Page.HeldCount = Page.Held.size();
    Page.LooseCount = Page.Loose.size();
    std::string().swap(Bytes);
    std::vector<std::int32_t>().swap(Page.Held);
    std::vector<std::int32_t>().swap(Page.Loose);
}

bool TRunRewrite::LoadCalls(TEarlyPage& Page) const {
    if (!Page.CallsAt)
        return true;
    const std::size_t Size =
        Page.CallsSize + (Page.HeldCount + Page.LooseCount) * sizeof(std::int32_t);
    std::optional<std::string> Bytes = FCalls.Read(*Page.CallsAt, Size);
    if (!Bytes)
        return false;
    std::string_view Ints(*Bytes);
    Ints.remove_prefix(Page.CallsSize);
    TakeInts(Ints, Page.Held, Page.HeldCount);
    TakeInts(Ints, Page.Loose, Page.LooseCount);
    Bytes->resize(Page.CallsSize);
    Page.Entry.Calls = std::move(*Bytes);
    Page.CallsAt.reset();
    return true;
}

int TRunRewrite::Rewritten() {
    std::lock_guard<std::mutex> Guard(FLock);
    return static_cast<int>(FDone.size());
}
