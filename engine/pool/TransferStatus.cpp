/*
 * Turns the outcome of a transfer into text for the user. GetDownloadStateText looks up the
 * display name by state, then picks the source of the description: HttpStatusText for a failed
 * file, the platform's socket text for a socket error, and the state's own description otherwise,
 * with one exception for a connection closed unanswered. Nothing is stored between calls, so their
 * order does not matter.
 */
#include "engine/pool/TransferStatus.h"

#include "platform/http/HttpErrors.h"

// The texts are string literals, so the returned view stays valid however long the caller keeps
// it. A code without a case gets the default text: 206 does, and so does 1003 (StatusCantConnect).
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

// Both output strings are replaced whatever the state. The status code matters for Failed and
// Aborted only, the socket error for SocketError only.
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
    case TDownloadState::Aborted:
        // A stop of the program's own keeps the status it had; this code is
        // left only by a server that took the connection and closed it
        // without an answer, which nobody aborted.
        description = statusCode == StatusAborted
                          ? "The server closed the connection without an answer."
                          : DownloadStateDescription(state);
        break;
    default:
        description = DownloadStateDescription(state);
        break;
    }
}
