#pragma once

#include "engine/pool/TransferStatus.h"
#include "foundation/DateTime.h"

#include <cstdint>
#include <functional>
#include <string>

class TFilterList;
class TDownloadClient;

// One request, filled by a client of the connection pool and copied into a
// transfer slot when the slot starts.
struct TURLData {
    std::string URL;
    std::string FileName; // the local file that receives the body
    std::string Username; // empty: the client's
    std::string Password; // empty: the client's
    std::string Cookie;   // the Cookie header to send
    std::string Referer;
    std::string RangeBegin; // decimal byte offsets; both empty for a whole file
    std::string RangeEnd;
    // The validator of the file's version the range belongs to, sent as
    // If-Range; empty for none.
    std::string IfRange;
    TDateTime FileDate = 0; // the stored copy's date; 0 for none
    std::uint8_t FileTypes = 15;
    std::int64_t MaxFileSize = 0; // kilobytes
    std::int64_t MinFileSize = 0; // kilobytes
    TFilterList* Filter = nullptr;
    int Tag = 0;       // the file's attempt counter, carried for display
    int Segment = 0;   // part file number of a segment transfer
    int FileIndex = 0; // the file's index in the client's file list
    std::function<void(const std::string& cookie, const std::string& url)> OnCookie;
    bool IsPost = false;
    std::string PostData;

    void Assign(const TURLData& Source) { *this = Source; }
};

// What a client is told when a transfer has ended.
struct TDownloadResult {
    int StatusCode = 0;
    std::string ReasonPhrase;
    std::string LastResponse; // the status line
    std::int64_t ContentLength = -1;
    TDateTime LastModified = 0;
    int SocketErrorCode = 0;
    std::string SocketErrorText;
    std::string ContentType;
    TDownloadState State = TDownloadState::NewWaiting;
    int FileIndex = 0;
    TEndCause Cause = TEndCause::None;
};

// Whether a transfer slot of the pool can be handed out.
enum class TSlotState {
    Idle = 0,      // free for the next request
    Busy = 1,      // running a transfer, or being offered to the clients
    Reporting = 3, // its done event is being delivered
};

// One slot as the status views show it.
struct TThreadInfo {
    TDownloadClient* Client = nullptr;
    std::string SiteName; // the client's name, or "[None]"
    std::string URL;
    std::int64_t ContentLength = -1;
    // Whether the server's answer has begun (its header is in).
    bool HeaderReceived = false;
    std::string FileName;
    TSlotState State = TSlotState::Idle;
    std::int64_t BytesReceived = 0;
    int Tag = 0;
    std::int64_t FileIndex = -1;
};
