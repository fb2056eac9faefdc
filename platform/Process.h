#pragma once

#include <string>
#include <vector>

namespace platform {

struct ProcessResult {
    bool Started = false;  // the program could be started at all
    bool Finished = false; // it ended by itself within the time allowed
    int ExitCode = -1;
    std::string Output; // what it wrote to standard output
};

// Runs program with the arguments as they are (no shell ever sees them), waits
// for it up to timeoutMs and collects its standard output. A program still
// running after the time is killed.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         int timeoutMs = 30000);

// The full path of a program found on PATH; empty when there is none.
std::string FindProgram(const std::string& name);

} // namespace platform
