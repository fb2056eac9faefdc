/*
 * Keeps appended bytes in an unnamed temporary file, with a gather buffer in front of writes and a
 * window in front of reads. Offsets run through the written bytes up to FEnd and on into
 * FGathered, so a piece keeps its offset when Flush moves it to disk.
 */
#include "platform/ScratchFile.h"

#include "platform/TempFiles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace platform {

TScratchFile::TScratchFile() {
    std::error_code Error;
    const std::string Folder = TempFolder(Error);
    if (Error)
        return;
    FHandle = ::open(Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

TScratchFile::~TScratchFile() {
    if (FHandle >= 0)
        ::close(FHandle);
}

namespace {

// Appends gathered before they are written in one call.
constexpr std::size_t Gather = 64 * 1024;

} // namespace

std::optional<std::uint64_t> TScratchFile::Append(std::string_view Bytes) {
    if (FHandle < 0)
        return std::nullopt;
    // Taken before any flush and still right after it: with FEnd 100000 and 60000 bytes gathered,
    // a piece of 10000 starts at 160000, which is FEnd once the flush is done.
    const std::uint64_t At = FEnd + FGathered.size();
    if (FGathered.size() + Bytes.size() <= Gather) {
        FGathered += Bytes;
        return At;
    }
    if (!Flush())
        return std::nullopt;
    if (Bytes.size() <= Gather) {
        FGathered += Bytes;
        return At;
    }
    if (!WriteAt(At, Bytes))
        return std::nullopt;
    // Advanced only after a full write, so the next append overwrites whatever a failed one left
    // behind.
    FEnd += Bytes.size();
    return At;
}

bool TScratchFile::Flush() {
    if (FGathered.empty())
        return true;
    if (!WriteAt(FEnd, FGathered)) {
        // What was gathered is lost: the file takes nothing more.
        ::close(FHandle);
        FHandle = -1;
        return false;
    }
    FEnd += FGathered.size();
    FGathered.clear();
    return true;
}

bool TScratchFile::WriteAt(std::uint64_t At, std::string_view Bytes) {
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        // pwrite may take fewer bytes than asked, so the loop continues from what is done.
        const ssize_t Wrote = ::pwrite(FHandle, Bytes.data() + Done, Bytes.size() - Done,
                                       static_cast<off_t>(At + Done));
        if (Wrote < 0 && errno == EINTR)
            continue;
        if (Wrote <= 0)
            return false;
        Done += static_cast<std::size_t>(Wrote);
    }
    return true;
}

std::optional<std::string> TScratchFile::Read(std::uint64_t At, std::size_t Size) const {
    if (FHandle < 0 || At + Size > FEnd + FGathered.size())
        return std::nullopt;
    std::string Bytes(Size, '\0');
    // The part still gathered comes from there.
    if (At + Size > FEnd) {
        // With FEnd 100, a read of 30 bytes at 90 copies 20 from the gathered bytes to offset 10
        // and leaves Size at 10 for the file.
        const std::uint64_t From = std::max(At, FEnd);
        const std::size_t Part = static_cast<std::size_t>(At + Size - From);
        FGathered.copy(Bytes.data() + (From - At), Part, From - FEnd);
        Size -= Part;
    }
    if (Size == 0)
        return Bytes;
    // Pieces are mostly read back in the order they were appended: one read
    // of the file serves those that follow.
    if (At < FWindowAt || At + Size > FWindowAt + FWindow.size()) {
        if (Size > Gather) {
            if (!ReadAt(At, Bytes.data(), Size))
                return std::nullopt;
            return Bytes;
        }
        // Capped at FEnd because ReadAt fails on a short file; it still covers Size, as At + Size
        // is at most FEnd here.
        FWindow.resize(static_cast<std::size_t>(std::min<std::uint64_t>(Gather, FEnd - At)));
        FWindowAt = At;
        if (!ReadAt(At, FWindow.data(), FWindow.size())) {
            // An empty window matches no request, so half-read bytes are never served.
            FWindow.clear();
            return std::nullopt;
        }
    }
    FWindow.copy(Bytes.data(), Size, At - FWindowAt);
    return Bytes;
}

bool TScratchFile::ReadAt(std::uint64_t At, char* Into, std::size_t Size) const {
    std::size_t Done = 0;
    while (Done < Size) {
        const ssize_t Got =
            ::pread(FHandle, Into + Done, Size - Done, static_cast<off_t>(At + Done));
        if (Got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before Size bytes were read.
        if (Got <= 0)
            return false;
        Done += static_cast<std::size_t>(Got);
    }
    return true;
}

} // namespace platform
