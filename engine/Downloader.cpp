/*
 * Shares a pool of transfer slots among clients kept in order of priority. A timer drives it: each
 * tick brings the pool to its wanted size, offers idle slots to the clients and checks busy ones
 * for timeouts. A finished transfer passes through SlotDone, which reports to the client, takes
 * the slot out of the client's list and posts a refill. Clients refer to slots by index while
 * slots point to their client, so whatever moves or frees a slot has to keep both sides in step.
 */
#include "engine/Downloader.h"

#include "foundation/Logging.h"
#include "foundation/StringUtil.h"

#include <exception>
#include <memory>

namespace {

constexpr int kPumpMilliseconds = 10;

// Any other text, the empty one included, means version 5.
platform::SocksVersion SocksVersionOf(const std::string& level) {
    if (level == "4") {
        return platform::SocksVersion::Socks4;
    }
    if (level == "4A" || level == "4a") {
        return platform::SocksVersion::Socks4A;
    }
    return platform::SocksVersion::Socks5;
}

// Accepts 1 to 65535. "8080" gives 8080, while "0", "70000" or text that is no number gives the
// fallback.
int PortOf(const std::string& text, int fallback) {
    const std::optional<int32_t> port = TryStrToInt(text);
    return port && *port > 0 && *port < 65536 ? *port : fallback;
}

// The state alone is not enough for deleting a slot: SlotDone sets it to Idle while the slot's own
// done event is still running.
bool IsIdle(const TThread& slot) {
    return slot.State == TSlotState::Idle && !slot.IsBusy();
}

} // namespace

TDownloader::TDownloader() {
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Pump(); });
    FTimer.start(kPumpMilliseconds);
    SetThreadCount(1);
}

TDownloader::~TDownloader() {
    FTimer.stop();
    // Slots go first: none may outlive the client it points to. A transfer
    // cut off here raises no event.
    FThreads.Clear();
    FClients.Clear();
}

// The pool owns the client; the returned pointer holds until RemoveClient or the end of the pool.
// The priority is written straight to the field because the client has no place in the list yet;
// AddClient then finds one by it.
TDownloadClient* TDownloader::NewClient() {
    auto client = std::make_unique<TDownloadClient>();
    TDownloadClient* made = client.get();
    client->OnPriorityChange = [this](TDownloadClient& c) { PriorityChanged(c); };
    client->OnAbort = [this](TDownloadClient& c) { AbortClient(c); };
    client->OnCloseConnections = [this](TDownloadClient& c) { CloseClientConnections(c); };
    client->FPriority = 1;
    AddClient(std::move(client));
    return made;
}

// Lower numbers come first, and a client goes behind those of equal priority: with 1, 1, 3 listed,
// a new 1 lands at index 2.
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

// Taking the client out and adding it again restores the order. The client ends up behind its
// equals, and one that is not listed is left alone.
void TDownloader::PriorityChanged(TDownloadClient& Client) {
    std::unique_ptr<TDownloadClient> owned = FClients.Remove(&Client);
    if (owned) {
        AddClient(std::move(owned));
    }
}

bool TDownloader::IsListed(const TDownloadClient* Client) const {
    return Client != nullptr && FClients.IndexOf(Client) >= 0;
}

// The slot's pointer is cleared before the abort, so events raised by the abort no longer reach
// the client: SlotData returns early and SlotDone reports to nobody. Only then is the client freed
// and the remaining work offered to idle slots.
void TDownloader::RemoveClient(TDownloadClient* Client) {
    if (!IsListed(Client)) {
        return;
    }
    for (int i = 0; i < FThreads.Count(); ++i) {
        if (FThreads[i]->Client == Client) {
            FThreads[i]->Client = nullptr;
            AbortThread(i);
        }
    }
    FClients.Remove(Client).reset();
    FillThreads();
}

// Unlike RemoveClient, this leaves the slots tied to the client, so a done event that follows
// still reaches it.
void TDownloader::AbortClient(TDownloadClient& Client) {
    for (int i = 0; i < FThreads.Count(); ++i) {
        if (FThreads[i]->Client == &Client) {
            FThreads[i]->Abort();
        }
    }
}

