#include "engine/pool/SegmentJoin.h"

#include "foundation/FileUtil.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sys/xattr.h>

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
        const std::streamsize got = in.gcount();
        if (got > 0) {
            Out.write(buffer, got);
        }
    }
    return in.eof() && static_cast<bool>(Out);
}

const char* const kValidatorAttribute = "user.tarnwick.validator";
// Entity tags and HTTP dates are short; anything longer is not ours.
constexpr std::size_t kMaxValidator = 1024;

std::int64_t PartSize(const std::string& FileName, const TFileSegment& Part) {
    return std::max<std::int64_t>(0, FileSizeByName(PartFileName(FileName, Part.SegmentNumber)));
}

} // namespace

bool JoinParts(const std::string& FileName, std::vector<TFileSegment> Parts,
               std::int64_t ExpectedSize, std::int64_t& Size, std::string& Error) {
    std::stable_sort(Parts.begin(), Parts.end(), [](const TFileSegment& a, const TFileSegment& b) {
        return a.Start < b.Start;
    });
    // Part number 0 is the file itself, which the joined file replaces: it
    // can only be the part the others are appended to.
    for (std::size_t i = 1; i < Parts.size(); ++i) {
        if (Parts[i].SegmentNumber == 0) {
            Error = "The first part of " + FileName + " is not at its start";
            return false;
        }
    }
    // Check that the parts meet before anything is written.
    std::int64_t position = 0;
    for (const TFileSegment& part : Parts) {
        if (part.Start > position) {
            Error = "Bytes " + std::to_string(position) + " to " + std::to_string(part.Start - 1) +
                    " of " + FileName + " are missing";
            return false;
        }
        position = std::max(position, part.Start + PartSize(FileName, part));
    }
    if (ExpectedSize > 0 && position != ExpectedSize) {
        Error = "The parts of " + FileName + " hold " + std::to_string(position) + " of " +
                std::to_string(ExpectedSize) + " bytes";
        return false;
    }
    // The others are appended to the first part, which then becomes the
    // file; its bytes are not copied.
    const std::string first = PartFileName(FileName, Parts.front().SegmentNumber);
    position = PartSize(FileName, Parts.front());
    std::ofstream out(first, std::ios::binary | std::ios::app);
    if (!out) {
        Error = "Cannot write " + first;
        return false;
    }
    for (std::size_t i = 1; i < Parts.size(); ++i) {
        const TFileSegment& part = Parts[i];
        const std::int64_t length = PartSize(FileName, part);
        const std::int64_t skip = position - part.Start;
        if (length > skip) {
            const std::string name = PartFileName(FileName, part.SegmentNumber);
            if (!AppendFrom(out, name, skip)) {
                Error = "Cannot join " + name + " into " + first;
                return false;
            }
            position = part.Start + length;
        }
    }
    out.close();
    if (!out) {
        Error = "Cannot write " + first;
        return false;
    }
    if (first != FileName && std::rename(first.c_str(), FileName.c_str()) != 0) {
        Error = "Cannot rename " + first + " to " + FileName;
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

std::string PartValidator(const std::string& PartFile) {
    char value[kMaxValidator];
    const ssize_t size = getxattr(PartFile.c_str(), kValidatorAttribute, value, sizeof value);
    return size > 0 ? std::string(value, static_cast<std::size_t>(size)) : std::string();
}

void SetPartValidator(const std::string& PartFile, const std::string& Validator) {
    if (Validator.size() <= kMaxValidator) {
        // Without such attributes (some file systems), later runs resume
        // without the check, as they would without a validator from the
        // server.
        setxattr(PartFile.c_str(), kValidatorAttribute, Validator.data(), Validator.size(), 0);
    }
}

void ClearPartValidator(const std::string& PartFile) {
    removexattr(PartFile.c_str(), kValidatorAttribute);
}
