#pragma once

#include <string>

namespace platform {

// Folder of the running executable, ending in "/". It holds the read-only
// resources shipped with the program. Empty when it cannot be determined.
std::string ProgramFolder();

// Full path of the running executable.
std::string ProgramPath();

} // namespace platform
