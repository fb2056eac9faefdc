#pragma once

#include "platform/AppendFile.h"
#include "sites/CopyPath.h"
#include "sites/SecretFilter.h"

#include <chrono>
#include <string>
#include <vector>

// A log of one site run, appended one line at a time: "Strip.log" (each
// message after the time of day and ": ") or "Recover.log" (lines as they
// are), in the data folder of a copy. The file and its folder are made
// when missing; the data folder is judged each time the file is opened or
// removed, so a data folder that became a symbolic link is never written
// through, and the file itself is never opened through a link. Writing
// never raises: a log that cannot be written loses the line.
//
// A run writes several lines for every file, so lines are gathered and
// written in batches: one system call once 64 KiB are waiting or 100 ms
// have passed since the last one, and whenever the owner flushes (before
// another writer appends to the same file, and at the end). A log kept for
// crash recovery also waits for the disk every SyncEvery lines, so a crash
// loses at most that many.
class TRunLog {
public:
    TRunLog() = default;
    // The log Name in the data folder Data; an empty Name, or a data folder
    // of no copy, writes nothing.
    TRunLog(const TCopyDataFolder& Data, std::string_view Name, bool Stamped, int SyncEvery = 0)
        : FData(Data),
          FFileName(Name.empty() || Data.Path().empty() ? std::string()
                                                        : Data.Path() + std::string(Name)),
          FStamped(Stamped), FSyncEvery(SyncEvery) {}
    ~TRunLog();
    TRunLog(const TRunLog&) = delete;
    TRunLog& operator=(const TRunLog&) = delete;
    TRunLog(TRunLog&& Other) noexcept;
    TRunLog& operator=(TRunLog&& Other) noexcept;

    const std::string& FileName() const { return FFileName; }
    void Write(const std::string& Message) const;
    // Writes the lines gathered so far.
    void Flush() const;
    // Deletes the file and the lines not yet written: the next line starts
    // a new one.
    void Remove();

    // A text never written in the clear (a login's password): masked as
    // typed and as a form sends it.
    void AddSecret(const std::string& Secret) { FSecrets.AddValue(Secret); }

    static constexpr std::size_t BatchBytes = 64 * 1024;
    static constexpr std::chrono::milliseconds BatchTime{100};

private:
    void WriteOut(bool Sync) const;

    TSecretFilter FSecrets;
    TCopyDataFolder FData;
    std::string FFileName;
    bool FStamped = false;
    int FSyncEvery = 0;
    mutable std::string FPending;
    mutable int FUnsynced = 0;
    mutable std::chrono::steady_clock::time_point FLastWrite{};
    mutable platform::AppendFile FOut;
};

// The time of day as the run logs write it: "hh:mm:ss".
std::string RunLogTime();
