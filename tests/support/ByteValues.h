#pragma once

#include <string>

namespace testsupport {

// Every byte value from 0 to 255 once, in order: a text that no encoding
// step may lose a byte of.
inline std::string AllByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    return bytes;
}

} // namespace testsupport
