#pragma once

#include "engine/pool/FileSegment.h"

#include <cstdint>
#include <string>
#include <vector>

// Joins the part files of a file's ranges, in order of Start, into the file
// itself: the others are appended to the part at the file's start, which then
// takes the file's name (part number 0 is that file already and may only be
// that part). Bytes a part repeats from the one before are skipped. False
// with the reason in Error, before anything is written, when the parts leave
// a gap or do not reach ExpectedSize (when that is above 0); false as well
// when the file cannot be written. On success Size is the file's length; the
// other part files are not removed here.
bool JoinParts(const std::string& FileName, std::vector<TFileSegment> Parts,
               std::int64_t ExpectedSize, std::int64_t& Size, std::string& Error);

// Deletes the part files of the given ranges, never part number 0 (the file).
void DeleteParts(const std::string& FileName, const std::vector<TFileSegment>& Parts);

// The validator of the server's version of the file that a part file's
// bytes came from, kept with the part file itself (an extended attribute), so
// that a later run resumes that version only. Empty when the part file has
// none or its file system keeps no such attributes.
std::string PartValidator(const std::string& PartFile);
void SetPartValidator(const std::string& PartFile, const std::string& Validator);
void ClearPartValidator(const std::string& PartFile);
