#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A file without a name in the temporary folder, gone with its descriptor:
// holds bytes a process keeps for later out of its heap, where the system
// can drop them to disk under pressure. Small appends are gathered and
// written together, and read back a window at a time. One thread at a time
// appends or reads.
class TScratchFile {
public:
    // A scratch file that fails to open takes nothing (Append gives none).
    TScratchFile();
    ~TScratchFile();
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;

    // Writes Bytes at the end; gives where they start, or nothing when they
    // could not all be written (or the file failed before: a piece gathered
    // but not written then reads as nothing).
    std::optional<std::uint64_t> Append(std::string_view Bytes);
    // The Size bytes at At, or nothing when they are not all there.
    std::optional<std::string> Read(std::uint64_t At, std::size_t Size) const;

private:
    bool Flush();
    bool WriteAt(std::uint64_t At, std::string_view Bytes);
    bool ReadAt(std::uint64_t At, char* Into, std::size_t Size) const;

    int FHandle = -1;
    // Where the bytes written end; the gathered ones follow.
    std::uint64_t FEnd = 0;
    std::string FGathered;
    // The last window read, from FWindowAt.
    mutable std::string FWindow;
    mutable std::uint64_t FWindowAt = 0;
};

} // namespace platform
