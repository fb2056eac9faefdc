#pragma once

#include "engine/pool/DownloadClient.h"
#include "engine/pool/Thread.h"
#include "engine/pool/URLData.h"
#include "foundation/Classes2.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TPoolClientList : public TObjectList<TDownloadClient> {};
class TThreadList : public TObjectList<TThread> {};

// The connection pool: a number of transfer slots handed out to its clients
// in priority order, everything on the main thread.
//
// Idle slots are offered to the clients when something happens that may give
// them work: a new client, a slot that finished, a change of the slot count,
// a client removed, and Kick, which a client calls when it has new work while
// slots wait. Nothing polls: an idle pool costs nothing. While transfers run
// with a time-out, a slow sweep checks them for it.
//
// Every event the pool raises (offer, done, data, progress, slot changes) may
// free a client or the pool, or start, stop and kick, from inside; the pool
// leaves without touching what was freed. A pass that fills slots from
// inside an offer comes after the running pass instead of inside it, and a
// slot is taken before its offer, so it is never handed out twice.
//
// Progress and slot events come for every block of every transfer: keep
// their handlers short. A window shows the slots by reading GetThreadInfo on
// a timer of its own, a few times a second, not by redrawing on each event.
class TDownloader {
public:
    TDownloader();
    ~TDownloader();
    TDownloader(const TDownloader&) = delete;
    TDownloader& operator=(const TDownloader&) = delete;

    // A new client at priority 1, owned by the pool.
    TDownloadClient* NewClient();
    // Aborts the client's transfers (their done events reach no client),
    // then frees it and offers the idle slots work.
    void RemoveClient(TDownloadClient* Client);
    const TPoolClientList& Clients() const { return FClients; }

    void SetThreadCount(int N);
    int GetThreadCount() const { return FThreads.Count(); }
    TThread* Threads(int Index) const { return FThreads.Items(Index); }

    // Offers work to the idle slots if one found none at its last offer. A
    // client calls it when it has new work.
    void Kick();
    void AbortThread(int Index);
    bool GetThreadInfo(int Index, TThreadInfo& Info);
    void RefreshAll();

    void SetProxy(const std::string& Host);
    void SetProxyPort(const std::string& Port);
    void SetProxyUsername(const std::string& Name);
    void SetProxyPassword(const std::string& Password);
    void SetSocksServer(const std::string& Server);
    void SetSocksPort(const std::string& Port);
    void SetSocksLevel(const std::string& Level);
    void SetSocksUsercode(const std::string& Usercode);
    void SetSocksPassword(const std::string& Password);
    void SetSocksAuthentication(bool Value);
    void SetTimeOut(int Seconds);
    void SetUserAgent(const std::string& Text);
    const std::string& UserAgent() const { return FUserAgent; }

    // A whole pass: finish a resize, offer the idle slots, check the busy
    // ones for their time-out.
    void Pump();
    void FillThreads();
    void FillThread(int Index);
    // Ends every transfer that has made no progress for its time-out.
    void CheckTimeOuts();

    std::int64_t BytesReceived = 0;
    bool SlotWaiting() const { return FSlotWaiting; }

    std::function<void(TDownloader& Sender, int SlotIndex)> OnSlotChange;
    std::function<void(TDownloader& Sender)> OnSlotCountChange;

private:
    // The file a segment transfer fetches a range of.
    struct SegmentTarget {
        std::string BaseName;
        int FileNumber = 0;
    };
    enum class SegmentStart { Started, Dropped, Nothing };
    // A transfer a loop is about to stop: stopped only while it still runs
    // in a slot of the pool (the events of an earlier stop may have freed
    // the slot or started another transfer in it).
    struct RunningTransfer {
        TThread* Slot;
        std::uint64_t Transfer;
    };
    std::vector<RunningTransfer> RunningOf(const TDownloadClient* Client) const;
    bool StillRunning(const RunningTransfer& Running) const;
    // Stops (Abort or CloseConnection) each transfer still running; false
    // when the pool was freed meanwhile.
    bool StopEach(const std::vector<RunningTransfer>& Transfers, void (TThread::*Stop)());

    void AddClient(std::unique_ptr<TDownloadClient> Client);
    void PriorityChanged(TDownloadClient& Client);
    void AbortClient(TDownloadClient& Client);
    void CloseClientConnections(TDownloadClient& Client);
    bool CheckIndex(int Index, const char* Caller) const;
    bool AddSlot();
    bool RemoveSlot(int Index);
    void ApplySettings(TThread& Slot) const;
    template <typename T> void Apply(T& Field, const T& Value);
    bool IsListed(const TDownloadClient* Client) const;
    bool RemoveSlotFromClient(TDownloadClient& Client, int Index);
    void RefillSoon();
    void SweepWhileBusy();
    // Steps 2a to 2c of an offer for one client; true when it gave work.
    bool OfferTo(TDownloadClient& Client, TURLData& Request, SegmentTarget& Target, bool& Segment);

    void SlotDone(TThread& Slot);
    void SlotData(TThread& Slot, std::int64_t Length);
    void SlotRelocation(TThread& Slot, const std::string& NewURL);

    // Segments (DownloaderSegments.cpp).
    bool StartQueuedSegment(TDownloadClient& Client, TURLData& Request, SegmentTarget& Target);
    SegmentStart ResumePausedSegment(TDownloadClient& Client, TURLData& Request,
                                     SegmentTarget& Target);
    // The validator later ranges of the file ask for: the one the first
    // range got, in this run or (kept with its part file) in an earlier one.
    std::string RangeValidator(TDownloadClient& Client, int FileNumber,
                               const std::string& BaseName);
    void SegmentRefused(TThread& Slot);
    void SegmentAccepted(TThread& Slot);
    // Gives up every range of the slot's file: the other transfers of them
    // are stopped, their records and part files dropped; the slot's own
    // transfer is stopped too unless keepSlot. False when the pool was freed
    // meanwhile.
    bool DropFileRanges(TThread& Slot, bool KeepSlot);
    void SegmentDone(TDownloadClient& Client, TThread& Slot, const TDownloadResult& Result);
    void CheckFileComplete(TDownloadClient& Client, int FileNumber, const std::string& BaseName,
                           std::int64_t ExpectedSize, TDownloadResult Result);
    void ReportFile(TDownloadClient& Client, const TDownloadResult& Result);
    // A whole file that a full disk stopped, with its length known, waits as
    // a paused range from its first byte, whose part file holds what came.
    void KeepStoppedFile(TDownloadClient& Client, TThread& Slot, const TDownloadResult& Result);

    TLifeToken FLife;
    TPoolClientList FClients;
    TThreadList FThreads;
    // Checks running transfers for their time-out; runs only while one does.
    QTimer FSweep;
    bool FRefillPosted = false;
    bool FFilling = false; // a pass offers slots now
    // Numbers the passes that offer slots (FillThreads, or a lone FillThread).
    std::uint64_t FFillPass = 0;
    bool FPassOpen = false;
    int FWantedCount = 0;
    bool FResizing = false;
    bool FSlotWaiting = false;

    std::string FUserAgent;
    std::string FProxy, FProxyPort, FProxyUsername, FProxyPassword;
    std::string FSocksServer, FSocksPort, FSocksLevel = "5", FSocksUsercode, FSocksPassword;
    bool FSocksAuthentication = false;
    int FTimeOut = 0;
};
