/*
 * Keeps byte ranges unsorted and answers each lookup with a linear scan, so the order of the list
 * matters only for ties. A range stores no end, so its limit has to come from the Start of the
 * range after it. The returned pointers refer to segments the list owns, so copy a segment before
 * deleting it.
 */
#include "engine/pool/FileSegment.h"

#include <memory>

TFileSegment* TFileSegmentList::Add(int FileNumber, std::int64_t Start, int Extra,
                                    int SegmentNumber) {
    auto segment = std::make_unique<TFileSegment>();
    segment->FileNumber = FileNumber;
    segment->Start = Start;
    segment->Extra = Extra;
    segment->SegmentNumber = SegmentNumber;
    // Taken before the move, which leaves the unique_ptr null.
    TFileSegment* added = segment.get();
    TObjectList::Add(std::move(segment));
    return added;
}

TFileSegment* TFileSegmentList::FirstOfFile(int FileNumber) const {
    TFileSegment* first = nullptr;
    for (const auto& segment : List()) {
        if (segment->FileNumber == FileNumber &&
            (first == nullptr || segment->Start < first->Start)) {
            first = segment.get();
        }
    }
    return first;
}

TFileSegment* TFileSegmentList::NextAfter(const TFileSegment& Segment) const {
    TFileSegment* next = nullptr;
    for (const auto& segment : List()) {
        // The strict comparison skips the segment itself and any duplicate Start: with starts 0,
        // 500 and 900, 500 yields 900.
        if (segment->FileNumber == Segment.FileNumber && segment->Start > Segment.Start &&
            (next == nullptr || segment->Start < next->Start)) {
            next = segment.get();
        }
    }
    return next;
}

int TFileSegmentList::HighestSegmentNumber(int FileNumber) const {
    // Starts below 0 because 0 is a valid part number.
    int highest = -1;
    for (const auto& segment : List()) {
        if (segment->FileNumber == FileNumber && segment->SegmentNumber > highest) {
            highest = segment->SegmentNumber;
        }
    }
    return highest;
}

TFileSegment* TFileSegmentList::Find(int FileNumber, std::int64_t Start) const {
    for (const auto& segment : List()) {
        if (segment->FileNumber == FileNumber && segment->Start == Start) {
            return segment.get();
        }
    }
    return nullptr;
}

bool TFileSegmentList::HasFile(int FileNumber) const {
    return FirstOfFile(FileNumber) != nullptr;
}

void TFileSegmentList::DeleteFile(int FileNumber) {
    // Runs backwards because a deletion shifts the later items down, and a forward loop would skip
    // one.
    for (int i = Count() - 1; i >= 0; --i) {
        if (Items(i)->FileNumber == FileNumber) {
            Delete(i);
        }
    }
}

std::string PartFileName(const std::string& FileName, int SegmentNumber) {
    return SegmentNumber == 0 ? FileName : FileName + "." + std::to_string(SegmentNumber);
}
