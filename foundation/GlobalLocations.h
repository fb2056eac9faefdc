#pragma once

#include <string>

// Where the program's data lives. Folders end in "/". Set once at start-up
// (InitializeGlobals) before any other thread exists, and only read after.

extern std::string ProgramVersion;      // "3.30"
extern std::string DataFolder;          // $XDG_DATA_HOME/Siteloom/, else ProgramFolder
extern std::string UserDocumentsFolder; // the documents folder + "Siteloom/"
extern std::string ProgramFolder;       // the folder of the running executable
extern std::string GlobalsFileName;     // DataFolder + "Globals.dat"

// Sets ProgramVersion: the major number, a point and the minor number with
// two digits.
void MakeVersionString();

// Writes ProgramVersion, without a line break, to DataFolder + "Version.txt";
// a failure is ignored.
void WriteVersionFile();

// Copies the data files of the older layout from ProgramFolder into
// DataFolder. A file already in DataFolder is never overwritten, the
// originals stay, and a copy that fails is skipped.
void MigrateDataFiles();
