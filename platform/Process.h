#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Starts a program with fixed arguments and tells whether it succeeded; the
// layers that start outside programs take one so that tests can replace it.
using CommandRunner =
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

// The runner a layer uses: the real one unless a test has put another in
// place. Safe to use from any thread.
class ReplaceableRunner {
public:
    explicit ReplaceableRunner(CommandRunner real) : FReal(std::move(real)) {}
    // An empty runner puts the real one back.
    void Replace(CommandRunner runner);
    bool operator()(const std::string& program, const std::vector<std::string>& arguments) const;
    // As above, with real standing in for the layer's usual runner.
    bool operator()(const std::string& program, const std::vector<std::string>& arguments,
                    const CommandRunner& real) const;

private:
    const CommandRunner FReal;
    mutable std::mutex FLock;
    CommandRunner FReplacement;
};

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

// Starts program with the arguments as they are (no shell ever sees them) and
// leaves it running on its own. True when it could be started.
bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments);

// Called once a watched program has ended, with its exit code; -1 when it
// crashed or was killed.
using ExitWatch = std::function<void(int exitCode)>;

// Starts program with the arguments as they are (no shell ever sees them),
// its output thrown away, and returns at once. When it ends it is waited for
// (no zombie stays behind) and onExit is called from the calling thread's
// event loop, which must run. True when it could be started.
bool StartWatchedProcess(const std::string& program, const std::vector<std::string>& arguments,
                         ExitWatch onExit);

// The full path of a program found on PATH; empty when there is none.
std::string FindProgram(const std::string& name);

} // namespace platform
