/*
 * Decides from the ends of transfers whether a server has stopped answering. Failures in a row are
 * counted per server, under the key ServerOf makes; a transfer that ends in any other state clears
 * the count through Answered, except an abort, which changes nothing.
 */
#include "engine/run/ServerWatch.h"

#include "foundation/UrlAddress.h"
#include "platform/ByteText.h"

bool TServerWatch::IsNoAnswer(TDownloadState State) {
    switch (State) {
    case TDownloadState::CantConnect:
    case TDownloadState::CantResolve:
    case TDownloadState::SocketError:
    case TDownloadState::NetworkError:
    case TDownloadState::ConnectError:
    case TDownloadState::TimedOut:
        return true;
    default:
        return false;
    }
}

std::string TServerWatch::ServerOf(std::string_view URL) {
    const TURLParts Parts = SplitURLParts(URL);
    return platform::AsciiLowerCase(std::string(Parts.Scheme) + "://" + std::string(Parts.Host));
}

void TServerWatch::AnsweredBefore(std::string_view URL) {
    TServer& Server = FServers[ServerOf(URL)];
    if (!Server.Answered)
        Server.Before = true;
}

void TServerWatch::Answered(std::string_view URL) {
    TServer& Server = FServers[ServerOf(URL)];
    Server.Answered = true;
    Server.Before = false;
    Server.Failures = 0;
}

bool TServerWatch::Note(std::string_view URL, TDownloadState State, TClock::time_point At) {
    // The run's own aborts say nothing of the server.
    if (State == TDownloadState::Aborted)
        return false;
    if (!IsNoAnswer(State)) {
        Answered(URL);
        return false;
    }
    TServer& Server = FServers[ServerOf(URL)];
    if (Server.Failures++ == 0)
        Server.FirstFailure = At;
    if (Server.Before)
        return true;
    // With the default limits, failures at 0 s and 31 s report a stop at the second one, while
    // quicker ones need ten.
    if (!Server.Answered)
        return false;
    // One failure alone spans no time: the time limit needs two.
    return Server.Failures >= FLimits.Count ||
           (Server.Failures >= 2 && At - Server.FirstFailure >= FLimits.Time);
}
