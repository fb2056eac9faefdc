#pragma once

#include <string>

namespace platform {

// Why a transfer ended without a complete answer. The engine tells these
// apart: each becomes a different result state of the file.
enum class HttpFailure {
    None,         // the server answered; the status code says how
    Aborted,      // stopped by the owner, or the connection broke inside or after a response header
    CantResolve,  // the host name could not be resolved
    CantConnect,  // no connection could be made
    Closed,       // the server took the connection and closed it without any response header
    ConnectError, // any other connection-level error (TLS, proxy, malformed address, ...)
    TimedOut,     // no activity within the time-out, or no answer begun within libcurl's clocks
    TooSlow,      // an answer begun, but slower than the speed floor for a whole window
    WriteError,   // the owner refused a block of body data
};

// Name of a failure for logs and test output ("CantResolve").
const char* HttpFailureName(HttpFailure failure);

// The operating system's description of a socket error code (errno).
std::string SocketErrorText(int code);

// Maps a libcurl result code onto the failures above. headerReceived tells
// whether a complete response header had arrived, which separates a
// connection that closed before any answer from one that broke off
// mid-answer; answering whether any of the answer (its status line) had
// come, which separates a server that sent nothing from one that trickles.
HttpFailure FailureFromCurlCode(int curlCode, bool headerReceived, bool answering);

} // namespace platform
