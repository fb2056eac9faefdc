#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The seed inputs of one fuzz entry point, in file name order: every file of
// tests/data/fuzz/<Parser>/ (found through TARNWICK_TEST_DATA, else beside
// the test sources). Crash inputs a fuzzer finds are added there, so the
// ordinary tests replay them.
std::vector<std::string> FuzzSeeds(const std::string& Parser);

// Input shown readably in a failure message: bytes outside printable ASCII
// as \xNN.
std::string EscapedInput(const std::string& Input);

// Input changed by one to eight random steps: a byte overwritten, one of
// Tokens put in (twice as likely as the others, so the result keeps reaching
// the parser's corners), up to 8 bytes removed, up to MaxCopy bytes of itself
// repeated elsewhere, or the end cut off.
std::string MutateInput(std::string Input, const std::vector<std::string_view>& Tokens,
                        std::size_t MaxCopy, std::mt19937& Random);

} // namespace testsupport
