#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testsupport {

// A folder of the entry point's own for the life of the process, ending in
// "/"; in memory when the system has it, since saves are synced to disk.
inline std::string FuzzFolder(const std::string& Name) {
    std::error_code Error;
    const std::filesystem::path Memory = "/dev/shm";
    const std::filesystem::path Parent = std::filesystem::is_directory(Memory, Error)
                                             ? Memory
                                             : std::filesystem::temp_directory_path();
    const std::string Made =
        (Parent / ("tarnwick-" + Name + "-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(Made);
    return Made;
}

} // namespace testsupport
