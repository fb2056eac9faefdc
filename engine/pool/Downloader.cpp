/*
 * Shares a set of transfer slots among clients in strict priority order. A fill pass offers each
 * idle slot to the clients in turn and starts the first request found; the slot's events come back
 * through SlotData, SlotRelocation and SlotDone, which frees the slot and posts the next pass to
 * the event loop. Handlers run in the middle of this work and may remove clients, resize the pool
 * or destroy it, so a life watch is taken before an event and tested after it. FWantedCount keeps
 * the requested size until busy slots let the pool shrink to it.
 */
#include "engine/pool/Downloader.h"

#include "foundation/Logging.h"
#include "foundation/StringUtil.h"

#include <QScopeGuard>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Time-outs are whole seconds: a quarter of a second is precise enough, and
// the sweep runs only while transfers do.
constexpr std::chrono::milliseconds kSweepInterval{250};

platform::SocksVersion SocksVersionOf(const std::string& level) {
    if (level == "4") {
        return platform::SocksVersion::Socks4;
    }
    if (level == "4A" || level == "4a") {
        return platform::SocksVersion::Socks4A;
    }
    return platform::SocksVersion::Socks5;
}

// Falls back for text that is no number and for numbers outside 1 to 65535: with a fallback of 80,
// "8080" gives 8080, while "0" and "70000" give 80.
int PortOf(const std::string& text, int fallback) {
    const std::optional<int32_t> port = TryStrToInt(text);
    return port && *port > 0 && *port < 65536 ? *port : fallback;
}

// A slot in the Reporting state is not idle, so SetThreadCount cannot delete it while SlotDone is
// still using it.
bool IsIdle(const TThread& slot) {
    return slot.State == TSlotState::Idle && !slot.IsBusy();
}

} // namespace

// Records the transfer number with each busy slot, because stopping one transfer can run handlers
// that delete slots or start another transfer in the same slot.
std::vector<TDownloader::RunningTransfer>
TDownloader::RunningOf(const TDownloadClient* Client) const {
    std::vector<RunningTransfer> running;
    for (const auto& slot : FThreads.List()) {
        if (slot->Client == Client && slot->IsBusy()) {
            running.push_back({slot.get(), slot->Transfer});
        }
    }
    return running;
}

bool TDownloader::StillRunning(const RunningTransfer& Running) const {
    // The lookup in the list has to come first: the slot may have been deleted, and its fields can
    // be read only once it is found there.
    return FThreads.IndexOf(Running.Slot) >= 0 && Running.Slot->Transfer == Running.Transfer &&
           Running.Slot->IsBusy();
}

TDownloader::TDownloader() {
    FSweep.setInterval(kSweepInterval);
    QObject::connect(&FSweep, &QTimer::timeout, [this] { CheckTimeOuts(); });
    SetThreadCount(1);
}

TDownloader::~TDownloader() {
    FSweep.stop();
    // Slots go first: none may outlive the client it points to. A transfer
    // cut off here raises no event.
    FThreads.Clear();
    FClients.Clear();
}

TDownloadClient* TDownloader::NewClient() {
    auto client = std::make_unique<TDownloadClient>();
    TDownloadClient* made = client.get();
    client->OnPriorityChange = [this](TDownloadClient& c) { PriorityChanged(c); };
    client->OnAbort = [this](TDownloadClient& c) { AbortClient(c); };
    client->OnCloseConnections = [this](TDownloadClient& c) { CloseClientConnections(c); };
    client->FPriority = 1;
    AddClient(std::move(client));
    // Offered the idle threads from the event loop, once its owner has set it
    // up.
    RefillSoon();
    return made;
}

// Inserts behind clients with the same or a smaller number, so equal priorities keep their order
// of arrival: into 1, 1, 3 a new 1 goes to index 2.
void TDownloader::AddClient(std::unique_ptr<TDownloadClient> Client) {
    if (Client->UserAgent.empty()) {
        Client->UserAgent = FUserAgent;
    }
    int at = 0;
    while (at < FClients.Count() && FClients[at]->Priority() <= Client->Priority()) {
        ++at;
    }
    FClients.Insert(at, std::move(Client));
}

