/*
 * Turns the request settings and one request into a configured libcurl easy handle and passes what
 * libcurl reports on to the transfer's owner. The constructor takes a handle, then Configure and
 * SetProxies set its options; the destructor returns it. The three static callbacks get the object
 * back from their user pointer and call the owner, which may give the transfer up during that very
 * call. They therefore look at FOwner again afterwards and tell libcurl to stop when it is null.
 */
#include "platform/http/CurlTransfer.h"

#include "platform/http/CurlMulti.h"
#include "platform/http/HttpUrl.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <new>

namespace platform {

// Zero means no speed check. Without a LowSpeedTime the idle time-out serves as the window,
// rounded up to whole seconds because libcurl counts in seconds: 1500 ms gives 2, and 200 ms gives
// 1 rather than a 0 that would switch the check off. HttpClient calls this too, so its error text
// names the window that was really used.
std::chrono::seconds LowSpeedWindow(const HttpRequestSettings& settings) {
    if (settings.LowSpeedLimit <= 0) {
        return std::chrono::seconds(0);
    }
    return settings.LowSpeedTime.count() > 0
               ? settings.LowSpeedTime
               : std::chrono::ceil<std::chrono::seconds>(settings.TimeOut);
}

} // namespace platform

namespace platform::detail {

namespace {

std::atomic<std::uint64_t> gNextSerial{1};

// Percent-encodes text for use inside a proxy URL. The result is copied so that libcurl's own
// buffer can be freed here with curl_free.
std::string Escaped(CURL* easy, const std::string& text) {
    char* escaped = curl_easy_escape(easy, text.c_str(), static_cast<int>(text.size()));
    if (escaped == nullptr) {
        throw std::bad_alloc();
    }
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

// A negative end leaves the range open: 0 and 499 give "0-499", 500 and -1 give "500-".
std::string RangeText(std::int64_t begin, std::int64_t end) {
    std::string range = std::to_string(begin);
    range += '-';
    if (end >= 0) {
        range += std::to_string(end);
    }
    return range;
}

// Authentication methods answered when a server or proxy asks: Basic and NTLM.
constexpr unsigned long kAuthMethods = CURLAUTH_BASIC | CURLAUTH_NTLM;

} // namespace

// The request is moved into FRequest before Configure runs, because libcurl keeps a pointer to the
// body and needs it at its final address.
CurlTransfer::CurlTransfer(CurlTransferOwner* owner, const HttpRequestSettings& settings,
                           CurlRequest request)
    : FEasy(CurlMulti::TakeEasy()), FOwner(owner), FSerial(gNextSerial++),
      FRequest(std::move(request)) {
    if (FEasy == nullptr) {
        throw std::bad_alloc();
    }
    Configure(settings);
}

// The handle still refers to FHeaders, so it is given back before the list is freed. The transfer
// must have left the multi handle by then.
CurlTransfer::~CurlTransfer() {
    CurlMulti::GiveBackEasy(FEasy);
    curl_slist_free_all(FHeaders);
}

// Relies on TakeEasy returning a handle with default options: the settings skipped by the
// conditions below are not reset here, so a value left from an earlier request would stay in
// force.
void CurlTransfer::Configure(const HttpRequestSettings& settings) {
    CURL* e = FEasy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, FError);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_URL, FRequest.Url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Redirections are followed by HttpClient, which makes a new CurlTransfer for each hop and
    // decides there whether login and cookie go along.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    const std::chrono::seconds window = LowSpeedWindow(settings);
    if (window.count() > 0) {
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(settings.LowSpeedLimit));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(window.count()));
    }
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!HttpExtraCaFile().empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, HttpExtraCaFile().c_str());
    }

    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlTransfer::HeaderCallback);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransfer::WriteCallback);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &CurlTransfer::PrereqCallback);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);

    if (!settings.UserAgent.empty()) {
        // The temporary string may die after this statement, since libcurl copies string options.
        // The POST body and the header list further down are exceptions.
        curl_easy_setopt(e, CURLOPT_USERAGENT, HeaderSafe(settings.UserAgent).c_str());
    }
    if (!settings.Referer.empty()) {
        curl_easy_setopt(e, CURLOPT_REFERER, HeaderSafe(settings.Referer).c_str());
    }
    if (FRequest.SendCookie && !settings.Cookie.empty()) {
        curl_easy_setopt(e, CURLOPT_COOKIE, HeaderSafe(settings.Cookie).c_str());
    }
    // The layer checked the range before: it has its begin.
    if (settings.RangeBegin >= 0) {
        curl_easy_setopt(e, CURLOPT_RANGE,
                         RangeText(settings.RangeBegin, settings.RangeEnd).c_str());
        // If-Range only has a meaning together with a range, so it is left out when the whole file
        // is requested.
        if (!settings.IfRange.empty()) {
            FHeaders =
                curl_slist_append(FHeaders, ("If-Range: " + HeaderSafe(settings.IfRange)).c_str());
        }
    }
    if (!settings.IfModifiedSince.empty()) {
        FHeaders = curl_slist_append(
            FHeaders, ("If-Modified-Since: " + HeaderSafe(settings.IfModifiedSince)).c_str());
    }
    // A POST body goes out at once instead of waiting for "100 Continue".
    FHeaders = curl_slist_append(FHeaders, "Expect:");
    // libcurl stores only the pointer to this list, so it has to be complete here and stay
    // allocated until the destructor.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, FHeaders);

    if (FRequest.IsPost) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes; otherwise libcurl would measure it
        // with strlen. The body itself is not copied and stays in FRequest.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(FRequest.Body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, FRequest.Body.data());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (FRequest.SendLogin && !settings.Username.empty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, settings.Username.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, settings.Password.c_str());
        // With Basic as the sole method libcurl sends the login in the first request. With several
        // methods it waits for the server's challenge to choose one.
        curl_easy_setopt(e, CURLOPT_HTTPAUTH,
                         FRequest.BasicAtOnce ? static_cast<unsigned long>(CURLAUTH_BASIC)
                                              : kAuthMethods);
    }
    SetProxies(settings);
}

