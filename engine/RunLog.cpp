/*
 * Appends messages to a run's log file, with the registered secrets masked and, if wanted, the
 * time in front. The file is opened anew for each message, and without a file name nothing is
 * written.
 */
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

void TRunLog::AddSecret(std::string Secret) {
    // An empty secret would match at every position and fill each message with asterisks.
    if (!Secret.empty())
        FSecrets.push_back(std::move(Secret));
}

void TRunLog::Write(const std::string& Text) const {
    if (FFileName.empty())
        return;
    try {
        std::string Message = Text;
        for (const std::string& Secret : FSecrets)
            for (std::size_t At = Message.find(Secret); At != std::string::npos;
                 At = Message.find(Secret, At + 3))
                Message.replace(At, Secret.size(), "***");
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
