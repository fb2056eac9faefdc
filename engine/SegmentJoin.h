#pragma once

#include "engine/FileSegment.h"

#include <cstdint>
#include <string>
#include <vector>

// Joins the part files of a file's ranges, in order of Start, into the file
// itself (FileName; part number 0 is that file and must then start at 0).
// Bytes a part repeats from the one before are skipped. False with the reason
// in Error when the parts leave a gap, do not reach ExpectedSize (when that is
// above 0), or the file cannot be written; the part files are left as they
// are. On success Size is the file's length; the part files are not removed
// here.
bool JoinParts(const std::string& FileName, std::vector<TFileSegment> Parts,
               std::int64_t ExpectedSize, std::int64_t& Size, std::string& Error);

// Deletes the part files of the given ranges, never part number 0 (the file).
void DeleteParts(const std::string& FileName, const std::vector<TFileSegment>& Parts);
