#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A file without a name in the temporary folder, gone with its descriptor:
// holds bytes a process keeps for later out of its heap, where the system
// can drop them to disk under pressure. Append is for one thread at a time;
// Read may run on any thread, beside an Append.
class TScratchFile {
public:
    // A scratch file that fails to open takes nothing (Append gives none).
    TScratchFile();
    ~TScratchFile();
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;

    // Writes Bytes at the end; gives where they start, or nothing when they
    // could not all be written.
    std::optional<std::uint64_t> Append(std::string_view Bytes);
    // The Size bytes at At, or nothing when they are not all there.
    std::optional<std::string> Read(std::uint64_t At, std::size_t Size) const;

private:
    int FHandle = -1;
    std::uint64_t FEnd = 0;
};

} // namespace platform
