#pragma once

#include <string>
#include <string_view>

namespace platform {

// A file that is only ever appended to, held open between writes: a log.
// Each Write is one system call whatever its size, so a caller that gathers
// lines pays one call per batch. Nothing throws; a failed open or write
// reports false and leaves the file closed, so that the next write opens it
// again.
class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    AppendFile(AppendFile&& Other) noexcept;
    AppendFile& operator=(AppendFile&& Other) noexcept;

    // Opens FileName for appending, creating it (and none of its folders);
    // a symbolic link at FileName is not followed (the open fails).
    bool Open(const std::string& FileName);
    bool IsOpen() const { return FHandle >= 0; }
    bool Write(std::string_view Data);
    // Waits until what was written is on the disk.
    void Sync();
    void Close();

private:
    int FHandle = -1;
};

} // namespace platform