void TDownloader::CloseClientConnections(TDownloadClient& Client) {
    for (int i = 0; i < FThreads.Count(); ++i) {
        if (FThreads[i]->Client == &Client) {
            FThreads[i]->CloseConnection();
        }
    }
}

// Logs a bad index with its caller and the slot count, for instance "Thread index out of range: 5
// GetThreadInfo/3".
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

// On false, Info is left untouched.
bool TDownloader::GetThreadInfo(int Index, TThreadInfo& Info) {
    if (!CheckIndex(Index, "GetThreadInfo")) {
        return false;
    }
    FThreads[Index]->GetThreadInfo(Info);
    return true;
}

// Repeats the notifications for the present state without changing anything, so that listeners can
// redraw from scratch.
void TDownloader::RefreshAll() {
    if (OnSlotCountChange) {
        OnSlotCountChange(*this);
    }
    for (int i = 0; i < FThreads.Count(); ++i) {
        if (OnSlotChange) {
            OnSlotChange(*this, i);
        }
    }
    for (int c = 0; c < FClients.Count(); ++c) {
        TDownloadClient& client = *FClients[c];
        if (client.OnSlotCount) {
            client.OnSlotCount(client);
        }
        for (int slot : client.Slots.List()) {
            if (client.OnProgress) {
                client.OnProgress(client, slot);
            }
        }
    }
}

// Ports are kept as text and converted here; unusable text falls back to 80 for the proxy and 1080
// for SOCKS.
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

// The field is stored first because ApplySettings reads the members, not Value. Slots made later
// get the same settings in AddSlot.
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
}

// Clients that carry the old default follow the new one; those with a text of their own keep it.
// FUserAgent is replaced last because the loop compares against its old value.
void TDownloader::SetUserAgent(const std::string& Text) {
    for (const auto& client : FClients.List()) {
        if (client->UserAgent.empty() || client->UserAgent == FUserAgent) {
            client->UserAgent = Text;
        }
    }
    FUserAgent = Text;
}

// Growing takes effect at once, shrinking only as far as slots are idle. With 5 slots, 3 of them
// busy, a count of 2 removes the two idle ones and leaves 3; FWantedCount stays 2, and Pump tries
// again until the count fits. A count below 1 is ignored.
void TDownloader::SetThreadCount(int N) {
    if (N < 1) {
        return;
    }
    FWantedCount = N;
    FResizing = true;
    while (FThreads.Count() < N) {
        AddSlot();
    }
    // Busy slots stay; the pump removes them once they are idle.
    for (int i = FThreads.Count() - 1; i >= 0 && FThreads.Count() > N; --i) {
        // Going downwards matters: RemoveSlot moves the last slot into the gap, and that one has
        // already been looked at.
        if (IsIdle(*FThreads[i])) {
            RemoveSlot(i);
        }
    }
    FResizing = false;
    FillThreads();
}

// The settings go in before the slot joins the pool, so its first request already uses them.
void TDownloader::AddSlot() {
    auto slot = std::make_unique<TThread>();
    ApplySettings(*slot);
    slot->OnDone = [this](TThread& s) { SlotDone(s); };
    slot->OnData = [this](TThread& s, std::int64_t length) { SlotData(s, length); };
    slot->OnRelocation = [this](TThread& s, const std::string& url) { SlotRelocation(s, url); };
    // SegmentRefused is guarded here, whereas the other handlers catch exceptions themselves.
    slot->OnSegmentRefused = [this](TThread& s) {
        try {
            SegmentRefused(s);
        } catch (const std::exception& error) {
            GetLog().Add(std::string("Exception: ") + error.what());
        }
    };
    const int index = FThreads.Add(std::move(slot));
    if (OnSlotCountChange) {
        OnSlotCountChange(*this);
    }
    if (OnSlotChange) {
        OnSlotChange(*this, index);
    }
}

