#pragma once

// The program-wide options and the places where the program's data lives.

#include "foundation/GlobalLocations.h"
#include "foundation/GlobalNames.h"
#include "foundation/GlobalOptions.h"
#include "foundation/GlobalsDialUp.h"
#include "foundation/GlobalsFile.h"
#include "foundation/GlobalsMessage.h"
#include "foundation/GlobalsRegistry.h"

// Start-up, once, before any window and any other thread: decides the data
// folders (creating DataFolder + "html/"), points the event log at
// DataFolder + "Log.log", copies the files of the older layout when the data
// folder holds no "Sites.dat", names the data streamer's file
// DataFolder + "NewData.dat", sets the defaults, loads Globals.dat (or, when
// it does not exist, the older registry key) and writes "Version.txt".
void InitializeGlobals();

// The end of the program, after every window is gone: writes the options to
// Globals.dat and the first 20 of them to the older registry key.
void FinalizeGlobals();
