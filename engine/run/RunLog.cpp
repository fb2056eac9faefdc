#include "engine/run/RunLog.h"

#include "foundation/DateTime.h"
#include "foundation/StringUtil.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

std::string RunLogTime() {
    // Decoding the date is the costly part, and a run writes many lines in
    // one second: the text is kept for the second it was made in.
    thread_local double CachedSecond = -1;
    thread_local std::string CachedText;
    const TDateTime At = Now();
    const double Second = std::floor(At * 86400.0);
    if (Second != CachedSecond) {
        const TDateTimeParts Parts = DecodeDateTime(At);
        char Text[16];
        std::snprintf(Text, sizeof Text, "%02d:%02d:%02d", Parts.Hour, Parts.Minute, Parts.Second);
        CachedText = Text;
        CachedSecond = Second;
    }
    return CachedText;
}

TRunLog::~TRunLog() {
    Flush();
}

TRunLog::TRunLog(TRunLog&& Other) noexcept {
    *this = std::move(Other);
}

TRunLog& TRunLog::operator=(TRunLog&& Other) noexcept {
    if (this != &Other) {
        Flush();
        FSecrets = std::move(Other.FSecrets);
        FData = std::move(Other.FData);
        FFileName = std::move(Other.FFileName);
        FStamped = Other.FStamped;
        FSyncEvery = Other.FSyncEvery;
        FPending = std::move(Other.FPending);
        FUnsynced = Other.FUnsynced;
        FLastWrite = Other.FLastWrite;
        FOut = std::move(Other.FOut);
        Other.FPending.clear();
    }
    return *this;
}

void TRunLog::Remove() {
    FOut.Close();
    FPending.clear();
    FUnsynced = 0;
    if (FFileName.empty() || !FData.MayWrite(FFileName))
        return;
    std::error_code Error;
    std::filesystem::remove(FFileName, Error);
}

void TRunLog::Write(const std::string& Text) const {
    if (FFileName.empty())
        return;
    try {
        // A log of messages is for reading: an address of 64 KiB shows by its
        // start and end. Lines kept for the program (unstamped) stay whole.
        if (FStamped)
            FPending.append(RunLogTime())
                .append(": ")
                .append(ShortenLongWords(FSecrets.Apply(Text)));
        else
            FPending.append(FSecrets.Apply(Text));
        FPending.append("\r\n");
        ++FUnsynced;
        const bool Sync = FSyncEvery > 0 && FUnsynced >= FSyncEvery;
        if (Sync || FPending.size() >= BatchBytes ||
            std::chrono::steady_clock::now() - FLastWrite >= BatchTime)
            WriteOut(Sync);
    } catch (...) {
        // A run log is a help for the user, never a reason to stop a run.
    }
}

void TRunLog::Flush() const {
    if (!FPending.empty() && !FFileName.empty())
        WriteOut(false);
}

void TRunLog::WriteOut(bool Sync) const {
    FLastWrite = std::chrono::steady_clock::now();
    if (!FOut.IsOpen()) {
        // Judged at every opening: the data folder may have become a link
        // since the last one.
        if (!FData.MayWrite(FFileName) || !FData.Make()) {
            FPending.clear();
            if (Sync)
                FUnsynced = 0;
            return;
        }
        FOut.Open(FFileName);
    }
    // A file that could not be written loses the batch and is opened again
    // for the next one.
    if (FOut.Write(FPending) && Sync)
        FOut.Sync();
    if (Sync)
        FUnsynced = 0;
    FPending.clear();
}
