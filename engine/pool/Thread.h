#pragma once

#include "engine/pool/HttpFile.h"
#include "engine/pool/URLData.h"

#include <cstdint>
#include <functional>
#include <string>

class TDownloadClient;

// A transfer slot of the connection pool: one HTTP file client and the
// request it runs. Not an operating-system thread: everything runs on the
// main thread.
class TThread {
public:
    TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    TMyHTTP HTTP;
    std::string PostStream; // body of a POST request

    TDownloadClient* Client = nullptr; // of the current or last transfer
    TSlotState State = TSlotState::Idle;
    int SlotIndex = 0;          // its place in the pool's slot list, kept by the pool
    std::uint64_t Transfer = 0; // serial number of its last transfer, to tell transfers apart
    std::int64_t FileIndex = -1;
    int Tag = 0;
    int Segment = 0;
    // Set by the pool before StartRequest for a range started from a
    // client's segment lists, together with BaseFileName and SegmentFile.
    bool IsSegment = false;
    bool SegmentRefused = false; // the server sent the whole file instead of the range
    bool SegmentDropped = false; // its file's ranges were given up while it ran
    bool AbortRequested = false; // ended by Abort, not by the transfer itself
    std::int64_t BytesReceived = 0;
    std::string BaseFileName; // the whole file's name, for a segment transfer
    int SegmentFile = 0;      // the file number of a segment transfer's range
    std::int64_t RangeBegin = -1;

    // Starts the request for NewClient. The client's login goes with it
    // only when the request has none of its own and is addressed to the
    // scheme, host and port the client's login was given for.
    void StartRequest(const TURLData& Request, TDownloadClient* NewClient);
    bool IsBusy() const { return HTTP.Phase() != TTransferPhase::Idle; }
    // Ends the running transfer; its done event follows before this returns.
    void Abort();
    void CheckTimeOut();
    void CloseConnection() { HTTP.CloseConnection(); }
    void GetDownloadResult(TDownloadResult& Result) const;
    void GetThreadInfo(TThreadInfo& Info) const;

    std::function<void(TThread& Sender)> OnDone;
    // A block of the body arrived; Length 0 once the response header is in.
    std::function<void(TThread& Sender, std::int64_t Length)> OnData;
    std::function<void(TThread& Sender, const std::string& NewURL)> OnRelocation;
    // The server answered a segment transfer's range with a whole body.
    std::function<void(TThread& Sender)> OnSegmentRefused;
    // The server answered a segment transfer with its range (206).
    std::function<void(TThread& Sender)> OnSegmentAccepted;
    std::function<void(const std::string& cookie, const std::string& url)> OnCookie;
};
