/*
 * Runs start-up and shutdown in a fixed order, where steps build on earlier ones. The folders come
 * first because the log, the migration and the settings file need DataFolder. The defaults precede
 * the loading, because a key that is missing from the file keeps the value its variable already
 * has.
 */
#include "foundation/Globals.h"

#include "foundation/DataStreamer.h"
#include "foundation/FileUtil.h"
#include "foundation/Logging.h"
#include "platform/ProgramFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

void InitializeGlobals() {
    MakeVersionString();
    GetUserFolders("Siteloom", DataFolder, UserDocumentsFolder);
    std::error_code Error;
    fs::create_directories(DataFolder + "html/", Error);
    GetLog().SetFileName(DataFolder + "Log.log");
    ProgramFolder = platform::ProgramFolder();
    // The migration runs before the test for Globals.dat below, so a settings file it copies is
    // loaded in this same run.
    if (!fs::exists(DataFolder + "Sites.dat", Error)) {
        MigrateDataFiles();
    }
    DataStreamer().SetFileName(DataFolder + "NewData.dat");
    GlobalsFileName = DataFolder + "Globals.dat";
    SetGlobalDefaults();
    if (fs::exists(GlobalsFileName, Error)) {
        LoadGlobals(GlobalsFileName);
    } else {
        LoadGlobalsFromRegistry();
    }
    WriteVersionFile();
}

void FinalizeGlobals() {
    SaveGlobals(GlobalsFileName);
    SaveGlobalsToRegistry();
}
