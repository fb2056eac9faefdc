#pragma once

#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

// The program's diagnostic trace: a plain text file that gets one line (CR LF
// ended, no time stamp, no prefix) per call to Add. The first line of a run
// truncates the file, later ones append. Writing never fails its caller, and
// one lock serialises writers on any thread, so lines never interleave.
class TLog {
public:
    TLog() = default;
    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;
    // Waits for a write in progress on another thread, then closes the file.
    ~TLog();

    // Appends Msg as one line; with no file name it writes nothing. Any
    // failure (no such folder, a full disk) is swallowed, and the next call
    // tries to open the file again.
    void Add(std::string_view Msg) noexcept;

    // Full path of the log file; empty means no file. A new name closes the
    // old file, and the first line written to the new one truncates it.
    std::string FileName() const;
    void SetFileName(std::string_view Value);

    // Close the file after every line (the default), so that a file deleted
    // while the program runs is created again on the next line.
    void SetCloseAfterWrite(bool Value);

    // Keep the file of the run before as one backup, the file name followed
    // by ".1", when the first line of this run starts the file afresh; the
    // backup of the run before that is dropped. Off by default.
    void SetKeepBackup(bool Value);

    // What every line passes through before it is kept or written, so that
    // secrets stay out of the log; empty (the default) keeps lines as given.
    void SetFilter(std::function<std::string(std::string_view)> Filter);

    // The text of the last call to Add.
    std::string LastMessage() const;

private:
    void Close() noexcept;
    // Moves a non-empty file to the backup name; a failure is ignored.
    void KeepBackup() noexcept;

    mutable std::mutex FLock;
    std::string FFileName;
    std::string FLastMessage;
    std::function<std::string(std::string_view)> FFilter;
    std::ofstream FFile;
    bool FCloseAfterWrite = true;
    bool FKeepBackup = false;
    bool FIsOpen = false;
    bool FOpenedThisRun = false;
};

// The process-wide event log, created on first use. It has no file until the
// data folder is known and its file name is set there, so it never writes
// beside the executable. It keeps the log of the run before as "Log.log.1",
// so what led up to a crash is still there after the restart.
TLog& GetLog();
