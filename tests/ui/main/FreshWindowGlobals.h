#pragma once

#include "foundation/Globals.h"
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <string>

// The options of a fresh installation: the program's read-only files from
// the build, a new data folder and a new default folder for copies.
inline void FreshWindowGlobals() {
    InitializeGlobals();
    if (const char* Resources = std::getenv("TARNWICK_RESOURCES"))
        ProgramFolder = std::string(Resources) + "/";
    DataFolder = testsupport::MakeTempFolder("data");
    DefaultRoot = testsupport::MakeTempFolder("sites");
    GlobalsFileName = DataFolder + "Globals.dat";
}
