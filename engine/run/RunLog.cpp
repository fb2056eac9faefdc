#include "engine/run/RunLog.h"

#include "foundation/DateTime.h"

#include <cstdio>
#include <filesystem>

std::string RunLogTime() {
    const TDateTimeParts Parts = DecodeDateTime(Now());
    char Text[16];
    std::snprintf(Text, sizeof Text, "%02d:%02d:%02d", Parts.Hour, Parts.Minute, Parts.Second);
    return Text;
}

void TRunLog::Remove() {
    FOut.close();
    if (FFileName.empty())
        return;
    std::error_code Error;
    std::filesystem::remove(FFileName, Error);
}

void TRunLog::Write(const std::string& Text) const {
    if (FFileName.empty())
        return;
    try {
        const std::string Message = FSecrets.Apply(Text);
        if (!FOut.is_open()) {
            std::error_code Error;
            std::filesystem::create_directories(std::filesystem::path(FFileName).parent_path(),
                                                Error);
            FOut.clear();
            FOut.open(FFileName, std::ios::binary | std::ios::app);
        }
        if (FStamped)
            FOut << RunLogTime() << ": ";
        FOut << Message << "\r\n";
        FOut.flush();
        // A file that could not be written is opened again for the next line.
        if (!FOut)
            FOut.close();
    } catch (...) {
        // A run log is a help for the user, never a reason to stop a run.
    }
}
