#pragma once

#include "engine/pool/LifeToken.h"
#include "engine/pool/TransferStatus.h"
#include "foundation/DateTime.h"
#include "platform/http/HttpClient.h"

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TFilterList;

// Where a transfer of the file client stands.
enum class TTransferPhase {
    Idle,      // no transfer running
    Requested, // request sent, response header not yet accepted
    Receiving, // header accepted, body being received
};

// The HTTP layer with a local file as the receive target. Body blocks are
// written from inside the layer's data event: a failed write throws there, and
// the layer ends the request (failure WriteError) with the error's message
// kept, instead of the error reaching whoever drives the event loop.
class THTTPCli2 {
public:
    THTTPCli2() = default;
    virtual ~THTTPCli2();
    THTTPCli2(const THTTPCli2&) = delete;
    THTTPCli2& operator=(const THTTPCli2&) = delete;

    platform::HttpClient Http;

    // Message of the error raised while storing body data in the last
    // transfer; empty when there was none.
    const std::string& ErrorMessage() const { return Http.ErrorMessage(); }

    // The free space downloads leave on a file system of that many bytes:
    // the MinFreeSpace option, and at least 2% of it; 0 for none. Below it
    // the write fails, and the transfer ends with a disk error whose cause
    // is DiskLow.
    static std::int64_t FreeSpaceFloor(std::int64_t FileSystemBytes);

    // The last transfer stopped because its disk fell to the floor.
    bool DiskWasLow() const { return FDiskLow; }

    // Where the bytes of a transfer into a temporary file stay when it
    // stops at the floor, for a later run to resume from; empty drops them.
    std::string KeepOnDiskLow;

protected:
    // Opens the receive target of fileName: a new temporary file beside it
    // ("<fileName>.part"), which takes fileName's place only when the
    // transfer succeeds, or with direct fileName itself, created or
    // truncated. False with the reason in error when it cannot be opened.
    bool OpenReceiveFile(const std::string& fileName, bool direct, std::string& error);
    // The same, made only when the first byte of the body comes or the
    // transfer succeeds without one: an answer that keeps the stored copy
    // (304) creates and removes no file. A failure to make it then fails the
    // write (StoreData) or the end (FinishReceiveFile).
    void DeferReceiveFile(const std::string& fileName, bool direct);
    // Appends data to the receive file; throws std::runtime_error with the
    // system's message when the write fails, or when it would leave less
    // free space than the reserve.
    void StoreData(std::string_view data);
    // Closes the receive file. A temporary file then replaces the target
    // when keep is set and is removed otherwise, so that a failed transfer
    // leaves the earlier file as it was and nothing of its own behind. False
    // with the reason when the system reports a failure that the writes did
    // not.
    bool FinishReceiveFile(bool keep, std::string& error);

private:
    // Throws when the file system is about to fall below the reserve.
    void CheckFreeSpace(std::size_t Coming);
    // Opens a deferred receive file; true when none is deferred.
    bool OpenDeferred(std::string& error);

    int FFile = -1;
    // Bytes written since the free space was last looked at, by this client
    // into any of its files; 0 before its first write.
    std::int64_t FUnchecked = 0;
    bool FDiskLow = false;
    std::string FFileName; // the target
    std::string FTempName; // what is written now, when not the target itself
    bool FDeferred = false;
    bool FDeferredDirect = false;
};

// One transfer of one address into one local file, reused transfer after
// transfer. Right after the response header it decides whether the file is
// wanted at all; it ends every transfer in a TDownloadState with a status code
// and reason phrase, and raises OnDone once when it has ended. Main thread
// only.
class TMyHTTP : public THTTPCli2 {
public:
    TMyHTTP();
    ~TMyHTTP() override;

    // Settings, set by the owner before each start. Http.Settings carries the
    // request itself (address, login, referer, user agent, cookie header,
    // range, proxy, SOCKS).
    std::string FileName;          // receives the body (see KeepPartialFile)
    TDateTime FileDate = 0;        // date of the stored copy; 0 or less: none
    std::uint8_t FileTypes = 15;   // 1 text, 2 graphics, 4 multimedia, 8 others
    std::int64_t MaxFileSize = 0;  // kilobytes; 0 or less: no limit
    std::int64_t MinFileSize = 0;  // kilobytes; 0 or less: no limit
    TFilterList* Filter = nullptr; // prepared by its owner; not owned
    int TimeOut = 0;               // seconds without progress; 0: none
    // Set by the owner from OnRelocation when it requests the new address
    // itself: the transfer then ends there as LocationChange, without the
    // target being requested. Cleared at each start.
    bool StopOnRelocation = false;
    // The body goes straight into FileName, and what arrived stays there
    // when the transfer fails: a range of a segmented download, resumed from
    // its bytes later. Otherwise a stored copy in FileName is replaced only
    // by a successful transfer.
    bool KeepPartialFile = false;

