/*
 * Passes the raw input to the link intake checks and aborts after printing a broken rule, so
 * libFuzzer keeps the input.
 */
#include "tests/fuzz/LinkIntakeTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        testsupport::FuzzLinkIntake({reinterpret_cast<const char*>(data), size});
    if (!problem.empty()) {
        std::fputs(problem.c_str(), stderr);
        std::abort();
    }
    return 0;
}
