#pragma once

#include "engine/DownloadClient.h"
#include "engine/Thread.h"
#include "engine/URLData.h"
#include "foundation/Classes2.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>

class TPoolClientList : public TObjectList<TDownloadClient> {};
class TThreadList : public TObjectList<TThread> {};

// The connection pool: a number of transfer slots handed out to its clients
// in priority order. A 10 ms timer on the main thread resizes the slot list,
// offers every idle slot to the clients and checks busy slots for their
// time-out.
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

    // Offers work to the idle slots if one found none at its last offer.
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

    // One tick of the timer: finish a resize, offer idle slots, check
    // time-outs.
    void Pump();
    void FillThreads();
    void FillThread(int Index);

    std::int64_t BytesReceived = 0;
    bool SlotWaiting() const { return FSlotWaiting; }

    std::function<void(TDownloader& Sender, int SlotIndex)> OnSlotChange;
    std::function<void(TDownloader& Sender)> OnSlotCountChange;

private:
    void AddClient(std::unique_ptr<TDownloadClient> Client);
    void PriorityChanged(TDownloadClient& Client);
    void AbortClient(TDownloadClient& Client);
    void CloseClientConnections(TDownloadClient& Client);
    bool CheckIndex(int Index, const char* Caller) const;
    void AddSlot();
    void RemoveSlot(int Index);
    void ApplySettings(TThread& Slot) const;
    template <typename T> void Apply(T& Field, const T& Value);
    bool IsListed(const TDownloadClient* Client) const;
    void RemoveSlotFromClient(TDownloadClient& Client, int Index);
    void RefillSoon();

    void SlotDone(TThread& Slot);
    void SlotData(TThread& Slot, std::int64_t Length);
    void SlotRelocation(TThread& Slot, const std::string& NewURL);

    // Segments (DownloaderSegments.cpp).
    enum class SegmentStart { Started, Dropped, Nothing };
    // The file a segment transfer fetches a range of.
    struct SegmentTarget {
        std::string BaseName;
        int FileNumber = 0;
    };
    bool StartQueuedSegment(TDownloadClient& Client, TURLData& Request, SegmentTarget& Target);
    SegmentStart ResumePausedSegment(TDownloadClient& Client, TURLData& Request,
                                     SegmentTarget& Target);
    void SegmentRefused(TThread& Slot);
    void SegmentDone(TDownloadClient& Client, TThread& Slot, const TDownloadResult& Result);
    void CheckFileComplete(TDownloadClient& Client, int FileNumber, const std::string& BaseName,
                           std::int64_t ExpectedSize, TDownloadResult Result);
    void ReportFile(TDownloadClient& Client, const TDownloadResult& Result);

    TPoolClientList FClients;
    TThreadList FThreads;
    QTimer FTimer;
    bool FRefillPosted = false;
    int FWantedCount = 0;
    bool FResizing = false;
    bool FSlotWaiting = false;

    std::string FUserAgent;
    std::string FProxy, FProxyPort, FProxyUsername, FProxyPassword;
    std::string FSocksServer, FSocksPort, FSocksLevel = "5", FSocksUsercode, FSocksPassword;
    bool FSocksAuthentication = false;
    int FTimeOut = 0;
};