    void Get();
    void Post(std::string body);
    // Ends the transfer at once: it is over, and OnDone has been raised, when
    // Stop returns. An end state already set stays; otherwise it is Aborted.
    void Stop();
    // Ends a running transfer as if its connection had been closed under it
    // (Aborted, 1001).
    void CloseConnection();
    // Ends the transfer as TimedOut when it has made no progress for TimeOut
    // seconds. Progress includes what the layer sees and this client does
    // not (the body of a redirection, thrown away).
    void CheckTimeOut();

    TDownloadState DownloadState() const { return FDownloadState; }
    TTransferPhase Phase() const { return FPhase; }
    bool HeaderReceived() const { return FHeaderReceived; }
    std::int64_t BytesReceived() const { return FBytesReceived; }

    // The response header as kept: texts as sent and their parsed values.
    const std::string& LastModifiedText() const { return FLastModifiedText; }
    TDateTime LastModified() const { return FLastModified; }
    const std::string& ContentLengthText() const { return FContentLengthText; }
    std::int64_t ContentLength() const { return FContentLength; } // -1 unknown
    const std::string& ContentType() const { return FContentType; }
    const std::string& ContentRangeTotalText() const { return FContentRangeTotalText; }
    std::int64_t ContentRangeTotal() const { return FContentRangeTotal; }

    // Status of the transfer: the server's, or one of the codes above 1000
    // when the transfer failed outside an HTTP answer.
    int StatusCode() const { return FStatusCode; }
    const std::string& ReasonPhrase() const { return FReasonPhrase; }
    const std::string& StatusLine() const { return FStatusLine; }
    int SocketErrorCode() const { return FSocketErrorCode; }
    // The system's description of SocketErrorCode; empty when it is 0.
    const std::string& SocketErrorText() const { return FSocketErrorText; }
    // What the end state alone does not tell.
    TEndCause EndCause() const { return FEndCause; }

    // True while the response now read is a redirection (with a Location).
    bool IsRelocating() const;

    std::function<void()> OnDone;
    std::function<void(std::int64_t length)> OnData; // after the block was written
    std::function<void()> OnHeaderEnd;               // after the header was accepted
    std::function<void(const std::string& newUrl)> OnRelocation;
    std::function<void(const std::string& cookie, const std::string& url)> OnCookie;

private:
    void Start(bool isPost, std::string body);
    void EndBeforeRequest(TDownloadState state, int statusCode, const std::string& reason);
    void Activity();
    void TakeLayerActivity();
    void TimerTick();
    void TimeOutNow();
    void HeaderEnd();
    void ReadHeaderLines();
    TDownloadState HeaderDecision() const;
    bool FilterRefuses(bool withResponse) const;
    void Data(std::string_view data);
    void LayerDone();
    void Finish();
    void MapLayerEnd();

    TLifeToken FLife;
    QTimer FTimer;
    std::uint64_t FGeneration = 0;
    bool FRunning = false;      // started and OnDone not raised yet
    bool FLayerStarted = false; // the request went to the layer
    bool FTimedOut = false;

    TDownloadState FDownloadState = TDownloadState::NewWaiting;
    TTransferPhase FPhase = TTransferPhase::Idle;
    bool FHeaderReceived = false;
    bool FIdleTick = false;
    std::chrono::steady_clock::time_point FLastActivity;
    std::int64_t FBytesReceived = 0;

    std::string FLastModifiedText;
    TDateTime FLastModified = 0;
    std::string FContentLengthText;
    std::int64_t FContentLength = -1;
    std::string FContentType;
    std::string FContentRangeTotalText;
    std::int64_t FContentRangeTotal = 0;

    int FStatusCode = 0;
    std::string FReasonPhrase;
    std::string FStatusLine;
    int FSocketErrorCode = 0;
    std::string FSocketErrorText;
    TEndCause FEndCause = TEndCause::None;
};
