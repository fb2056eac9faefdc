#pragma once

#include "foundation/Exception.h"

#include <string>

// Makes the desktop start the program when the user logs in, so that
// scheduled downloads run without the user starting it, and removes that
// again. The program started this way gets "-hidden" and shows no window.
// The registration is the autostart entry "Quillfen"; the main window keeps it
// present while a scheduled download is pending or the load-at-start-up option
// is on.
class TTimerComm {
public:
    // The name of the autostart entry.
    static constexpr const char* EntryName = "Quillfen";

    // ProgramPath: the program the entry starts; the running executable by
    // default.
    TTimerComm();
    explicit TTimerComm(std::string ProgramPath);

    const std::string& ProgramPath() const { return FProgramPath; }

    // Writes the entry (replacing one that is there). Raises Exception "Error
    // installing application to load at at startup" when that fails; the
    // cause goes to the event log.
    void SetAutoStart();
    // Deletes the entry when there is one. Raises Exception "Error removing
    // application startup registry entry" when it cannot.
    void RemoveAutoStart();

private:
    std::string FProgramPath;
};
