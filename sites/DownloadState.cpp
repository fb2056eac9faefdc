/*
 * Turns a download state into its stored name, display name or description, and sorts out the
 * states that wait or are tried again. The three tables run parallel to the enum, so a new state
 * needs an entry at the same place in each. IsWaitingState builds on IsRetryState, so a state made
 * retryable also counts as waiting.
 */
#include "sites/DownloadState.h"

// The position is the key: OldWaiting has ordinal 9 and so reads the tenth entry. Too few entries
// would still compile and leave empty text at the end.
const std::array<std::string_view, DownloadStateCount> DownloadStateNames = {
    "NewWaiting",        "Downloading",  "Success",      "Failed",      "TooLarge",
    "TooSmall",          "TooOld",       "WrongType",    "Aborted",     "OldWaiting",
    "TimedOut",          "StreamError",  "CantConnect",  "SocketError", "FilteredOut",
    "CantResolve",       "NetworkError", "ConnectError", "CreateError", "LocationChange",
    "Downloadingupdate",
};

// These texts are not unique: ordinals 0 and 9 both read "Queued, waiting", 1 and 20 both
// "Downloading", so a state cannot be found back from its display name.
const std::array<std::string_view, DownloadStateCount> DownloadStateDisplayNames = {
    "Queued, waiting", "Downloading",   "Successful",        "Failed",         "Too large",
    "Too small",       "Too old",       "Wrong type",        "Aborted",        "Queued, waiting",
    "Timed out",       "Disk error",    "Unable to connect", "Socket error",   "Filtered out",
    "DNS error",       "Network error", "Error connecting",  "Creation error", "Redirected",
    "Downloading",
};

const std::array<std::string_view, DownloadStateCount> DownloadStateDescriptions = {
    "A newly added file waiting to be downloaded.",
    "File is currently being downloaded.",
    "File was downloaded successfully.",
    "Failed due to a HTTP error (see HTTP status).",
    "File was larger than maximum file size specified.",
    "File was smaller than minimum file size specified.",
    "File has not been updated since last download.",
    "The file is of a type which I was told not to download.",
    "Operation aborted by the user.",
    "A file waiting to be checked for updates.",
    "The operation timed out.",
    "An error occured writing to disk.",
    "I was unable to connect to the site.",
    "A winsock error occured (see Socket error message).",
    "The file was removed by a filter on the site.",
    "DNS error (I couldn't find the site).",
    "A network error occured.",
    "I couldn't connect to the site.",
    "There was an error creating a component I needed to use",
    "The file was redirected to another file",
    "File is currently being downloaded",
};

// The cast accepts any number the enum's byte can hold; at() throws std::out_of_range for 21 and
// above instead of reading past the table.
std::string_view DownloadStateName(TDownloadState state) {
    return DownloadStateNames.at(static_cast<std::size_t>(state));
}

std::string_view DownloadStateDisplayName(TDownloadState state) {
    return DownloadStateDisplayNames.at(static_cast<std::size_t>(state));
}

std::string_view DownloadStateDescription(TDownloadState state) {
    return DownloadStateDescriptions.at(static_cast<std::size_t>(state));
}

// A state not listed here, including one added to the enum later, is not tried again. StreamError
// and CantResolve are among those that fall to the default.
bool IsRetryState(TDownloadState State) {
    switch (State) {
    case TDownloadState::TimedOut:
    case TDownloadState::CantConnect:
    case TDownloadState::SocketError:
    case TDownloadState::NetworkError:
    case TDownloadState::ConnectError:
    case TDownloadState::CreateError:
        return true;
    default:
        return false;
    }
}

bool IsWaitingState(TDownloadState State) {
    return State == TDownloadState::NewWaiting || State == TDownloadState::OldWaiting ||
           IsRetryState(State);
}
