#include "engine/reprocess/Reprocess.h"
#include "foundation/TextScan.h"
#include "platform/ReadFile.h"

#include <filesystem>

namespace {

// The lines of the log, without their line ends.
std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> Lines;
    std::size_t Start = 0;
    while (Start < Text.size()) {
        std::size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
            End = Text.size();
        std::string Line = Text.substr(Start, End - Start);
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        Lines.push_back(std::move(Line));
        Start = End + 1;
    }
    return Lines;
}

bool IsWebAddress(const std::string& URL) {
    return AsciiStartsText(URL, "http://") || AsciiStartsText(URL, "https://");
}

} // namespace

void TReProcess::BeginRecover() {
    const std::string LogName = FSettings.DataFolder() + "Recover.log";
    std::error_code Error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(LogName, Error))) {
        // No log: the ".temp" files of the folder are what is left of the
        // interrupted run.
        BeginScan(true);
        return;
    }
    SetOperation(ReadingRecovery);
    const std::optional<std::string> Text = platform::ReadFileBytes(LogName);
    FRecoverLines = Text ? SplitLines(*Text) : std::vector<std::string>{};
    FRecoverAt = 0;
    FPhase = TPhase::Recover;
}

// One pair of lines: the address of a file the run fetched and the full name
// it was stored under, with ".temp" appended until the run was parsed.
bool TReProcess::RecoverNextPair() {
    if (FRecoverAt + 1 >= FRecoverLines.size()) {
        FRecoverLines.clear();
        FRecoverRead = true;
        return false;
    }
    const std::string URL = FRecoverLines[FRecoverAt];
    const std::string Local = FRecoverLines[FRecoverAt + 1];
    FRecoverAt += 2;
    // The log is a file on disk like any other: a name that leads out of the
    // site, into the program's data or through a link is not followed, and
    // only web addresses become records.
    try {
        if (IsWebAddress(URL) && IsUsableTemp(Local))
            TakeFoundFile(Local, Local + ".temp", URL, true, true);
    } catch (const std::exception&) {
        // One entry that cannot be taken leaves the others.
    }
    return true;
}
