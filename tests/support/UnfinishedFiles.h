#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The files below Folder, by their paths relative to it, that a write, a
// download or a data-file save leaves only while it is under way: names
// ending in ".part", ".temp" or ".tmp".
std::vector<std::string> UnfinishedFiles(const std::string& Folder);

} // namespace testsupport
