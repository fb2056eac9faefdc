#pragma once

#include <string>

namespace testsupport {

// The bytes of a file; empty when it cannot be read.
std::string ReadFileText(const std::string& Path);

// Creates or truncates the file and writes Text as it is.
void WriteFileText(const std::string& Path, const std::string& Text);

} // namespace testsupport
