/*
 * Builds the version text from two constants, padding a one-digit minor number: 3 and 5 give
 * "3.05".
 */
#include "foundation/ProgramVersion.h"

std::string MakeVersionString() {
    const std::string minor = std::to_string(ProgramMinorVersion);
    return std::to_string(ProgramMajorVersion) + "." + (minor.size() < 2 ? "0" : "") + minor;
}

const std::string& ProgramVersion() {
    static const std::string version = MakeVersionString();
    return version;
}
