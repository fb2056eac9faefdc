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
    case HttpFailure::Closed:
        return "Closed";
    case HttpFailure::ConnectError:
        return "ConnectError";
    case HttpFailure::TimedOut:
        return "TimedOut";
    case HttpFailure::TooSlow:
        return "TooSlow";
    case HttpFailure::WriteError:
        return "WriteError";
    }
    return "?";
}

std::string SocketErrorText(int code) {
    return std::system_category().message(code);
}

HttpFailure FailureFromCurlCode(int curlCode, bool headerReceived, bool answering) {
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK:
        return HttpFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpFailure::CantResolve;
    case CURLE_COULDNT_CONNECT:
        return HttpFailure::CantConnect;
    case CURLE_OPERATION_TIMEDOUT:
        // libcurl's only clocks here are its connect time-out and the speed
        // floor: a floor missed once the answer began is a trickle.
        return answering ? HttpFailure::TooSlow : HttpFailure::TimedOut;
    case CURLE_WRITE_ERROR:
        return HttpFailure::WriteError;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        // The connection went away under the request: the server took it, so
        // it is there (a script that crashed, a filter in front of it); before
        // any answer nothing arrived, afterwards the answer was cut off.
        return headerReceived ? HttpFailure::Aborted : HttpFailure::Closed;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpFailure::Aborted;
    default:
        return HttpFailure::ConnectError;
    }
}

} // namespace platform
