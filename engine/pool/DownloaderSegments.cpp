// The pool's side of segmented downloads: starting queued ranges, resuming
// interrupted ones into new part files, a server that refuses a range, and
// joining a file's parts once none of its ranges is left to fetch.

#include "engine/pool/Downloader.h"
#include "engine/pool/SegmentJoin.h"
#include "foundation/FileUtil.h"
#include "foundation/Logging.h"

#include <cstdio>
#include <vector>

namespace {

const char* const kNoUnPauseHandler = "TDownloader.FillThread: OnUnPauseFile not assigned";

std::vector<TFileSegment> SegmentsOf(const TFileSegmentList& List, int FileNumber) {
    std::vector<TFileSegment> found;
    for (const auto& segment : List.List()) {
        if (segment->FileNumber == FileNumber) {
            found.push_back(*segment);
        }
    }
    return found;
}

std::vector<TFileSegment> AllSegmentsOf(const TDownloadClient& Client, int FileNumber) {
    std::vector<TFileSegment> all;
    for (const TFileSegmentList* list :
         {&Client.ActiveSegments, &Client.QueuedSegments, &Client.PausedSegments,
          &Client.SplitSegments, &Client.CompletedSegments}) {
        const std::vector<TFileSegment> some = SegmentsOf(*list, FileNumber);
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

void RemoveSegment(TFileSegmentList& List, const TFileSegment& Segment) {
    for (int i = 0; i < List.Count(); ++i) {
        const TFileSegment& s = *List[i];
        if (s.FileNumber == Segment.FileNumber && s.Start == Segment.Start &&
            s.SegmentNumber == Segment.SegmentNumber) {
            List.Delete(i);
            return;
        }
    }
}

// What tells the version of the file a range answer came from: its entity
// tag, unless a weak one (which If-Range may not carry), else its
// Last-Modified date, both as sent.
std::string ResponseValidator(const TMyHTTP& Http) {
    const std::string tag = Http.Http.HeaderValue("etag");
    if (!tag.empty() && tag.rfind("W/", 0) != 0) {
        return tag;
    }
    return Http.LastModifiedText();
}

// A status line of 200: the whole file was coming, from its first byte.
bool IsWholeAnswer(const std::string& StatusLine) {
    const auto space = StatusLine.find(' ');
    return space != std::string::npos && StatusLine.compare(space + 1, 3, "200") == 0;
}

void LogStart(const char* What, const TURLData& Request) {
    GetLog().Add(std::string(What) + Request.FileName + " at " + Request.RangeBegin + " to " +
                 Request.RangeEnd);
}

// The result of a file whose ranges were all complete before this run asked
// for them: nothing was transferred now.
TDownloadResult StoredResult(const TURLData& Request) {
    TDownloadResult result;
    result.StatusCode = 200;
    result.ReasonPhrase = "OK";
    result.State = TDownloadState::Success;
    result.FileIndex = Request.FileIndex;
    return result;
}

} // namespace

bool TDownloader::StartQueuedSegment(TDownloadClient& Client, TURLData& Request,
                                     SegmentTarget& Target) {
    if (!Client.OnUnPauseFile) {
        throw Exception(kNoUnPauseHandler);
    }
    const TFileSegment segment = *Client.QueuedSegments[0];
    std::int64_t fileSize = 0;
    const TLifeToken::TWatch pool = FLife.Watch();
    const TLifeToken::TWatch client = Client.FLife.Watch();
    Client.OnUnPauseFile(*this, segment.FileNumber, fileSize, Request);
    if (!pool.Alive() || !client.Alive() || Request.URL.empty()) {
        return false;
    }
    const std::string baseName = Request.FileName;
    Target = {baseName, segment.FileNumber};
    Request.RangeBegin = std::to_string(segment.Start);
    Request.FileName = PartFileName(baseName, segment.SegmentNumber);
    Request.Segment = segment.SegmentNumber;
    if (const TFileSegment* next = Client.NextSegment(segment)) {
        Request.RangeEnd = std::to_string(next->Start - 1);
    }
    RemoveSegment(Client.QueuedSegments, segment);
    if (fileSize != 0 && segment.Start < fileSize) {
        Request.IfRange = RangeValidator(Client, segment.FileNumber, baseName);
        ClearPartValidator(Request.FileName);
        Client.ActiveSegments.Add(segment.FileNumber, segment.Start, segment.Extra,
                                  segment.SegmentNumber);
        LogStart("Start (queued) segment: ", Request);
        return true;
    }
    if (fileSize != 0) {
        // A range beyond the file's end: the file may be whole without it.
        CheckFileComplete(Client, segment.FileNumber, baseName, fileSize, StoredResult(Request));
    }
    return false;
}

TDownloader::SegmentStart TDownloader::ResumePausedSegment(TDownloadClient& Client,
                                                           TURLData& Request,
                                                           SegmentTarget& Target) {
    // Ranges of a file whose transfer failed in this run wait for a later
    // run; trying them again at once would only fail again.
    const TFileSegment* first = nullptr;
    for (const auto& paused : Client.PausedSegments.List()) {
        if (!Client.HeldFiles.contains(paused->FileNumber)) {
            first = paused.get();
            break;
        }
    }
    if (first == nullptr) {
        return SegmentStart::Nothing;
    }
    if (!Client.OnUnPauseFile) {
        throw Exception(kNoUnPauseHandler);
    }
    const TFileSegment segment = *Client.PausedSegments.FirstOfFile(first->FileNumber);
    std::int64_t fileSize = 0;
    const TLifeToken::TWatch pool = FLife.Watch();
    const TLifeToken::TWatch client = Client.FLife.Watch();
    Client.OnUnPauseFile(*this, segment.FileNumber, fileSize, Request);
    if (!pool.Alive() || !client.Alive() || Request.URL.empty()) {
        return SegmentStart::Nothing;
    }
    // The old part file keeps what it holds; the range goes on in a new one.
    Client.SplitSegments.Add(segment.FileNumber, segment.Start, 0, segment.SegmentNumber);
    const std::string baseName = Request.FileName;
    Target = {baseName, segment.FileNumber};
    const std::int64_t have =
        std::max<std::int64_t>(0, FileSizeByName(PartFileName(baseName, segment.SegmentNumber)));
    const std::int64_t newStart = segment.Start + have;
    Request.RangeBegin = std::to_string(newStart);
    const int number = Client.NextSegmentNumber(segment.FileNumber);
    Request.FileName = PartFileName(baseName, number);
    Request.Segment = number;
    const TFileSegment* next = Client.NextSegment(segment);
    if (next != nullptr) {
        Request.RangeEnd = std::to_string(next->Start - 1);
    }
    // The old part file may already hold the whole range; asking for an
    // empty range would make the server send the whole file.
    const bool complete =
        (fileSize != 0 && newStart >= fileSize) || (next != nullptr && newStart >= next->Start);
    RemoveSegment(Client.PausedSegments, segment);
    if (fileSize != 0 && !complete) {
        // The range continues the version its earlier bytes came from.
        Request.IfRange = RangeValidator(Client, segment.FileNumber, baseName);
        ClearPartValidator(Request.FileName);
        Client.ActiveSegments.Add(segment.FileNumber, newStart, 0, number);
        LogStart("Start segment: ", Request);
        return SegmentStart::Started;
    }
    if (complete) {
        CheckFileComplete(Client, segment.FileNumber, baseName, fileSize, StoredResult(Request));
    }
    return SegmentStart::Dropped;
}

void TDownloader::SegmentRefused(TThread& Slot) {
    TDownloadClient* client = Slot.Client;
    if (client == nullptr) {
        return;
    }
    Slot.SegmentRefused = true;
    bool wholeRunning = false;
    for (const auto& other : FThreads.List()) {
        if (other.get() != &Slot && other->Client == client && other->IsBusy() &&
            !other->IsSegment && other->FileIndex == Slot.SegmentFile) {
            wholeRunning = true;
        }
    }
    // Whatever else was fetched of this file in ranges is given up: the
    // whole body is on its way, here or in the other slot's transfer.
    DropFileRanges(Slot, !wholeRunning);
}

void TDownloader::SegmentAccepted(TThread& Slot) {
    TDownloadClient* client = Slot.Client;
    if (client == nullptr) {
        return;
    }
    const std::string validator = ResponseValidator(Slot.HTTP);
    if (validator.empty()) {
        return;
    }
    const int file = Slot.SegmentFile;
    const std::string known = RangeValidator(*client, file, Slot.BaseFileName);
    if (!known.empty() && known != validator) {
        // The file changed on the server since its first range came, and a
        // range of the new version arrived anyway (a range asked for before
        // the first answer, or a server that ignores If-Range): the parts
        // would not fit together, so the file starts again.
        GetLog().Add("Changed on the server, fetched again: " + Slot.BaseFileName);
        const TLifeToken::TWatch alive = client->FLife.Watch();
        if (DropFileRanges(Slot, false) && alive.Alive()) {
            client->QueuedSegments.Add(file, 0, 0, 0);
        }
        return;
    }
    client->RangeValidators[file] = validator;
    SetPartValidator(PartFileName(Slot.BaseFileName, Slot.Segment), validator);
}

std::string TDownloader::RangeValidator(TDownloadClient& Client, int FileNumber,
                                        const std::string& BaseName) {
    const auto known = Client.RangeValidators.find(FileNumber);
    if (known != Client.RangeValidators.end()) {
        return known->second;
    }
    for (const TFileSegment& part : AllSegmentsOf(Client, FileNumber)) {
        std::string validator = PartValidator(PartFileName(BaseName, part.SegmentNumber));
        if (!validator.empty()) {
            Client.RangeValidators[FileNumber] = validator;
            return validator;
        }
    }
    return {};
}

bool TDownloader::DropFileRanges(TThread& Slot, bool KeepSlot) {
    TDownloadClient& client = *Slot.Client;
    const int file = Slot.SegmentFile;
    const std::string baseName = Slot.BaseFileName;
    std::vector<RunningTransfer> ranges;
    for (const auto& other : FThreads.List()) {
        if (other.get() != &Slot && other->Client == &client && other->IsBusy() &&
            other->IsSegment && other->SegmentFile == file) {
            ranges.push_back({other.get(), other->Transfer});
        }
    }
    std::vector<TFileSegment> dropped = AllSegmentsOf(client, file);
    client.DropSegments(file);
    client.HeldFiles.erase(file);
    if (KeepSlot) {
        std::erase_if(dropped,
                      [&Slot](const TFileSegment& s) { return s.SegmentNumber == Slot.Segment; });
    }
    DeleteParts(baseName, dropped);
    for (const RunningTransfer& range : ranges) {
        range.Slot->SegmentDropped = true;
    }
    const TLifeToken::TWatch pool = FLife.Watch();
    if (!StopEach(ranges, &TThread::Abort)) {
        return false;
    }
    if (!KeepSlot) {
        Slot.SegmentDropped = true;
        Slot.Abort();
    }
    return pool.Alive();
}

void TDownloader::SegmentDone(TDownloadClient& Client, TThread& Slot,
                              const TDownloadResult& Result) {
    if (Slot.SegmentDropped) {
        return;
    }
    const int file = Slot.SegmentFile;
    if (Slot.SegmentRefused) {
        // The whole file arrived in this part file: it becomes the file.
        TDownloadResult result = Result;
        const std::string part = PartFileName(Slot.BaseFileName, Slot.Segment);
        if (Slot.Segment != 0) {
            if (result.State == TDownloadState::Success) {
                if (std::rename(part.c_str(), Slot.BaseFileName.c_str()) != 0) {
                    result.State = TDownloadState::StreamError;
                    result.StatusCode = StatusStreamError;
                    result.ReasonPhrase = "Cannot rename " + part + " to " + Slot.BaseFileName;
                }
            } else {
                std::remove(part.c_str());
            }
        }
        ReportFile(Client, result);
        return;
    }
    const TFileSegment* active = Client.ActiveSegments.Find(file, Slot.RangeBegin);
    if (active == nullptr) {
        return;
    }
    const TFileSegment segment = *active;
    RemoveSegment(Client.ActiveSegments, segment);
    if (Result.State == TDownloadState::Success) {
        Client.CompletedSegments.Add(segment.FileNumber, segment.Start, segment.Extra,
                                     segment.SegmentNumber);
        CheckFileComplete(Client, file, Slot.BaseFileName, Slot.HTTP.ContentRangeTotal(), Result);
        return;
    }
    // Interrupted or failed: the range waits to be resumed where it stopped.
    Client.PausedSegments.Add(segment.FileNumber, segment.Start, segment.Extra,
                              segment.SegmentNumber);
    if (!Slot.AbortRequested && Client.HeldFiles.insert(file).second) {
        ReportFile(Client, Result);
    }
}

void TDownloader::CheckFileComplete(TDownloadClient& Client, int FileNumber,
                                    const std::string& BaseName, std::int64_t ExpectedSize,
                                    TDownloadResult Result) {
    if (Client.HasOpenSegments(FileNumber)) {
        return;
    }
    std::vector<TFileSegment> parts = SegmentsOf(Client.SplitSegments, FileNumber);
    const std::vector<TFileSegment> completed = SegmentsOf(Client.CompletedSegments, FileNumber);
    parts.insert(parts.end(), completed.begin(), completed.end());
    if (parts.empty()) {
        return;
    }
    std::int64_t size = 0;
    std::string error;
    if (JoinParts(BaseName, parts, ExpectedSize, size, error)) {
        DeleteParts(BaseName, parts);
        Client.SplitSegments.DeleteFile(FileNumber);
        Client.CompletedSegments.DeleteFile(FileNumber);
        Result.State = TDownloadState::Success;
        Result.ContentLength = size;
    } else {
        GetLog().Add(error);
        Client.HeldFiles.insert(FileNumber);
        Result.State = TDownloadState::StreamError;
        Result.StatusCode = StatusStreamError;
        Result.ReasonPhrase = error;
    }
    ReportFile(Client, Result);
}

void TDownloader::ReportFile(TDownloadClient& Client, const TDownloadResult& Result) {
    if (Client.OnFileDone) {
        Client.OnFileDone(Client, Result);
    }
}

void TDownloader::KeepStoppedFile(TDownloadClient& Client, TThread& Slot,
                                  const TDownloadResult& Result) {
    const std::string part = Slot.HTTP.KeepOnDiskLow;
    if (part.empty() || FileSizeByName(part) <= 0) {
        return;
    }
    // Without a length the range would not know where the file ends (an
    // endless body most of all): the file starts again instead.
    if (Result.ContentLength <= 0 || !IsWholeAnswer(Result.LastResponse)) {
        std::remove(part.c_str());
        return;
    }
    if (const std::string validator = ResponseValidator(Slot.HTTP); !validator.empty()) {
        SetPartValidator(part, validator);
    }
    Client.PausedSegments.Add(Result.FileIndex, 0, 0, 1);
    // Not tried again in this run: the disk has no room until a later one.
    Client.HeldFiles.insert(Result.FileIndex);
    GetLog().Add("Kept for a later run: " + part);
}