// Chooses between four routes: HTTP proxy, HTTP proxy reached through SOCKS, SOCKS alone, or
// direct. An empty socks string stands for no SOCKS server.
void CurlTransfer::SetProxies(const HttpRequestSettings& settings) {
    CURL* e = FEasy;
    // No host bypasses the proxy settings given here: without this, NO_PROXY
    // of the environment would send requests around the configured proxy or
    // SOCKS server.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");
    std::string socks;
    if (!settings.SocksServer.empty()) {
        switch (settings.SocksLevel) {
        case SocksVersion::Socks4:
            socks = "socks4://";
            break;
        case SocksVersion::Socks4A:
            socks = "socks4a://";
            break;
        case SocksVersion::Socks5:
            // With socks5h and socks4a the SOCKS server resolves the host name; with plain socks4
            // it is resolved locally.
            socks = "socks5h://";
            break;
        }
        if (settings.SocksAuthentication && !settings.SocksUsercode.empty()) {
            socks += Escaped(e, settings.SocksUsercode);
            if (settings.SocksLevel == SocksVersion::Socks5) {
                socks += ':' + Escaped(e, settings.SocksPassword);
            }
            socks += '@';
        }
        socks += settings.SocksServer + ':' + std::to_string(settings.SocksPort);
    }
    if (!settings.ProxyHost.empty()) {
        curl_easy_setopt(e, CURLOPT_PROXY, settings.ProxyHost.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYPORT, static_cast<long>(settings.ProxyPort));
        curl_easy_setopt(e, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        if (!settings.ProxyUsername.empty()) {
            // These options take the plain text, unlike the login inside the SOCKS URL, so nothing
            // is escaped.
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, settings.ProxyUsername.c_str());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, settings.ProxyPassword.c_str());
            curl_easy_setopt(e, CURLOPT_PROXYAUTH, kAuthMethods);
        }
        if (!socks.empty()) {
            // The connection goes to the SOCKS server first and from there to the HTTP proxy.
            curl_easy_setopt(e, CURLOPT_PRE_PROXY, socks.c_str());
        }
        // The proxy's answer to CONNECT is not part of the response.
        curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    } else if (!socks.empty()) {
        curl_easy_setopt(e, CURLOPT_PROXY, socks.c_str());
    } else {
        // An empty proxy keeps http_proxy and its kin of the environment out.
        curl_easy_setopt(e, CURLOPT_PROXY, "");
    }
}

// Reads from the easy handle, so it must be called before the transfer is released, as
// HttpClient's Done does. Gives 0 when no error was recorded.
int CurlTransfer::OsErrno() const {
    long error = 0;
    curl_easy_getinfo(FEasy, CURLINFO_OS_ERRNO, &error);
    return static_cast<int>(error);
}

std::size_t CurlTransfer::HeaderCallback(char* data, std::size_t size, std::size_t count,
                                         void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const std::size_t length = size * count;
    std::string_view line(data, length);
    // The line end is cut off, so the blank line closing a header reaches the owner as an empty
    // view. The view points into libcurl's buffer and holds only during the call.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    if (transfer->FOwner == nullptr || !transfer->FOwner->Header(*transfer, line) ||
        transfer->FOwner == nullptr) {
        // A count other than the length received makes libcurl end the transfer.
        return 0;
    }
    return length;
}

std::size_t CurlTransfer::WriteCallback(char* data, std::size_t size, std::size_t count,
                                        void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const std::size_t length = size * count;
    if (transfer->FOwner == nullptr ||
        !transfer->FOwner->Write(*transfer, std::string_view(data, length)) ||
        transfer->FOwner == nullptr) {
        // This value cannot be mistaken for a byte count, not even for an empty block, where 0
        // would mean success.
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

// Runs once a connection is ready, new or reused, and before the request is sent. Connected
// returns nothing, so a transfer given up inside it shows only in the cleared owner; aborting then
// keeps the request from going out.
int CurlTransfer::PrereqCallback(void* self, char*, char*, int, int) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    if (transfer->FOwner != nullptr) {
        transfer->FOwner->Connected(*transfer);
    }
    return transfer->FOwner == nullptr ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

} // namespace platform::detail
