/*
 * Joins the separately stored parts of a file into the file itself. JoinParts sorts the parts by
 * start and appends to the file what each adds beyond the bytes already there. It leaves the part
 * files alone, so DeleteParts belongs after a successful join.
 */
#include "engine/SegmentJoin.h"

#include "foundation/FileUtil.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

// Appends the bytes of Source from offset Skip to Out.
bool AppendFrom(std::ofstream& Out, const std::string& Source, std::int64_t Skip) {
    std::ifstream in(Source, std::ios::binary);
    if (!in) {
        return false;
    }
    in.seekg(Skip);
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last read is usually short and sets the fail state, yet its bytes count: 100000
        // bytes arrive as 65536 and then 34464.
        const std::streamsize got = in.gcount();
        if (got > 0) {
            Out.write(buffer, got);
        }
    }
    // Only a loop that ended at the end of the file read everything; a read error ends it too, but
    // without eof.
    return in.eof() && static_cast<bool>(Out);
}

} // namespace

bool JoinParts(const std::string& FileName, std::vector<TFileSegment> Parts,
               std::int64_t ExpectedSize, std::int64_t& Size, std::string& Error) {
    std::stable_sort(Parts.begin(), Parts.end(), [](const TFileSegment& a, const TFileSegment& b) {
        return a.Start < b.Start;
    });
    const auto self = std::find_if(Parts.begin(), Parts.end(),
                                   [](const TFileSegment& p) { return p.SegmentNumber == 0; });
    const bool keepsFile = self != Parts.end();
    // Segment 0 is FileName itself and is only appended to, so it must sort first and start at
    // byte 0.
    if (keepsFile && (self != Parts.begin() || self->Start != 0)) {
        Error = "The first part of " + FileName + " is not at its start";
        return false;
    }
    std::int64_t position = 0;
    std::ofstream out;
    if (keepsFile) {
        position = std::max<std::int64_t>(0, FileSizeByName(FileName));
        out.open(FileName, std::ios::binary | std::ios::app);
    } else {
        out.open(FileName, std::ios::binary | std::ios::trunc);
    }
    if (!out) {
        Error = "Cannot write " + FileName;
        return false;
    }
    for (const TFileSegment& part : Parts) {
        if (part.SegmentNumber == 0) {
            continue;
        }
        const std::string name = PartFileName(FileName, part.SegmentNumber);
        const std::int64_t length = std::max<std::int64_t>(0, FileSizeByName(name));
        if (part.Start > position) {
            Error = "Bytes " + std::to_string(position) + " to " + std::to_string(part.Start - 1) +
                    " of " + FileName + " are missing";
            return false;
        }
        // Overlapping bytes are skipped. With 100 bytes joined, a part that starts at 80 and holds
        // 50 skips 20, adds 30 and moves position to 130. A part starting at 120 would have failed
        // above, with bytes 100 to 119 missing.
        const std::int64_t skip = position - part.Start;
        if (length > skip) {
            if (!AppendFrom(out, name, skip)) {
                Error = "Cannot join " + name + " into " + FileName;
                return false;
            }
            position = part.Start + length;
        }
    }
    out.close();
    // Buffered bytes may reach the disk only at close, so a full disk can show up as late as here.
    if (!out) {
        Error = "Cannot write " + FileName;
        return false;
    }
    // An ExpectedSize of 0 or less turns the check off. It is what notices a last part that is
    // short or absent, as no later part reveals that gap.
    if (ExpectedSize > 0 && position != ExpectedSize) {
        Error = "The parts of " + FileName + " hold " + std::to_string(position) + " of " +
                std::to_string(ExpectedSize) + " bytes";
        return false;
    }
    Size = position;
    return true;
}

void DeleteParts(const std::string& FileName, const std::vector<TFileSegment>& Parts) {
    for (const TFileSegment& part : Parts) {
        if (part.SegmentNumber != 0) {
            std::remove(PartFileName(FileName, part.SegmentNumber).c_str());
        }
    }
}
