#pragma once

#include <string>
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

} // namespace testsupport
