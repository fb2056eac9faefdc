// libFuzzer entry point for the page parser: every input is read as a page, a
// script file and a style sheet and must keep the properties of
// FastHTMLTarget.h. A broken property aborts, so the fuzzer keeps the input.
#include "tests/fuzz/FastHTMLTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string Problem =
        testsupport::FuzzFastHTML(std::string_view(reinterpret_cast<const char*>(Data), Size));
    if (!Problem.empty()) {
        std::fprintf(stderr, "FastHTML property broken: %s\n", Problem.c_str());
        std::abort();
    }
    return 0;
}
