#include "engine/RunLog.h"

#include "foundation/DateTime.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

std::string RunLogTime() {
    const TDateTimeParts Parts = DecodeDateTime(Now());
    char Text[16];
    std::snprintf(Text, sizeof Text, "%02d:%02d:%02d", Parts.Hour, Parts.Minute, Parts.Second);
    return Text;
}

void TRunLog::Write(const std::string& Message) const {
    if (FFileName.empty())
        return;
    try {
        std::error_code Error;
        std::filesystem::create_directories(std::filesystem::path(FFileName).parent_path(), Error);
        std::ofstream Out(FFileName, std::ios::binary | std::ios::app);
        if (FStamped)
            Out << RunLogTime() << ": ";
        Out << Message << "\r\n";
    } catch (...) {
        // A run log is a help for the user, never a reason to stop a run.
    }
}
