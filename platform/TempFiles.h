#pragma once

#include <string>
#include <system_error>

namespace platform {

// The temporary folder: $TMPDIR when it names a folder, else /tmp; ends in
// "/". Empty, with error set, when that folder does not exist.
std::string TempFolder(std::error_code& error);

// Creates a new empty file with a unique name that starts with prefix in the
// temporary folder (private to the user, as mkstemp makes it) and returns its
// full name. Empty, with error set, when that fails.
std::string CreateTempFile(const std::string& prefix, std::error_code& error);

} // namespace platform
