#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Result state of one file handled by the engine: while it waits, while it is
// fetched, and after its transfer ended. The ordinal is what the file list
// stores, so the order is fixed.
enum class TDownloadState : std::uint8_t {
    NewWaiting,
    Downloading,
    Success,
    Failed,
    TooLarge,
    TooSmall,
    TooOld,
    WrongType,
    Aborted,
    OldWaiting,
    TimedOut,
    StreamError,
    CantConnect,
    SocketError,
    FilteredOut,
    CantResolve,
    NetworkError,
    ConnectError,
    CreateError,
    LocationChange,
    Downloadingupdate,
};

inline constexpr int DownloadStateCount = 21;

// Stored name (file list, run logs), display name and description of each
// state, indexed by the ordinal.
extern const std::array<std::string_view, DownloadStateCount> DownloadStateNames;
extern const std::array<std::string_view, DownloadStateCount> DownloadStateDisplayNames;
extern const std::array<std::string_view, DownloadStateCount> DownloadStateDescriptions;

std::string_view DownloadStateName(TDownloadState state);
std::string_view DownloadStateDisplayName(TDownloadState state);
std::string_view DownloadStateDescription(TDownloadState state);

// Status codes a transfer records in place of an HTTP status when it failed
// before or outside an HTTP answer.
inline constexpr int StatusAborted = 1001;
inline constexpr int StatusCantResolve = 1002;
inline constexpr int StatusCantConnect = 1003;
inline constexpr int StatusConnectError = 1004;
inline constexpr int StatusTimedOut = 1005;
inline constexpr int StatusStreamError = 1006;

// Text describing why a request failed with the given HTTP status.
std::string_view HttpStatusText(int statusCode);

// Display name and description of a state as the file views show them: a
// Failed file is described by its HTTP status, a SocketError file by its
// socket error, every other state by its own description.
void GetDownloadStateText(TDownloadState state, int statusCode, int socketError,
                          std::string& displayName, std::string& description);
