#include "foundation/GlobalLocations.h"

#include "platform/ProgramFolder.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

std::string DataFolder;
std::string UserDocumentsFolder;
// Known from the start, whatever the working folder: every program finds its
// read-only pages beside its executable, whether or not it runs the start-up
// steps.
std::string ProgramFolder = platform::ProgramFolder();
std::string GlobalsFileName;

namespace {

constexpr int kMajorVersion = 3;
constexpr int kMinorVersion = 30;

std::string VersionText() {
    const std::string Minor = std::to_string(kMinorVersion);
    return std::to_string(kMajorVersion) + "." + (Minor.size() < 2 ? "0" : "") + Minor;
}

} // namespace

// Known from the start, so that code running before the start-up steps (or in
// tests that skip them) never sees an empty version.
std::string ProgramVersion = VersionText();

void MakeVersionString() {
    ProgramVersion = VersionText();
}

void WriteVersionFile() {
    // The file is written anew at every start, so a torn write heals itself.
    std::ofstream File(DataFolder + "Version.txt", std::ios::binary | std::ios::trunc);
    File << ProgramVersion;
}

void MigrateDataFiles() {
    static const std::array<const char*, 8> Names = {"Sites.dat",   "active.dat",  "AutoLog.txt",
                                                     "Errors.txt",  "active.html", "history.dat",
                                                     "Globals.dat", "NewData.dat"};
    for (const char* Name : Names) {
        const fs::path Source = ProgramFolder + Name;
        const fs::path Target = DataFolder + Name;
        std::error_code Error;
        if (!fs::is_regular_file(Source, Error) || fs::exists(Target, Error) || Error) {
            continue;
        }
        // copy_options::none refuses an existing target, so a file that
        // appears meanwhile is not overwritten either.
        fs::copy_file(Source, Target, fs::copy_options::none, Error);
    }
}
