// Copies one site with the download engine, without a window: for the
// benchmarks, and to try the engine against any server from a script.
#include "bench/copy/CopyOptions.h"
#include "bench/copy/CopySite.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::atomic<bool> StopRequested{false};

// The first interrupt pauses the copy so that it can be continued; a second
// one ends the program at once.
extern "C" void RequestStop(int Signal) {
    StopRequested = true;
    std::signal(Signal, SIG_DFL);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> Arguments(argv + 1, argv + argc);
    for (const std::string& Argument : Arguments) {
        if (Argument == "--help" || Argument == "-h") {
            std::cout << CopyUsage();
            return 0;
        }
    }
    std::string Error;
    const std::optional<TCopyOptions> Options = ParseCopyOptions(Arguments, Error);
    if (!Options) {
        std::cerr << "tarnwick_copy: " << Error << "\n" << CopyUsage();
        return 2;
    }
    QCoreApplication App(argc, argv);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    const TCopyResult Result = CopySite(
        *Options,
        [&Options](const TCopyProgress& Progress) {
            if (!Options->Quiet)
                std::cout << ProgressLine(Progress) << std::endl;
        },
        &StopRequested);
    std::cout << SummaryText(Result) << std::flush;
    if (!Result.Copied) {
        std::cerr << "tarnwick_copy: " << Result.Failure << "\n";
        return 1;
    }
    return 0;
}
