/*
 * Supplies input for parser tests: stored seeds, random variations of them and a printable form
 * for messages. FuzzSeeds loads the files, MutateInput changes a copy of one input, and
 * EscapedInput makes the bytes legible. No state is kept here; the randomness comes from the
 * caller's generator.
 */
#include "tests/support/FuzzInputs.h"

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
    std::vector<fs::path> Files;
    std::error_code Error;
    // With the error code passed, a missing directory gives an empty range instead of an
    // exception, so the result is an empty list.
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
        // A plain char may be negative from 0x80 on, which would index Digits out of range after
        // the shift.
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

std::string MutateInput(std::string Input, const std::vector<std::string_view>& Tokens,
                        std::size_t MaxCopy, std::mt19937& Random) {
    // The zero check keeps the modulo from dividing by zero, as with a MaxCopy of 0.
    const auto Pick = [&Random](std::size_t Bound) {
        return Bound == 0 ? 0 : static_cast<std::size_t>(Random() % Bound);
    };
    const std::size_t Steps = 1 + Pick(8);
    for (std::size_t Step = 0; Step < Steps; ++Step) {
        // At may equal the size, so an insertion can also append.
        const std::size_t At = Pick(Input.size() + 1);
        switch (Pick(6)) {
        case 0:
            if (!Input.empty()) {
                Input[Pick(Input.size())] = static_cast<char>(Random() & 0xFF);
            }
            break;
        case 1:
        case 2:
            if (!Tokens.empty()) {
                Input.insert(At, Tokens[Pick(Tokens.size())]);
            }
            break;
        case 3:
            Input.erase(At, Pick(8));
            break;
        case 4:
            // substr makes a copy first, so inserting into the same string is well defined.
            Input.insert(At, Input.substr(Pick(Input.size() + 1), Pick(MaxCopy)));
            break;
        case 5:
            Input.resize(At);
            break;
        }
    }
    return Input;
}

} // namespace testsupport
