// libFuzzer entry point for the Set-Cookie reader; built only with
// -DTARNWICK_FUZZ=ON and clang. Seeds: tests/data/fuzz/set-cookie/.
#include "tests/sites/SetCookieFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
    const std::string Broken = testsupport::RunSetCookieInput(Data, Size);
    if (!Broken.empty()) {
        std::fprintf(stderr, "%s\n", Broken.c_str());
        std::abort();
    }
    return 0;
}
