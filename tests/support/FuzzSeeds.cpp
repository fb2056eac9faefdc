/*
 * Loads a parser's seed files as raw bytes and renders such bytes as printable text. Both
 * functions stand alone and share no state.
 */
#include "tests/support/FuzzSeeds.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace fs = std::filesystem;

std::vector<std::string> FuzzSeeds(const std::string& Parser) {
    const char* Data = std::getenv("TARNWICK_TEST_DATA");
    const fs::path Root =
        Data != nullptr ? fs::path(Data) : fs::path(__FILE__).parent_path().parent_path() / "data";
    // Paths are collected and sorted before reading, because directory iteration has no defined
    // order and tests should see the seeds in the same one each run.
    std::vector<fs::path> Files;
    std::error_code Error;
    for (const auto& Entry : fs::directory_iterator(Root / "fuzz" / Parser, Error)) {
        Files.push_back(Entry.path());
    }
    std::sort(Files.begin(), Files.end());
    std::vector<std::string> Seeds;
    for (const fs::path& File : Files) {
        std::ifstream In(File, std::ios::binary);
        std::ostringstream Content;
        Content << In.rdbuf();
        Seeds.push_back(Content.str());
    }
    return Seeds;
}

std::string EscapedInput(const std::string& Input) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string Out;
    for (const char C : Input) {
        // Going through unsigned char keeps the table index within 0 to 15: byte 0xE9 gives 14 and
        // 9, so "\xE9".
        const auto Byte = static_cast<unsigned char>(C);
        if (Byte < 32 || Byte > 126) {
            Out += "\\x";
            Out += Digits[Byte >> 4];
            Out += Digits[Byte & 15];
        } else {
            Out += C;
        }
    }
    return Out;
}

} // namespace testsupport
