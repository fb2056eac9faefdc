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

// A page waits for one record at a time, the first of its links' records
// without a result: by the time that one has its result, most others have
// theirs, and a page is looked at again only as often as it had to wait.
void TRunRewrite::PageRead(int Page, const std::vector<int>& Targets) {
    if (Page < 0)
        return;
    TPending& Pending = Grown(FPending, Page, TPending());
    std::size_t First = 0;
    while (First < Targets.size() && !Unsettled(Page, Targets[First]))
        ++First;
    if (!Pending.Waiting && First == Targets.size()) {
        Submit(Page);
        return;
    }
    // A page read again while it waits keeps its place and takes its new
    // links.
    Pending.Targets.assign(Targets.begin() + static_cast<std::ptrdiff_t>(First), Targets.end());
    Pending.Next = 0;
    if (!Pending.Waiting)
        Advance(Page);
}

bool TRunRewrite::Unsettled(int Page, int Target) {
    return Target >= 0 && Target != Page && Grown(FSettled, Target, char(0)) == 0;
}

void TRunRewrite::Advance(int Page) {
    TPending& Pending = FPending[static_cast<std::size_t>(Page)];
    for (; Pending.Next < Pending.Targets.size(); ++Pending.Next) {
        const int Target = Pending.Targets[Pending.Next];
        if (!Unsettled(Page, Target))
            continue;
        Pending.Waiting = true;
        Pending.NextWaiter = std::exchange(Grown(FFirstWaiter, Target, -1), Page);
        return;
    }
    Pending = TPending();
    Submit(Page);
}

void TRunRewrite::Settled(int Index) {
    if (Index < 0)
        return;
    Grown(FSettled, Index, char(0)) = 1;
    if (static_cast<std::size_t>(Index) >= FFirstWaiter.size())
        return;
    int Page = std::exchange(FFirstWaiter[static_cast<std::size_t>(Index)], -1);
    while (Page != -1) {
        TPending& Pending = FPending[static_cast<std::size_t>(Page)];
        const int Next = Pending.NextWaiter;
        Pending.Waiting = false;
        Pending.NextWaiter = -1;
        Advance(Page);
        Page = Next;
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
    Bytes += Page.LooseCalls;
    const std::optional<std::uint64_t> At = FCalls.Append(Bytes);
    if (!At) {
        Bytes.resize(CallsSize);
        return;
    }
    Page.CallsAt = At;
    Page.CallsSize = CallsSize;
    Page.HeldCount = Page.Held.size();
    Page.LooseSize = Page.LooseCalls.size();
    std::string().swap(Bytes);
    std::vector<std::int32_t>().swap(Page.Held);
    std::string().swap(Page.LooseCalls);
}

bool TRunRewrite::LoadCalls(TEarlyPage& Page) const {
    if (!Page.CallsAt)
        return true;
    const std::size_t HeldSize = Page.HeldCount * sizeof(std::int32_t);
    std::optional<std::string> Bytes =
        FCalls.Read(*Page.CallsAt, Page.CallsSize + HeldSize + Page.LooseSize);
    if (!Bytes)
        return false;
    std::string_view Rest(*Bytes);
    Rest.remove_prefix(Page.CallsSize);
    TakeInts(Rest, Page.Held, Page.HeldCount);
    Page.LooseCalls.assign(Rest);
    Bytes->resize(Page.CallsSize);
    Page.Entry.Calls = std::move(*Bytes);
    Page.CallsAt.reset();
    return true;
}

int TRunRewrite::Rewritten() {
    std::lock_guard<std::mutex> Guard(FLock);
    return static_cast<int>(FDone.size());
}
