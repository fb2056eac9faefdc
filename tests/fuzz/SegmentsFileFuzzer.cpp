// libFuzzer entry point of the segments file reader
// (tests/fuzz/SegmentsFileTarget.h). Seeds: tests/data/fuzz/segments-file/.
#include "tests/fuzz/SegmentsFileTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string Problem =
        testsupport::FuzzSegmentsFile({reinterpret_cast<const char*>(Data), Size});
    if (!Problem.empty()) {
        std::fputs(Problem.c_str(), stderr);
        std::abort();
    }
    return 0;
}