// Takes the client out and inserts it again under its new number. The object itself stays where it
// is, so the slots' pointers to it remain good. A client not in the list is left alone.
void TDownloader::PriorityChanged(TDownloadClient& Client) {
    std::unique_ptr<TDownloadClient> owned = FClients.Remove(&Client);
    if (owned) {
        AddClient(std::move(owned));
    }
}

bool TDownloader::IsListed(const TDownloadClient* Client) const {
    return Client != nullptr && FClients.IndexOf(Client) >= 0;
}

// Ignores null and clients not in the list. The running transfers are collected before the slots
// are detached, since RunningOf finds them by their client; the slots are detached before the
// stops, so that SlotDone has no client to report to.
void TDownloader::RemoveClient(TDownloadClient* Client) {
    if (!IsListed(Client)) {
        return;
    }
    const TLifeToken::TWatch pool = FLife.Watch();
    const TLifeToken::TWatch client = Client->FLife.Watch();
    // Its transfers end without telling it.
    const std::vector<RunningTransfer> running = RunningOf(Client);
    for (const auto& slot : FThreads.List()) {
        if (slot->Client == Client) {
            slot->Client = nullptr;
        }
    }
    if (!StopEach(running, &TThread::Abort)) {
        return;
    }
    if (!client.Alive()) {
        return; // a handler of those ends removed it already
    }
    FClients.Remove(Client).reset();
    FillThreads();
}

// Returns false when a handler destroyed the pool; the caller must then touch no member. Transfers
// that an earlier stop already ended or replaced are passed over.
bool TDownloader::StopEach(const std::vector<RunningTransfer>& Transfers, void (TThread::*Stop)()) {
    const TLifeToken::TWatch pool = FLife.Watch();
    for (const RunningTransfer& transfer : Transfers) {
        if (StillRunning(transfer)) {
            (transfer.Slot->*Stop)();
            if (!pool.Alive()) {
                return false;
            }
        }
    }
    return true;
}

void TDownloader::AbortClient(TDownloadClient& Client) {
    StopEach(RunningOf(&Client), &TThread::Abort);
}

void TDownloader::CloseClientConnections(TDownloadClient& Client) {
    StopEach(RunningOf(&Client), &TThread::CloseConnection);
}

bool TDownloader::CheckIndex(int Index, const char* Caller) const {
    if (Index >= 0 && Index < FThreads.Count()) {
        return true;
    }
    GetLog().Add("Thread index out of range: " + std::to_string(Index) + " " + Caller + "/" +
                 std::to_string(FThreads.Count()));
    return false;
}

void TDownloader::AbortThread(int Index) {
    if (CheckIndex(Index, "AbortThread")) {
        FThreads[Index]->Abort();
    }
}

bool TDownloader::GetThreadInfo(int Index, TThreadInfo& Info) {
    if (!CheckIndex(Index, "GetThreadInfo")) {
        return false;
    }
    FThreads[Index]->GetThreadInfo(Info);
    return true;
}

void TDownloader::RefreshAll() {
    const TLifeToken::TWatch pool = FLife.Watch();
    if (OnSlotCountChange) {
        OnSlotCountChange(*this);
        if (!pool.Alive()) {
            return;
        }
    }
    for (int i = 0; i < FThreads.Count(); ++i) {
        if (OnSlotChange) {
            OnSlotChange(*this, i);
            if (!pool.Alive()) {
                return;
            }
        }
    }
    std::vector<std::pair<TDownloadClient*, TLifeToken::TWatch>> clients;
    for (const auto& client : FClients.List()) {
        clients.emplace_back(client.get(), client->FLife.Watch());
    }
    for (const auto& [client, alive] : clients) {
        if (alive.Alive() && client->OnSlotCount) {
            client->OnSlotCount(*client);
        }
        const std::vector<int> threads = client->Slots.List();
        for (int slot : threads) {
            if (!pool.Alive() || !alive.Alive()) {
                break;
            }
            if (client->OnProgress) {
                client->OnProgress(*client, slot);
            }
        }
        if (!pool.Alive()) {
            return;
        }
    }
}

