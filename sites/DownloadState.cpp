#include "sites/DownloadState.h"

#include "platform/http/HttpErrors.h"

const std::array<std::string_view, DownloadStateCount> DownloadStateNames = {
    "NewWaiting",        "Downloading",  "Success",      "Failed",      "TooLarge",
    "TooSmall",          "TooOld",       "WrongType",    "Aborted",     "OldWaiting",
    "TimedOut",          "StreamError",  "CantConnect",  "SocketError", "FilteredOut",
    "CantResolve",       "NetworkError", "ConnectError", "CreateError", "LocationChange",
    "Downloadingupdate",
};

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

std::string_view DownloadStateName(TDownloadState state) {
    return DownloadStateNames.at(static_cast<std::size_t>(state));
}

std::string_view DownloadStateDisplayName(TDownloadState state) {
    return DownloadStateDisplayNames.at(static_cast<std::size_t>(state));
}

std::string_view DownloadStateDescription(TDownloadState state) {
    return DownloadStateDescriptions.at(static_cast<std::size_t>(state));
}

std::string_view HttpStatusText(int statusCode) {
    switch (statusCode) {
    case 200:
        return "Success.";
    case 201:
        return "POST data sent OK.";
    case 202:
        return "Request accepted but results unknown.";
    case 203:
        return "GET request fulfilled but returned partial information.";
    case 204:
        return "Request flfilled but no new information sent.";
    case 301:
    case 302:
    case 303:
        return "Data has moved.";
    case 304:
        return "Data has not been modifed, so no new data sent.";
    case 400:
        return "Syntax error in request.";
    case 401:
        return "Request requires authentication (username and password).";
    case 403:
        return "File access is forbidden.";
    case 404:
        return "The server can't find the file.";
    case 405:
        return "The server didn't understand the method supplied.";
    case 406:
        return "The type of the resource was incomatible.";
    case 410:
        return "The resource was no longer available.";
    case 500:
        return "An error occured running a server side script.";
    case 501:
        return "Server does not support the method being requested.";
    case 502:
    case 504:
        return "Server tried to get data from another server but this failed.";
    case 503:
        return "The server was too busy.";
    default:
        return "The server generated an unknown response code.";
    }
}

void GetDownloadStateText(TDownloadState state, int statusCode, int socketError,
                          std::string& displayName, std::string& description) {
    displayName = DownloadStateDisplayName(state);
    switch (state) {
    case TDownloadState::Failed:
        description = HttpStatusText(statusCode);
        break;
    case TDownloadState::SocketError:
        description = platform::SocketErrorText(socketError);
        break;
    default:
        description = DownloadStateDescription(state);
        break;
    }
}
