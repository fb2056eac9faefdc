// libFuzzer entry point: the page-parser link rewriter in find mode
// (tests/fuzz/StripParserTarget.h). Seeds: tests/data/fuzz/strip-parser/.
#include "tests/fuzz/StripParserTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string Problem = testsupport::FuzzStripParser(
        {reinterpret_cast<const char*>(Data), Size}, testsupport::TStripFuzzRewriter::Fast,
        testsupport::TStripFuzzMode::Find);
    if (!Problem.empty()) {
        std::fputs(Problem.c_str(), stderr);
        std::abort();
    }
    return 0;
}
