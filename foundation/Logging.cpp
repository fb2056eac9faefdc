#include "foundation/Logging.h"

#include "foundation/AddressPasswords.h"

#include <filesystem>
#include <system_error>

TLog::~TLog() {
    const std::lock_guard<std::mutex> Guard(FLock);
    Close();
}

void TLog::SetFilter(std::function<std::string(std::string_view)> Filter) {
    const std::lock_guard<std::mutex> Guard(FLock);
    FFilter = std::move(Filter);
}

void TLog::Add(std::string_view Msg) noexcept {
    const std::lock_guard<std::mutex> Guard(FLock);
    try {
        std::string Filtered;
        if (FFilter) {
            Filtered = FFilter(Msg);
            Msg = Filtered;
        }
        FLastMessage.assign(Msg);
        if (!FIsOpen && !FFileName.empty()) {
            std::error_code Error;
            const bool Append =
                FOpenedThisRun && std::filesystem::exists(FFileName, Error) && !Error;
            FFile.clear();
            if (!Append) {
                if (FKeepBackup && !FOpenedThisRun) {
                    KeepBackup();
                }
                // Emptied first, then held in append mode: a file kept open
                // still writes at its end when someone empties it meanwhile.
                std::ofstream(FFileName, std::ios::binary | std::ios::trunc).close();
            }
            FFile.open(FFileName, std::ios::binary | std::ios::app);
            FIsOpen = FFile.is_open();
            FOpenedThisRun = FOpenedThisRun || FIsOpen;
        }
        if (FIsOpen) {
            FFile << Msg << "\r\n";
            FFile.flush();
            if (!FFile) {
                Close(); // a failed write: try afresh next time
            }
        }
    } catch (...) {
        // Logging never raises.
    }
    if (FCloseAfterWrite) {
        Close();
    }
}

std::string TLog::FileName() const {
    const std::lock_guard<std::mutex> Guard(FLock);
    return FFileName;
}

void TLog::SetFileName(std::string_view Value) {
    const std::lock_guard<std::mutex> Guard(FLock);
    if (Value == FFileName) {
        return;
    }
    Close();
    FFileName.assign(Value);
    FOpenedThisRun = false;
}

void TLog::SetCloseAfterWrite(bool Value) {
    const std::lock_guard<std::mutex> Guard(FLock);
    FCloseAfterWrite = Value;
}

void TLog::SetKeepBackup(bool Value) {
    const std::lock_guard<std::mutex> Guard(FLock);
    FKeepBackup = Value;
}

void TLog::KeepBackup() noexcept {
    std::error_code Error;
    if (std::filesystem::is_regular_file(FFileName, Error) &&
        std::filesystem::file_size(FFileName, Error) > 0 && !Error) {
        std::filesystem::rename(FFileName, FFileName + ".1", Error);
    }
}

std::string TLog::LastMessage() const {
    const std::lock_guard<std::mutex> Guard(FLock);
    return FLastMessage;
}

void TLog::Close() noexcept {
    try {
        if (FFile.is_open()) {
            FFile.close();
        }
    } catch (...) {
        // A failed close is ignored like any other logging failure.
    }
    FFile.clear();
    FIsOpen = false;
}

TLog& GetLog() {
    // Never destroyed: objects torn down at exit, and threads still running
    // then, may still log. Every line is flushed as it is written, so
    // nothing is left unwritten.
    static TLog* const Log = [] {
        auto* Made = new TLog;
        // Kept open: many lines come from busy paths, and an open, write and
        // close per line costs three system calls instead of one.
        Made->SetCloseAfterWrite(false);
        // Many lines carry an address, and an address may carry a password:
        // from the first line on, no such password is written.
        Made->SetFilter(WithoutAddressPasswords);
        Made->SetKeepBackup(true);
        return Made;
    }();
    return *Log;
}
