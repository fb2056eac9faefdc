#pragma once

#include "sites/SecretFilter.h"

#include <fstream>
#include <string>
#include <vector>

// A log of one site run, appended one line at a time: "Strip.log" (each
// message after the time of day and ": ") or "Recover.log" (lines as they
// are). The file and its folder are made when missing. Writing never
// raises: a log that cannot be written loses the line.
//
// The file stays open from the first line on (a run writes a line for
// every offer and result) and each line is flushed as it is written.
class TRunLog {
public:
    TRunLog() = default;
    // An empty FileName writes nothing.
    TRunLog(std::string FileName, bool Stamped)
        : FFileName(std::move(FileName)), FStamped(Stamped) {}

    const std::string& FileName() const { return FFileName; }
    void Write(const std::string& Message) const;
    // Deletes the file: the next line starts a new one.
    void Remove();

    // A text never written in the clear (a login's password): masked as
    // typed and as a form sends it.
    void AddSecret(const std::string& Secret) { FSecrets.AddValue(Secret); }

private:
    TSecretFilter FSecrets;
    std::string FFileName;
    bool FStamped = false;
    mutable std::ofstream FOut;
};

// The time of day as the run logs write it: "hh:mm:ss".
std::string RunLogTime();