// Moves the last slot into the gap, so only one other index changes. Removing 1 of 5 slots: after
// the delete, old slot 4 sits at 3, is taken out there and goes in at 1. The caller must have
// checked that the slot is idle.
void TDownloader::RemoveSlot(int Index) {
    const int last = FThreads.Count() - 1;
    FThreads.Delete(Index);
    if (Index != last) {
        // The last slot takes the freed place.
        FThreads.Insert(Index, FThreads.Extract(last - 1));
        TThread& moved = *FThreads[Index];
        // The client knows the moved slot by its old index; without this change SlotDone could not
        // take it out of the client's list.
        if (moved.Client != nullptr) {
            const int at = moved.Client->Slots.IndexOf(last);
            if (at >= 0) {
                moved.Client->Slots.SetItems(at, Index);
            }
        }
        if (OnSlotChange) {
            OnSlotChange(*this, Index);
        }
    }
    if (OnSlotCountChange) {
        OnSlotCountChange(*this);
    }
}

// Does nothing unless the last fill left a slot without work, so it is cheap to call whenever new
// work may have appeared.
void TDownloader::Kick() {
    if (FSlotWaiting) {
        FillThreads();
    }
}

void TDownloader::Pump() {
    // The counts differ while busy slots outlast a reduction.
    if (FWantedCount != FThreads.Count()) {
        SetThreadCount(FWantedCount);
    }
    FillThreads();
    for (int i = 0; i < FThreads.Count(); ++i) {
        if (FThreads[i]->IsBusy()) {
            FThreads[i]->CheckTimeOut();
        }
    }
}

void TDownloader::FillThreads() {
    // Lowered before the round; FillThread raises it again if a slot finds no work.
    FSlotWaiting = false;
    for (int i = 0; i < FThreads.Count(); ++i) {
        if (FThreads[i]->State != TSlotState::Idle) {
            continue;
        }
        // Caught for each slot, so one failing client handler does not end the round for the
        // others.
        try {
            FillThread(i);
        } catch (const std::exception& error) {
            GetLog().Add(std::string("Exception filling thread: ") + error.what());
        }
    }
}

// Within a client, queued segments come first, then paused ones, then a new file from
// OnGetNextFile. The chosen client gets the slot's index in its list, and the listeners are told
// once the request has started.
void TDownloader::FillThread(int Index) {
    if (Index < 0 || Index >= FThreads.Count() || FThreads[Index]->State != TSlotState::Idle) {
        return;
    }
    TThread& slot = *FThreads[Index];
    TURLData request;
    SegmentTarget target;
    TDownloadClient* chosen = nullptr;
    bool segment = false;
    // Strict priority: a client gets the slot only when every client before
    // it has nothing to give now.
    for (int c = 0; c < FClients.Count() && chosen == nullptr; ++c) {
        TDownloadClient& client = *FClients[c];
        // Starts empty for each attempt, so nothing filled in by an earlier client or a failed
        // attempt is carried over.
        request = TURLData();
        if (client.QueuedSegments.Count() > 0 && StartQueuedSegment(client, request, target)) {
            chosen = &client;
            segment = true;
            break;
        }
        SegmentStart resumed = SegmentStart::Dropped;
        // Dropped means asking again at once, so the loop relies on ResumePausedSegment giving
        // another answer when nothing is left to resume.
        while (resumed == SegmentStart::Dropped) {
            request = TURLData();
            resumed = ResumePausedSegment(client, request, target);
        }
        if (resumed == SegmentStart::Started) {
            chosen = &client;
            segment = true;
        }
        if (chosen != nullptr) {
            break;
        }
        request = TURLData();
        bool found = false;
        if (client.OnGetNextFile) {
            client.OnGetNextFile(client, request, found);
        }
        // A request from OnGetNextFile goes out with Segment 0, whatever the handler put there.
        request.Segment = 0;
        if (found) {
            chosen = &client;
        }
    }
    if (chosen == nullptr) {
        FSlotWaiting = true;
        return;
    }
    // Listed before the request starts, so that RemoveSlotFromClient can find the index whenever
    // the done event comes.
    chosen->Slots.Add(Index);
    slot.StartRequest(request, chosen);
    if (segment) {
        slot.IsSegment = true;
        slot.BaseFileName = target.BaseName;
        slot.SegmentFile = target.FileNumber;
    }
    chosen->SlotCount = chosen->Slots.Count();
    if (chosen->OnSlotCount) {
        chosen->OnSlotCount(*chosen);
    }
    if (chosen->OnProgress) {
        chosen->OnProgress(*chosen, Index);
    }
    if (OnSlotChange) {
        OnSlotChange(*this, Index);
    }
}

