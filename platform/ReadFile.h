#pragma once

#include <optional>
#include <string>

namespace platform {

// The whole content of a file, or nothing when it does not exist. Any other
// failure throws std::system_error.
std::optional<std::string> ReadFileBytes(const std::string& fileName);

} // namespace platform
