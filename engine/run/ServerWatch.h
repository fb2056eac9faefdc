#pragma once

#include "sites/DownloadState.h"

#include <chrono>
#include <string>
#include <string_view>
#include <unordered_map>

// When a server counts as stopped.
struct TServerStopLimits {
    // Failed transfers in a row to one server, none answered.
    int Count = 10;
    // How long failed transfers to one server may go on, none answered.
    std::chrono::milliseconds Time = std::chrono::seconds(30);
};

// Tells a run when a server it has fetched from stops answering: every
// transfer to it of the last few, or of the last while, failed to connect,
// resolve or read, with none answered in between. A server that never
// answered in the run (a dead link to another host) never counts as
// stopped: it is only a file that failed. A server that answered an earlier
// run of the copy and fails the first transfer of this one is still away.
class TServerWatch {
public:
    using TClock = std::chrono::steady_clock;

    using TLimits = TServerStopLimits;

    explicit TServerWatch(TLimits Limits = {}) : FLimits(Limits) {}

    void SetLimits(TLimits Limits) { FLimits = Limits; }
    const TLimits& Limits() const { return FLimits; }

    // Whether State says the server gave no answer at all.
    static bool IsNoAnswer(TDownloadState State);

    // The server of URL answered an earlier run of the copy: until it
    // answers this run, one transfer that meets no answer shows it is still
    // away.
    void AnsweredBefore(std::string_view URL);

    // The server of URL answered, though with no file: it took the
    // connection and closed it, or sent its answer too slowly or broke it
    // off. A server that does that is there.
    void Answered(std::string_view URL);

    // Notes the end, At, of one transfer of URL; true when that transfer
    // shows its server has stopped answering.
    bool Note(std::string_view URL, TDownloadState State, TClock::time_point At);

    // The server of URL as the watch knows it: scheme, host and port.
    static std::string ServerOf(std::string_view URL);

private:
    struct TServer {
        bool Answered = false;
        // Answered an earlier run, not this one yet.
        bool Before = false;
        int Failures = 0;
        TClock::time_point FirstFailure;
    };

    TLimits FLimits;
    std::unordered_map<std::string, TServer> FServers;
};
