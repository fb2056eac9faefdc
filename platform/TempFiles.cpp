/*
 * Finds the temporary folder and creates uniquely named empty files in it, passing a failed folder
 * lookup on to the caller. The file made stays on disk, so whoever asked for it must remove it.
 */
#include "platform/TempFiles.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace platform {

std::string TempFolder(std::error_code& error) {
    error.clear();
    const char* variable = std::getenv("TMPDIR");
    std::string folder = (variable != nullptr && *variable != '\0') ? variable : "/tmp";
    if (folder.back() != '/') {
        folder += '/';
    }
    if (!std::filesystem::is_directory(folder, error)) {
        // A path that exists but is no folder can leave error clear, and callers test only error.
        if (!error) {
            error = std::make_error_code(std::errc::no_such_file_or_directory);
        }
        return {};
    }
    return folder;
}

std::string CreateTempFile(const std::string& prefix, std::error_code& error) {
    const std::string folder = TempFolder(error);
    if (error) {
        return {};
    }
    std::string pattern = folder + prefix + "XXXXXX";
    // mkstemp overwrites the X's in place, so it needs a writable, terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = std::error_code(errno, std::generic_category());
        return {};
    }
    close(fd);
    return std::string(name.data());
}

} // namespace platform