// Copies the pool's whole connection setup into one slot. A port text that PortOf rejects becomes
// 80 for the proxy and 1080 for SOCKS.
void TDownloader::ApplySettings(TThread& Slot) const {
    platform::HttpRequestSettings& settings = Slot.HTTP.Http.Settings;
    settings.ProxyHost = FProxy;
    settings.ProxyPort = PortOf(FProxyPort, 80);
    settings.ProxyUsername = FProxyUsername;
    settings.ProxyPassword = FProxyPassword;
    settings.SocksServer = FSocksServer;
    settings.SocksPort = PortOf(FSocksPort, 1080);
    settings.SocksLevel = SocksVersionOf(FSocksLevel);
    settings.SocksAuthentication = FSocksAuthentication;
    settings.SocksUsercode = FSocksUsercode;
    settings.SocksPassword = FSocksPassword;
    Slot.HTTP.TimeOut = FTimeOut;
}

// Stores the value first, then gives every slot the full set again, busy ones included. Slots made
// later get the same values in AddSlot.
template <typename T> void TDownloader::Apply(T& Field, const T& Value) {
    Field = Value;
    for (const auto& slot : FThreads.List()) {
        ApplySettings(*slot);
    }
}

void TDownloader::SetProxy(const std::string& Host) {
    Apply(FProxy, Host);
}
void TDownloader::SetProxyPort(const std::string& Port) {
    Apply(FProxyPort, Port);
}
void TDownloader::SetProxyUsername(const std::string& Name) {
    Apply(FProxyUsername, Name);
}
void TDownloader::SetProxyPassword(const std::string& Password) {
    Apply(FProxyPassword, Password);
}
void TDownloader::SetSocksServer(const std::string& Server) {
    Apply(FSocksServer, Server);
}
void TDownloader::SetSocksPort(const std::string& Port) {
    Apply(FSocksPort, Port);
}
void TDownloader::SetSocksLevel(const std::string& Level) {
    Apply(FSocksLevel, Level);
}
void TDownloader::SetSocksUsercode(const std::string& Usercode) {
    Apply(FSocksUsercode, Usercode);
}
void TDownloader::SetSocksPassword(const std::string& Password) {
    Apply(FSocksPassword, Password);
}
void TDownloader::SetSocksAuthentication(bool Value) {
    Apply(FSocksAuthentication, Value);
}
void TDownloader::SetTimeOut(int Seconds) {
    Apply(FTimeOut, Seconds);
    // The sweep stands still while time-outs are off, so turning them on during a transfer has to
    // start it here. Setting 0 needs no stop, as the next sweep ends itself in CheckTimeOuts.
    SweepWhileBusy();
}

// Clients that still have the pool's text follow the change; one with its own text keeps it.
// FUserAgent is replaced last because the comparison needs the old value.
void TDownloader::SetUserAgent(const std::string& Text) {
    for (const auto& client : FClients.List()) {
        if (client->UserAgent.empty() || client->UserAgent == FUserAgent) {
            client->UserAgent = Text;
        }
    }
    FUserAgent = Text;
}

void TDownloader::SetThreadCount(int N) {
    if (N < 1) {
        return;
    }
    const TLifeToken::TWatch pool = FLife.Watch();
    FWantedCount = N;
    FResizing = true;
    // Compares with FWantedCount instead of N, because a handler called by AddSlot may ask for
    // another size meanwhile.
    while (FThreads.Count() < FWantedCount) {
        if (!AddSlot()) {
            return;
        }
    }
    // Busy threads stay; they go once they are idle.
    for (int i = FThreads.Count() - 1; i >= 0 && FThreads.Count() > FWantedCount; --i) {
        // Going down from the top means the slot that RemoveSlot moves to place i has been checked
        // already. With slots 0 to 3, only 3 busy and 2 wanted, slots 2 and 1 go and the busy one
        // ends at index 1. The index is tested again because handlers may have shrunk the list.
        if (i < FThreads.Count() && IsIdle(*FThreads[i]) && !RemoveSlot(i)) {
            return;
        }
    }
    FResizing = false;
    FillThreads();
}

