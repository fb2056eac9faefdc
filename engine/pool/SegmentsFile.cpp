// The segments file of a site: six lines per range ("segment", file number,
// start, part file number, extra, "paused" or "queued"), all paused ranges
// first. Lines end in CR LF; a reader also takes bare LF.

#include "engine/pool/DownloadClient.h"
#include "foundation/StringUtil.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"

#include <charconv>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace {

const char* const kErrorInFile = "Error in Segment file";

void AddRecord(std::string& text, const TFileSegment& segment, const char* kind) {
    text += "segment\r\n";
    text += std::to_string(segment.FileNumber) + "\r\n";
    text += std::to_string(segment.Start) + "\r\n";
    text += std::to_string(segment.SegmentNumber) + "\r\n";
    text += std::to_string(segment.Extra) + "\r\n";
    text += kind;
    text += "\r\n";
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Offsets are 64 bits wide so that ranges of files beyond 2 GiB stay whole.
std::int64_t StrToInt64(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

} // namespace

bool TDownloadClient::HasSegments() const {
    return ActiveSegments.Count() > 0 || PausedSegments.Count() > 0 || SplitSegments.Count() > 0 ||
           CompletedSegments.Count() > 0 || QueuedSegments.Count() > 0;
}

void TDownloadClient::WriteSegments(const std::string& FileName) const {
    std::string text;
    // A range on its way is written as the interrupted range it becomes if
    // the run ends now: a later run resumes it from its part file. (A pause
    // has moved these to the paused list before it writes.)
    for (const auto& segment : ActiveSegments.List()) {
        AddRecord(text, *segment, "paused");
    }
    for (const auto& segment : PausedSegments.List()) {
        AddRecord(text, *segment, "paused");
    }
    for (const TFileSegmentList* pieces : {&SplitSegments, &CompletedSegments}) {
        for (const auto& segment : pieces->List()) {
            AddRecord(text, *segment, "paused");
        }
    }
    for (const auto& segment : QueuedSegments.List()) {
        AddRecord(text, *segment, "queued");
    }
    if (!platform::ReplaceFileSafely(FileName, text)) {
        throw ESegmentFileError("Cannot write Segment file " + FileName);
    }
}

void TDownloadClient::ReadSegments(const std::string& FileName) {
    const std::optional<std::string> content = platform::ReadFileBytes(FileName);
    if (!content) {
        return;
    }
    const std::vector<std::string_view> lines = SplitLines(*content);
    auto line = [&lines](std::size_t index) {
        return index < lines.size() ? lines[index] : std::string_view();
    };
    std::set<int> invalidFiles;
    for (std::size_t at = 0; at < lines.size(); at += 6) {
        if (line(at) != "segment") {
            throw ESegmentFileError(kErrorInFile);
        }
        const int fileNumber = StrToInt(line(at + 1));
        const std::int64_t start = StrToInt64(line(at + 2));
        // An offset before the file's start is no range of it (asked for as
        // it stands, it would fetch the file's last bytes).
        if (start < 0) {
            throw ESegmentFileError(kErrorInFile);
        }
        const int segmentNumber = StrToInt(line(at + 3));
        const int extra = StrToInt(line(at + 4));
        const std::string_view kind = line(at + 5);
        // A part number that no part file of ours can have (or one no later
        // part can follow) makes the line invalid: the file's ranges are
        // dropped and fetched again.
        if (segmentNumber < 0 || segmentNumber >= MaxSegmentNumber) {
            invalidFiles.insert(fileNumber);
            continue;
        }
        if (kind == "paused") {
            PausedSegments.Add(fileNumber, start, extra, segmentNumber);
        } else if (kind == "queued") {
            QueuedSegments.Add(fileNumber, start, extra, segmentNumber);
        }
    }
    for (const int fileNumber : invalidFiles) {
        DropSegments(fileNumber);
    }
}
