#pragma once

#include <optional>
#include <string>

namespace platform {

// The whole content of a file, or nothing when it does not exist. Any other
// failure throws std::system_error.
std::optional<std::string> ReadFileBytes(const std::string& fileName);

// Reads what is left of the open file fd into out, in place of what out held
// (its capacity is reused): a regular file straight into the string, without
// a copy through a buffer. Returns 0, or the errno of a failed read, after
// which out holds what was read before it.
int ReadAllInto(int fd, std::string& out);

} // namespace platform