// Returns false when a handler destroyed the pool. Settings and events are in place before the
// slot joins the list, from where FillThread can hand it out.
bool TDownloader::AddSlot() {
    auto slot = std::make_unique<TThread>();
    ApplySettings(*slot);
    slot->OnDone = [this](TThread& s) { SlotDone(s); };
    slot->OnData = [this](TThread& s, std::int64_t length) { SlotData(s, length); };
    slot->OnRelocation = [this](TThread& s, const std::string& url) { SlotRelocation(s, url); };
    slot->OnSegmentRefused = [this](TThread& s) {
        try {
            SegmentRefused(s);
        } catch (const std::exception& error) {
            GetLog().Add(std::string("Exception: ") + error.what());
        }
    };
    slot->OnSegmentAccepted = [this](TThread& s) {
        try {
            SegmentAccepted(s);
        } catch (const std::exception& error) {
            GetLog().Add(std::string("Exception: ") + error.what());
        }
    };
    const int index = FThreads.Add(std::move(slot));
    FThreads[index]->SlotIndex = index;
    const TLifeToken::TWatch pool = FLife.Watch();
    if (OnSlotCountChange) {
        OnSlotCountChange(*this);
        if (!pool.Alive()) {
            return false;
        }
    }
    if (OnSlotChange && index < FThreads.Count()) {
        OnSlotChange(*this, index);
    }
    return pool.Alive();
}

// Closes the gap by moving only the last slot: deleting 1 of 0 to 4 leaves the old 4 at position
// 3, from where it is taken and put at 1. Slots 2 and 3 keep their numbers, so only the moved
// slot's client needs its list corrected. False means the pool is gone.
bool TDownloader::RemoveSlot(int Index) {
    const int last = FThreads.Count() - 1;
    FThreads.Delete(Index);
    const TLifeToken::TWatch pool = FLife.Watch();
    if (Index != last) {
        // The last slot takes the freed place.
        FThreads.Insert(Index, FThreads.Extract(last - 1));
        TThread& moved = *FThreads[Index];
        moved.SlotIndex = Index;
        if (moved.Client != nullptr) {
            const int at = moved.Client->Slots.IndexOf(last);
            if (at >= 0) {
                moved.Client->Slots.SetItems(at, Index);
            }
        }
        if (OnSlotChange) {
            OnSlotChange(*this, Index);
            if (!pool.Alive()) {
                return false;
            }
        }
    }
    if (OnSlotCountChange) {
        OnSlotCountChange(*this);
    }
    return pool.Alive();
}

// Starts a pass only if a slot was left without work, so calling it while no slot waits makes no
// offers.
void TDownloader::Kick() {
    if (FSlotWaiting) {
        FillThreads();
    }
}

void TDownloader::Pump() {
    const TLifeToken::TWatch pool = FLife.Watch();
    if (FWantedCount != FThreads.Count()) {
        SetThreadCount(FWantedCount);
        if (!pool.Alive()) {
            return;
        }
    }
    FillThreads();
    if (pool.Alive()) {
        CheckTimeOuts();
    }
}

// Makes one pass over the slots. Its offers share one FFillPass number, which FPassOpen keeps
// FillThread from raising again. An exception while filling one slot is logged and the walk goes
// on to the next.
void TDownloader::FillThreads() {
    if (FFilling) {
        // Asked for from inside an offer: the pass follows this one instead
        // of running inside it.
        RefillSoon();
        return;
    }
    const TLifeToken::TWatch pool = FLife.Watch();
    FSlotWaiting = false;
    ++FFillPass;
    FPassOpen = true;
    const auto closePass = qScopeGuard([&] {
        if (pool.Alive()) {
            FPassOpen = false;
        }
    });
    for (int i = 0; i < FThreads.Count(); ++i) {
        if (FThreads[i]->State != TSlotState::Idle) {
            continue;
        }
        try {
            FillThread(i);
        } catch (const std::exception& error) {
            GetLog().Add(std::string("Exception filling thread: ") + error.what());
        }
        if (!pool.Alive()) {
            return;
        }
    }
}

