#pragma once

#include "foundation/GlobalLocations.h"

#include <cstdlib>
#include <string>

namespace testsupport {

// The program's pages of the source tree (where the report template is)
// stand in for the program folder while this object lives.
struct ProgramPages {
    ProgramPages() : Saved(ProgramFolder) {
        const char* Resources = std::getenv("TARNWICK_RESOURCES");
        ProgramFolder = std::string(Resources != nullptr ? Resources : "resources") + "/";
    }
    ~ProgramPages() { ProgramFolder = Saved; }
    ProgramPages(const ProgramPages&) = delete;
    ProgramPages& operator=(const ProgramPages&) = delete;
    std::string Saved;
};

} // namespace testsupport
