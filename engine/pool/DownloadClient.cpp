/*
 * Answers questions about the byte ranges of a client's files by looking across its segment lists,
 * and passes priority changes and stop requests on to the pool. The stop requests go only through
 * the events the pool sets in NewClient, so without a handler they do nothing.
 */
#include "engine/pool/DownloadClient.h"

#include <algorithm>
#include <array>

namespace {

// Every list a range of a file can be in, for the queries over all of them.
std::array<const TFileSegmentList*, 5> AllLists(const TDownloadClient& client) {
    return {&client.ActiveSegments, &client.QueuedSegments, &client.PausedSegments,
            &client.SplitSegments, &client.CompletedSegments};
}

} // namespace

void TDownloadClient::SetPriority(int N) {
    FPriority = N;
    if (OnPriorityChange) {
        OnPriorityChange(*this);
    }
}

void TDownloadClient::Abort() {
    if (OnAbort) {
        OnAbort(*this);
    }
}

void TDownloadClient::CloseConnections() {
    if (OnCloseConnections) {
        OnCloseConnections(*this);
    }
}

// Takes the nearest follower from each list and keeps the one with the lowest Start, or null if
// there is none. Followers at 250 and 100 give the one at 100.
const TFileSegment* TDownloadClient::NextSegment(const TFileSegment& Segment) const {
    const TFileSegment* next = nullptr;
    for (const TFileSegmentList* list : AllLists(*this)) {
        const TFileSegment* candidate = list->NextAfter(Segment);
        if (candidate != nullptr && (next == nullptr || candidate->Start < next->Start)) {
            next = candidate;
        }
    }
    return next;
}

int TDownloadClient::NextSegmentNumber(int FileNumber) const {
    // With -1 as the floor, numbering starts at 0; highest numbers 2 and 5 in two lists give 6.
    int highest = -1;
    for (const TFileSegmentList* list : AllLists(*this)) {
        highest = std::max(highest, list->HighestSegmentNumber(FileNumber));
    }
    return highest + 1;
}

bool TDownloadClient::HasOpenSegments(int FileNumber) const {
    return ActiveSegments.HasFile(FileNumber) || QueuedSegments.HasFile(FileNumber) ||
           PausedSegments.HasFile(FileNumber);
}

void TDownloadClient::DropSegments(int FileNumber) {
    ActiveSegments.DeleteFile(FileNumber);
    QueuedSegments.DeleteFile(FileNumber);
    PausedSegments.DeleteFile(FileNumber);
    SplitSegments.DeleteFile(FileNumber);
    CompletedSegments.DeleteFile(FileNumber);
    RangeValidators.erase(FileNumber);
}