void TDownloader::FillThread(int Index) {
    if (Index < 0 || Index >= FThreads.Count() || FThreads[Index]->State != TSlotState::Idle) {
        return;
    }
    if (FFilling) {
        RefillSoon();
        return;
    }
    TThread& slot = *FThreads[Index];
    const TLifeToken::TWatch pool = FLife.Watch();
    // Called outside FillThreads, the offers for this single slot count as a pass of their own.
    if (!FPassOpen) {
        ++FFillPass;
    }
    // The slot is taken while the clients are asked: whatever an offer's
    // handler starts, it cannot hand this slot out a second time. (A taken
    // slot is busy, so no resize removes it either.)
    slot.State = TSlotState::Busy;
    FFilling = true;
    bool started = false;
    // Without a started request the slot goes back to idle, also when an offer throws; left busy,
    // it would be skipped by every later pass.
    const auto release = qScopeGuard([&] {
        if (pool.Alive()) {
            FFilling = false;
            if (!started) {
                slot.State = TSlotState::Idle;
            }
        }
    });

    // Strict priority: a client gets the slot only when every client before
    // it has nothing to give now. Clients made during the walk wait for the
    // next pass.
    std::vector<std::pair<TDownloadClient*, TLifeToken::TWatch>> clients;
    clients.reserve(static_cast<std::size_t>(FClients.Count()));
    for (const auto& client : FClients.List()) {
        clients.emplace_back(client.get(), client->FLife.Watch());
    }
    TURLData request;
    SegmentTarget target;
    TDownloadClient* chosen = nullptr;
    bool segment = false;
    for (const auto& [client, alive] : clients) {
        if (!alive.Alive()) {
            continue;
        }
        const bool found = OfferTo(*client, request, target, segment);
        if (!pool.Alive()) {
            return;
        }
        if (found && alive.Alive()) {
            chosen = client;
            break;
        }
    }
    if (chosen == nullptr) {
        FSlotWaiting = true;
        return;
    }
    // SlotDone reads IsSegment to choose between SegmentDone and OnFileDone. For a whole file the
    // other two fields are reset, so nothing of the slot's previous range remains.
    slot.IsSegment = segment;
    slot.BaseFileName = segment ? target.BaseName : std::string();
    slot.SegmentFile = segment ? target.FileNumber : 0;
    slot.StartRequest(request, chosen);
    started = true;
    // The index is read from the slot, not from Index, because a handler may have resized the pool
    // during the offers and so moved the slot.
    chosen->Slots.Add(slot.SlotIndex);
    chosen->SlotCount = chosen->Slots.Count();
    SweepWhileBusy();
    const TLifeToken::TWatch alive = chosen->FLife.Watch();
    if (chosen->OnSlotCount) {
        chosen->OnSlotCount(*chosen);
        if (!pool.Alive() || !alive.Alive()) {
            return;
        }
    }
    if (chosen->OnProgress) {
        chosen->OnProgress(*chosen, slot.SlotIndex);
        if (!pool.Alive()) {
            return;
        }
    }
    if (OnSlotChange) {
        OnSlotChange(*this, slot.SlotIndex);
    }
}

