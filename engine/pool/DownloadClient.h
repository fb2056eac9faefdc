#pragma once

#include "engine/pool/FileSegment.h"
#include "engine/pool/LifeToken.h"
#include "engine/pool/URLData.h"
#include "foundation/Classes2.h"
#include "foundation/Exception.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

class TDownloader;

// Raised by the reader of a segments file.
class ESegmentFileError : public Exception {
public:
    using Exception::Exception;
};

// One user of the connection pool (a site run, the ad-hoc downloader). It
// answers the pool's offers through its events and hears of the end of each
// of its transfers.
class TDownloadClient {
public:
    TDownloadClient() = default;
    TDownloadClient(const TDownloadClient&) = delete;
    TDownloadClient& operator=(const TDownloadClient&) = delete;

    std::string Name;               // the site name for display
    std::string Username, Password; // for requests without their own
    // The address the login above was given for: it is sent only to
    // requests of that scheme, host and port (none when this is empty).
    std::string LoginURL;
    std::string UserAgent;
    std::int64_t BytesReceived = 0;
    // Whether the client takes transfers now. One that does not (a run
    // paused, or handed to its parse) gets none of any kind: the pool
    // neither offers it a file nor starts or resumes a range of its files.
    bool Fetching = true;
    // The pool's fill pass the current offer belongs to: every offer of one
    // pass is made within one event of the loop, one right after the other.
    std::uint64_t FillPass = 0;

    // Indexes of the slots the client occupies now, and their count.
    TIntegerList Slots;
    int SlotCount = 0;

    // Segments (byte ranges of files fetched into part files): being fetched,
    // waiting for their first transfer, interrupted, and the interrupted
    // ranges that were resumed into a new part file.
    TFileSegmentList ActiveSegments;
    TFileSegmentList QueuedSegments;
    TFileSegmentList PausedSegments;
    TFileSegmentList SplitSegments;
    // Ranges whose transfer has ended with their bytes complete in their
    // part file; joined into the file once no range of it is left to fetch.
    TFileSegmentList CompletedSegments;
    // Files whose segment transfer failed in this run: reported once, their
    // ranges kept paused for a later run instead of being tried again now.
    std::set<int> HeldFiles;
    // The validator (entity tag, else Last-Modified date) of the version of
    // each file whose ranges are fetched, as the first range answered got it;
    // later ranges of the file ask for that version only (If-Range).
    std::map<int, std::string> RangeValidators;

    // Part numbers read from a segments file run from 0 to below this: far
    // more parts than a file is ever split into, with room left for every
    // part a run adds (one more than the file's highest), so that the next
    // number can never overflow.
    static constexpr int MaxSegmentNumber = 1 << 30;

    int Priority() const { return FPriority; }
    // Stores N; the pool moves the client behind the last client of that
    // priority (a smaller number is served first).
    void SetPriority(int N);
    // Aborts every transfer of the client.
    void Abort();
    // Closes the connections of the client's running transfers.
    void CloseConnections();

    // Among the segments of Segment's file in every list, the one with the
    // smallest Start greater than Segment's: where Segment's range ends.
    const TFileSegment* NextSegment(const TFileSegment& Segment) const;
    // One above the highest part file number of the file in every list.
    int NextSegmentNumber(int FileNumber) const;
    // True while a range of the file is being fetched or waits to be.
    bool HasOpenSegments(int FileNumber) const;
    // Removes every segment record of the file, and its validator.
    void DropSegments(int FileNumber);

    // Writes the paused and queued ranges to FileName (six lines each),
    // replacing the file safely; ranges being fetched are written as paused. Ranges already fetched
    // into part files of a file not yet joined are written as paused ranges, so that a later run
    // finds their bytes again. Raises ESegmentFileError when it cannot be
    // written.
    void WriteSegments(const std::string& FileName) const;
    // Whether any segment is being fetched, waits to be fetched or joined.
    bool HasSegments() const;
    // Reads the ranges of a segments file into the paused and queued lists; a
    // missing file reads as none. Raises ESegmentFileError "Error in Segment
    // file" (also for a range with a negative start) or EConvertError for a
    // malformed file.
    void ReadSegments(const std::string& FileName);

    std::function<void(TDownloadClient& Sender, TURLData& Request, bool& Found)> OnGetNextFile;
    std::function<void(TDownloadClient& Sender, const TDownloadResult& Result)> OnFileDone;
    std::function<void(TDownloadClient& Sender, int SlotIndex)> OnProgress;
    std::function<void(TDownloadClient& Sender)> OnSlotCount;
    std::function<void(TDownloadClient& Sender, int SlotIndex, const std::string& NewURL)>
        OnRelocation;
    // Fills Request for the whole file of that number and gives its size in
    // bytes (0 when unknown). A Request left without an address refuses the
    // file: its ranges stay where they are.
    std::function<void(TDownloader& Sender, int FileNumber, std::int64_t& FileSize,
                       TURLData& Request)>
        OnUnPauseFile;

    // Wired to the pool when the client is made.
    std::function<void(TDownloadClient& Sender)> OnPriorityChange;
    std::function<void(TDownloadClient& Sender)> OnAbort;
    std::function<void(TDownloadClient& Sender)> OnCloseConnections;

private:
    friend class TDownloader;
    int FPriority = 0;
    TLifeToken FLife;
};
