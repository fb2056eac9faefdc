#pragma once

#include "foundation/Classes2.h"

#include <cstdint>
#include <string>

// One byte range of one file, fetched into a part file of its own.
struct TFileSegment {
    int FileNumber = 0;     // the file's index in the run's file list
    std::int64_t Start = 0; // offset of the range's first byte
    int SegmentNumber = 0;  // number of the part file that holds the range
    int Extra = 0;          // carried and stored with the segment

    bool operator==(const TFileSegment&) const = default;
};

class TFileSegmentList : public TObjectList<TFileSegment> {
public:
    TFileSegment* Add(int FileNumber, std::int64_t Start, int Extra, int SegmentNumber);
    // The segment of the file with the lowest Start (the first one wins a
    // tie); null when the file has none.
    TFileSegment* FirstOfFile(int FileNumber) const;
    // Among the segments of Segment's file, the one with the smallest Start
    // greater than Segment's; null when there is none.
    TFileSegment* NextAfter(const TFileSegment& Segment) const;
    // The highest part file number of the file; -1 when it has no segment.
    int HighestSegmentNumber(int FileNumber) const;
    // The segment of the file that starts at Start; null when there is none.
    TFileSegment* Find(int FileNumber, std::int64_t Start) const;
    bool HasFile(int FileNumber) const;
    // Removes every segment of the file.
    void DeleteFile(int FileNumber);
};

// The part file for a segment number: the file name itself for 0, else the
// file name, "." and the number.
std::string PartFileName(const std::string& FileName, int SegmentNumber);
