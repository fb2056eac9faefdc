#pragma once

// What a transfer's result says beyond its state: the status codes a transfer
// records when it failed outside an HTTP answer, and the texts that describe a
// result in the file views. The states themselves and their name tables live
// with the file list that stores them.
#include "sites/DownloadState.h"

#include <cstdint>
#include <string>
#include <string_view>

// Status codes a transfer records in place of an HTTP status when it failed
// before or outside an HTTP answer.
inline constexpr int StatusAborted = 1001;
inline constexpr int StatusCantResolve = 1002;
inline constexpr int StatusCantConnect = 1003;
inline constexpr int StatusConnectError = 1004;
inline constexpr int StatusTimedOut = 1005;
inline constexpr int StatusStreamError = 1006;

// What the end state of a transfer alone does not tell, and the run needs
// to decide on: whether the server was there, whether another try may help,
// whether the disk took no more.
enum class TEndCause : std::uint8_t {
    None,
    ServerClosed, // the server took the connection and closed it without an answer
    TooSlow,      // the server answered slower than the speed floor for a whole window
    DiskLow,      // the disk of the copy fell to the free space it must keep
};

// Text describing why a request failed with the given HTTP status.
std::string_view HttpStatusText(int statusCode);

// Display name and description of a state as the file views show them: a
// Failed file is described by its HTTP status, a SocketError file by its
// socket error, every other state by its own description.
void GetDownloadStateText(TDownloadState state, int statusCode, int socketError,
                          std::string& displayName, std::string& description);