// Looks for work in a fixed order: queued ranges, paused ranges, then a new file from
// OnGetNextFile. Segment tells the caller which kind was found. False covers a client with nothing
// to give, one that is not fetching, and a client or pool destroyed by a handler, so the caller
// tests the pool itself.
bool TDownloader::OfferTo(TDownloadClient& Client, TURLData& Request, SegmentTarget& Target,
                          bool& Segment) {
    const TLifeToken::TWatch pool = FLife.Watch();
    const TLifeToken::TWatch client = Client.FLife.Watch();
    const auto gone = [&] { return !pool.Alive() || !client.Alive(); };
    Client.FillPass = FFillPass;
    Segment = true;
    Request = TURLData();
    if (!Client.Fetching) {
        return false;
    }
    if (Client.QueuedSegments.Count() > 0) {
        const bool started = StartQueuedSegment(Client, Request, Target);
        if (gone()) {
            return false;
        }
        if (started) {
            return true;
        }
    }
    // Goes on while a paused range is passed over without starting, each time with an empty
    // request so that nothing from the failed attempt carries over.
    for (;;) {
        Request = TURLData();
        const SegmentStart resumed = ResumePausedSegment(Client, Request, Target);
        if (gone()) {
            return false;
        }
        if (resumed == SegmentStart::Started) {
            return true;
        }
        if (resumed == SegmentStart::Nothing) {
            break;
        }
    }
    Segment = false;
    Request = TURLData();
    bool found = false;
    if (Client.OnGetNextFile) {
        Client.OnGetNextFile(Client, Request, found);
        if (gone()) {
            return false;
        }
    }
    Request.Segment = 0;
    return found;
}

// Fills the gap with the last entry: removing 4 from 4, 7, 9 leaves 9, 7. The moved slot now has
// another position in the client's list, hence the OnProgress for it. The result speaks only of
// the pool: it is true even if the client was destroyed.
bool TDownloader::RemoveSlotFromClient(TDownloadClient& Client, int Index) {
    const TLifeToken::TWatch pool = FLife.Watch();
    const TLifeToken::TWatch client = Client.FLife.Watch();
    const int at = Client.Slots.IndexOf(Index);
    if (at >= 0) {
        const int last = Client.Slots.Count() - 1;
        if (at != last) {
            const int moved = Client.Slots[last];
            Client.Slots.SetItems(at, moved);
            Client.Slots.Delete(last);
            if (Client.OnProgress) {
                Client.OnProgress(Client, moved);
                if (!pool.Alive() || !client.Alive()) {
                    return pool.Alive();
                }
            }
        } else {
            Client.Slots.Delete(at);
        }
    }
    Client.SlotCount = Client.Slots.Count();
    if (Client.OnSlotCount) {
        Client.OnSlotCount(Client);
    }
    return pool.Alive();
}

// Reports the end of a transfer in a fixed order: the pool's event, the client's result, the
// slot's removal from the client's list. The slot becomes idle last; until then the Reporting
// state keeps handlers from refilling or removing it.
void TDownloader::SlotDone(TThread& Slot) {
    const TLifeToken::TWatch pool = FLife.Watch();
    Slot.State = TSlotState::Reporting;
    TDownloadClient* client = Slot.Client;
    const TLifeToken::TWatch alive =
        client != nullptr ? client->FLife.Watch() : TLifeToken::TWatch();
    // The client still owns the slot's result: it was neither removed nor
    // freed meanwhile.
    const auto owned = [&] { return alive.Alive() && Slot.Client == client; };
    try {
        if (OnSlotChange) {
            OnSlotChange(*this, Slot.SlotIndex);
            if (!pool.Alive()) {
                return;
            }
        }
        if (owned()) {
            TDownloadResult result;
            Slot.GetDownloadResult(result);
            if (!Slot.IsSegment) {
                if (result.Cause == TEndCause::DiskLow) {
                    KeepStoppedFile(*client, Slot, result);
                }
                if (client->OnFileDone) {
                    client->OnFileDone(*client, result);
                }
            } else {
                SegmentDone(*client, Slot, result);
            }
        }
    } catch (const std::exception& error) {
        GetLog().Add(std::string("EVHTTPDone Exception: ") + error.what());
    }
    if (!pool.Alive()) {
        return;
    }
    if (owned()) {
        try {
            if (!RemoveSlotFromClient(*client, Slot.SlotIndex)) {
                return;
            }
        } catch (const std::exception& error) {
            GetLog().Add(std::string("EVHTTPDone Exception: ") + error.what());
            if (!pool.Alive()) {
                return;
            }
        }
    }
    // Reached even when a handler threw, since the slot would otherwise stay in Reporting and take
    // no more work.
    Slot.State = TSlotState::Idle;
    RefillSoon();
}

