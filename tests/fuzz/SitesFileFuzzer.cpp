// libFuzzer entry point of the sites file reader
// (tests/fuzz/SitesFileTarget.h). Seeds: tests/data/fuzz/sites-file/.
#include "tests/fuzz/SitesFileTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string Problem =
        testsupport::FuzzSitesFile({reinterpret_cast<const char*>(Data), Size});
    if (!Problem.empty()) {
        std::fputs(Problem.c_str(), stderr);
        std::abort();
    }
    return 0;
}
