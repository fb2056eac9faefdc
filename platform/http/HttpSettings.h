#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

enum class SocksVersion { Socks4, Socks4A, Socks5 };

// Everything a request is sent with. The owner sets these before each start;
// they stay as they are between transfers.
struct HttpRequestSettings {
    std::string Url; // http or https only
    std::string Referer;
    std::string UserAgent;
    std::string Cookie; // the value of the Cookie header, as the cookie store made it

    // Byte range: from RangeBegin to RangeEnd, or to the end of the file when
    // RangeEnd is -1. Both -1 asks for the whole file. A range without its
    // begin, or one that ends before it begins, is refused (the transfer fails
    // with ConnectError): nothing here asks for "the last N bytes".
    std::int64_t RangeBegin = -1;
    std::int64_t RangeEnd = -1;
    // Validator (an entity tag or a Last-Modified date, as the server sent
    // it) of the version whose range is asked for, sent as If-Range: a server
    // whose file changed answers with the whole file instead of the range.
    std::string IfRange;
    // Date of the copy the owner already has, as an HTTP date ("Sun, 06 Nov
    // 1994 08:49:37 GMT"), sent as If-Modified-Since with every request of
    // the transfer: a server whose file has not changed since answers "304
    // Not Modified" without a body, and the connection stays open for the
    // next request. Empty sends none.
    std::string IfModifiedSince;

    // Whether a redirection is followed. It is read when OnRelocation has
    // returned, so the handler may decide for the redirection it announces.
    bool FollowRelocations = true;

    // Login at the server, answered with Basic or NTLM when the server asks
    // for it. Sent only to the scheme, host and port of Url.
    std::string Username;
    std::string Password;

    // HTTP proxy; an empty host means none. Proxy settings come from here
    // only: the proxy variables of the environment (http_proxy, NO_PROXY, ...)
    // are never used.
    std::string ProxyHost;
    int ProxyPort = 80;
    std::string ProxyUsername;
    std::string ProxyPassword;

    // SOCKS server, used in front of the HTTP proxy when both are set. The
    // login is sent only when SocksAuthentication is on.
    std::string SocksServer;
    int SocksPort = 1080;
    SocksVersion SocksLevel = SocksVersion::Socks5;
    bool SocksAuthentication = false;
    std::string SocksUsercode;
    std::string SocksPassword;

    // A transfer that shows no progress for this long ends as TimedOut; 0
    // means no time-out.
    std::chrono::milliseconds TimeOut{0};
    // A transfer slower than this many bytes a second over a whole window
    // ends as TimedOut too: a server that trickles a byte now and then
    // (header or body) is never idle, yet never done. 0 means no floor.
    std::int64_t LowSpeedLimit = 256;
    // That window; 0 takes TimeOut (in whole seconds, at least one). An
    // owner that watches the idle time itself (TimeOut 0) gives it here, or
    // the floor is off along with the layer's idle check.
    std::chrono::seconds LowSpeedTime{0};
};

// The window of the speed floor the settings ask for; 0 when there is none.
std::chrono::seconds LowSpeedWindow(const HttpRequestSettings& settings);

// Whether two absolute http or https addresses share scheme, host and port:
// the origin a login or a cookie belongs to (false when either is not such an
// address).
bool SameHttpOrigin(const std::string& a, const std::string& b);

// Adds a file of PEM certificates that TLS peers may chain to, besides the
// system's authorities (tests use their own authority). Empty removes it.
void SetHttpExtraCaFile(const std::string& path);
const std::string& HttpExtraCaFile();

} // namespace platform
