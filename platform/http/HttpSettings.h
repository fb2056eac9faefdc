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

    // Byte range; -1 leaves that end open. Both -1 asks for the whole file.
    std::int64_t RangeBegin = -1;
    std::int64_t RangeEnd = -1;

    // Login at the server, answered with Basic or NTLM when the server asks
    // for it. Sent only to the scheme, host and port of Url.
    std::string Username;
    std::string Password;

    // HTTP proxy; an empty host means none (proxy variables of the
    // environment are never used).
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
};

// Adds a file of PEM certificates that TLS peers may chain to, besides the
// system's authorities (tests use their own authority). Empty removes it.
void SetHttpExtraCaFile(const std::string& path);
const std::string& HttpExtraCaFile();

} // namespace platform
