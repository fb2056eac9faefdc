/*
 * Copies whole files between disk and strings in binary mode, so line ends and zero bytes come
 * through unchanged and sizes match.
 */
#include "tests/support/FileText.h"

#include <fstream>
#include <sstream>

namespace testsupport {

std::string ReadFileText(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Out;
    Out << In.rdbuf();
    return Out.str();
}

void WriteFileText(const std::string& Path, const std::string& Text) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Text;
}

} // namespace testsupport
