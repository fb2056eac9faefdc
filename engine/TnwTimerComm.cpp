#include "engine/TnwTimerComm.h"

#include "foundation/Logging.h"
#include "platform/AutoStart.h"
#include "platform/ProgramFolder.h"

#include <exception>

TTimerComm::TTimerComm() : TTimerComm(platform::ProgramPath()) {}

TTimerComm::TTimerComm(std::string ProgramPath) : FProgramPath(std::move(ProgramPath)) {}

void TTimerComm::SetAutoStart() {
    try {
        platform::WriteAutoStartEntry(EntryName, EntryName, FProgramPath, {"-hidden"});
    } catch (const std::exception& error) {
        GetLog().Add(error.what());
        throw Exception("Error installing application to load at at startup");
    }
}

void TTimerComm::RemoveAutoStart() {
    try {
        platform::RemoveAutoStartEntry(EntryName);
    } catch (const std::exception& error) {
        GetLog().Add(error.what());
        // There is no registry here: the entry is the desktop's autostart
        // file, which is named so that the user can remove it by hand.
        throw Exception("Error removing the autostart entry " +
                        platform::AutoStartEntryPath(EntryName) +
                        " (Quillfen may still start when you log in)");
    }
}