// Posts one pass at a time, however many slots are freed before it runs.
void TDownloader::RefillSoon() {
    // A freed slot is offered again from the event loop, after the event
    // that freed it.
    if (FRefillPosted) {
        return;
    }
    FRefillPosted = true;
    // FSweep is the context object, so Qt drops the call if the pool is destroyed first.
    QTimer::singleShot(0, &FSweep, [this] {
        // Cleared before the pass, so that a request made during it posts another one.
        FRefillPosted = false;
        try {
            // A shrink that busy threads held up is finished once they are idle.
            if (FWantedCount != FThreads.Count()) {
                SetThreadCount(FWantedCount);
            } else {
                FillThreads();
            }
        } catch (const std::exception& error) {
            GetLog().Add(std::string("Exception: ") + error.what());
        }
    });
}

// Starts the sweep only with a time-out set and a slot busy; CheckTimeOuts stops it once either no
// longer holds.
void TDownloader::SweepWhileBusy() {
    if (FTimeOut > 0 && !FSweep.isActive()) {
        for (const auto& slot : FThreads.List()) {
            if (slot->IsBusy()) {
                FSweep.start();
                return;
            }
        }
    }
}

void TDownloader::CheckTimeOuts() {
    const TLifeToken::TWatch pool = FLife.Watch();
    // Walks by index and reads the count on each turn, as ending a transfer can run handlers that
    // change the slot list.
    for (int i = 0; i < FThreads.Count(); ++i) {
        if (FThreads[i]->IsBusy()) {
            FThreads[i]->CheckTimeOut();
            if (!pool.Alive()) {
                return;
            }
        }
    }
    for (const auto& slot : FThreads.List()) {
        if (slot->IsBusy() && FTimeOut > 0) {
            return;
        }
    }
    FSweep.stop();
}

// Counts the bytes for pool and client before any event, so handlers read totals that include
// them. Data arriving in a slot whose client was removed is not counted.
void TDownloader::SlotData(TThread& Slot, std::int64_t Length) {
    TDownloadClient* client = Slot.Client;
    if (client == nullptr) {
        return;
    }
    BytesReceived += Length;
    client->BytesReceived += Length;
    const TLifeToken::TWatch pool = FLife.Watch();
    // Needed when a handler ends this transfer and the slot is filled again for the same client:
    // comparing the client alone would notice nothing.
    const std::uint64_t transfer = Slot.Transfer;
    try {
        if (OnSlotChange) {
            OnSlotChange(*this, Slot.SlotIndex);
            // Removing the client takes it off the slot; a stop may end the
            // transfer and a new one may start in the slot.
            if (!pool.Alive() || Slot.Client != client || Slot.Transfer != transfer) {
                return;
            }
        }
        if (client->OnProgress) {
            client->OnProgress(*client, Slot.SlotIndex);
        }
    } catch (const std::exception& error) {
        GetLog().Add(std::string("Exception: ") + error.what());
    }
}

// Tells the client the new address, then makes the transfer stop there. The stop also applies when
// the slot has no client, no handler is set or the handler threw.
void TDownloader::SlotRelocation(TThread& Slot, const std::string& NewURL) {
    const TLifeToken::TWatch pool = FLife.Watch();
    const std::uint64_t transfer = Slot.Transfer;
    try {
        TDownloadClient* client = Slot.Client;
        if (client != nullptr && client->OnRelocation) {
            client->OnRelocation(*client, Slot.SlotIndex, NewURL);
        }
    } catch (const std::exception& error) {
        GetLog().Add(std::string("Exception: ") + error.what());
    }
    // The client takes the target up itself: the transfer ends here.
    if (pool.Alive() && Slot.Transfer == transfer) {
        // Set only while the slot still holds the same transfer; otherwise the flag would fall on
        // one that a handler started there since.
        Slot.HTTP.StopOnRelocation = true;
    }
}
