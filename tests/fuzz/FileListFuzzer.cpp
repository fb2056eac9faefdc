// libFuzzer entry point of the file list reader (tests/fuzz/FileListTarget.h).
// Seeds: tests/data/fuzz/file-list/.
#include "tests/fuzz/FileListTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string Problem =
        testsupport::FuzzFileList({reinterpret_cast<const char*>(Data), Size});
    if (!Problem.empty()) {
        std::fputs(Problem.c_str(), stderr);
        std::abort();
    }
    return 0;
}
