// libFuzzer entry point for the Set-Cookie reader; built only with
// -DTARNWICK_FUZZ=ON and clang. Seeds: tests/data/fuzz/set-cookie/.
#include "tests/fuzz/SetCookieTarget.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
    const std::string Broken =
        testsupport::FuzzSetCookie({reinterpret_cast<const char*>(Data), Size});
    if (!Broken.empty()) {
        std::fprintf(stderr, "%s\n", Broken.c_str());
        std::abort();
    }
    return 0;
}
