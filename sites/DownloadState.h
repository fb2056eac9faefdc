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

// The failures after which a file is tried again: it waits to be fetched
// once more, like a new or an old file.
bool IsRetryState(TDownloadState State);
// Whether a file in that state waits to be fetched: new, stored, or after a
// failure that is tried again.
bool IsWaitingState(TDownloadState State);

// Stored name (file list, run logs), display name and description of each
// state, indexed by the ordinal.
extern const std::array<std::string_view, DownloadStateCount> DownloadStateNames;
extern const std::array<std::string_view, DownloadStateCount> DownloadStateDisplayNames;
extern const std::array<std::string_view, DownloadStateCount> DownloadStateDescriptions;

std::string_view DownloadStateName(TDownloadState state);
std::string_view DownloadStateDisplayName(TDownloadState state);
std::string_view DownloadStateDescription(TDownloadState state);