// Fills the gap with the last entry. Removing 4 from 4, 7, 2 leaves 2, 7, and OnProgress is raised
// for slot 2 because its place in the list has changed. An index that is not listed only brings
// the count up to date.
void TDownloader::RemoveSlotFromClient(TDownloadClient& Client, int Index) {
    const int at = Client.Slots.IndexOf(Index);
    if (at >= 0) {
        const int last = Client.Slots.Count() - 1;
        if (at != last) {
            const int moved = Client.Slots[last];
            Client.Slots.SetItems(at, moved);
            Client.Slots.Delete(last);
            if (Client.OnProgress) {
                Client.OnProgress(Client, moved);
            }
        } else {
            Client.Slots.Delete(at);
        }
    }
    Client.SlotCount = Client.Slots.Count();
    if (Client.OnSlotCount) {
        Client.OnSlotCount(Client);
    }
}

void TDownloader::SlotDone(TThread& Slot) {
    // Reporting keeps the slot from being refilled or deleted while the handlers run, even if one
    // of them leads back into FillThreads or SetThreadCount.
    Slot.State = TSlotState::Reporting;
    TDownloadClient* client = Slot.Client;
    try {
        if (OnSlotChange) {
            OnSlotChange(*this, FThreads.IndexOf(&Slot));
        }
        if (client != nullptr) {
            TDownloadResult result;
            Slot.GetDownloadResult(result);
            // A finished segment goes to SegmentDone instead of straight to OnFileDone.
            if (!Slot.IsSegment) {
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
    // A handler may have removed the client meanwhile; it then took the
    // slot's client away as well.
    if (client != nullptr && Slot.Client == client) {
        // A separate try, so the slot leaves the client's list even when a handler above has
        // failed.
        try {
            RemoveSlotFromClient(*client, FThreads.IndexOf(&Slot));
        } catch (const std::exception& error) {
            GetLog().Add(std::string("EVHTTPDone Exception: ") + error.what());
        }
    }
    // Idle only once the client's list is settled; earlier, a refill could enter the index a
    // second time.
    Slot.State = TSlotState::Idle;
    RefillSoon();
}

void TDownloader::RefillSoon() {
    // The freed slot is offered again from the event loop, after this done
    // event, instead of waiting for the next tick.
    if (FRefillPosted) {
        // One posted refill serves all slots that finish before it runs. The flag is lowered
        // before FillThreads, so a transfer ending during the fill can post another. FTimer as
        // context drops the call if the pool is gone by then.
        return;
    }
    FRefillPosted = true;
    QTimer::singleShot(0, &FTimer, [this] {
        FRefillPosted = false;
        FillThreads();
    });
}

void TDownloader::SlotData(TThread& Slot, std::int64_t Length) {
    TDownloadClient* client = Slot.Client;
    // Bytes that arrive after the client was removed count nowhere.
    if (client == nullptr) {
        return;
    }
    try {
        const int index = FThreads.IndexOf(&Slot);
        // The pool's total keeps a client's bytes after that client is removed.
        BytesReceived += Length;
        client->BytesReceived += Length;
        if (OnSlotChange) {
            OnSlotChange(*this, index);
        }
        if (client->OnProgress) {
            client->OnProgress(*client, index);
        }
    } catch (const std::exception& error) {
        GetLog().Add(std::string("Exception: ") + error.what());
    }
}

void TDownloader::SlotRelocation(TThread& Slot, const std::string& NewURL) {
    try {
        TDownloadClient* client = Slot.Client;
        if (client != nullptr && client->OnRelocation) {
            client->OnRelocation(*client, FThreads.IndexOf(&Slot), NewURL);
        }
    } catch (const std::exception& error) {
        GetLog().Add(std::string("Exception: ") + error.what());
    }
    // Set in every case, also without a client or after its handler has failed.
    Slot.HTTP.StopOnRelocation = true;
}
