// libFuzzer entry point of the single-instance message reader
// (tests/fuzz/InstanceMessageTarget.h). Seeds: tests/data/fuzz/instance-message/.
#include "tests/fuzz/InstanceMessageTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string Problem =
        testsupport::FuzzInstanceMessage({reinterpret_cast<const char*>(Data), Size});
    if (!Problem.empty()) {
        std::fputs(Problem.c_str(), stderr);
        std::abort();
    }
    return 0;
}
