#include "platform/http/HttpErrors.h"

#include <curl/curl.h>
#include <system_error>

namespace platform {

const char* HttpFailureName(HttpFailure failure) {
    switch (failure) {
    case HttpFailure::None:
        return "None";
    case HttpFailure::Aborted:
        return "Aborted";
    case HttpFailure::CantResolve:
        return "CantResolve";
    case HttpFailure::CantConnect:
        return "CantConnect";
    case HttpFailure::ConnectError:
        return "ConnectError";
    case HttpFailure::TimedOut:
        return "TimedOut";
    case HttpFailure::WriteError:
        return "WriteError";
    }
    return "?";
}

std::string SocketErrorText(int code) {
    return std::system_category().message(code);
}

HttpFailure FailureFromCurlCode(int curlCode, bool headerReceived) {
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK:
        return HttpFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpFailure::CantResolve;
    case CURLE_COULDNT_CONNECT:
        return HttpFailure::CantConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure::TimedOut;
    case CURLE_WRITE_ERROR:
        return HttpFailure::WriteError;
    case CURLE_GOT_NOTHING:
        return HttpFailure::CantConnect;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        // The connection went away under the request: before any answer this
        // is a server that could not be talked to, afterwards a cut-off body.
        return headerReceived ? HttpFailure::Aborted : HttpFailure::CantConnect;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpFailure::Aborted;
    default:
        return HttpFailure::ConnectError;
    }
}

} // namespace platform
