#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// One request as the test server received it.
struct HttpTestRequest {
    std::string Method;
    std::string Target; // as sent: a path, or an absolute address sent to a proxy
    std::string Path;   // Target's path without the query
    HttpHeaders Headers;
    std::string Body;
    std::string LocalAddress; // the server address it came in on: "127.0.0.1" or "127.0.0.2"
    int Connection = 0;       // serial number of its connection, to see keep-alive
    std::string SocksTarget;  // "host:port" asked for through the SOCKS5 port
    std::string SocksUser;    // login given at the SOCKS5 port
    bool TlsResumed = false;  // its TLS connection resumed an earlier session

    // First header of that name, ASCII case ignored; empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

// What a route answers. The defaults give "200 OK" with the body and a
// Content-Length, on a connection that stays open.
struct HttpTestResponse {
    int Status = 200;
    std::string Reason; // empty: the usual phrase of the status
    HttpHeaders Headers;
    std::string Body;
    bool Chunked = false; // send the body in chunks of ChunkSize
    std::size_t ChunkSize = 1000;
    std::chrono::milliseconds ChunkDelay{0}; // before each chunk after the first
    // A server that trickles: the header, or the body, goes out one byte at
    // a time with this pause before each byte after the first.
    std::chrono::milliseconds HeaderByteDelay{0};
    std::chrono::milliseconds BodyByteDelay{0};
    bool Ranges = false; // answer a Range request with 206; otherwise 200 and all
    // With Ranges: an If-Range that is not this response's ETag (or, without
    // one, its Last-Modified) gets the whole body with 200, as RFC 9110 says.
    bool HonourIfRange = true;
    // A GET or HEAD whose If-Modified-Since is not before this response's
    // Last-Modified gets "304 Not Modified" without a body (RFC 9110 13.1.3);
    // otherwise the header is ignored, as some servers do.
    bool HonourIfModifiedSince = false;
    bool KeepAlive = true;              // false: "Connection: close" and close after the answer
    bool NoContentLength = false;       // the body ends when the connection closes
    std::chrono::milliseconds Delay{0}; // before the status line
    bool Stall = false;                 // never answer
    bool Hangup = false;                // close the connection without answering
    std::int64_t StallAfterBody = -1;   // send the header and this many body bytes, then nothing
    std::int64_t CloseAfterBody = -1;   // send the header and this many body bytes, then close
    std::int64_t CloseInHeader = -1;    // send this many bytes of the header, then close
    std::string User, Password;         // Basic login the route requires

    static HttpTestResponse Redirect(int status, const std::string& location);
    static HttpTestResponse Text(const std::string& body, const std::string& type = "text/plain");
};

using HttpTestHandler = std::function<HttpTestResponse(const HttpTestRequest&)>;

// An HTTP/1.1 server inside the test process, on 127.0.0.1 (and 127.0.0.2
// where the loopback allows, with the same port) at a port the system picks.
// It runs on a thread of its own with poll(), independent of any event loop
// of the code under test, serves many keep-alive connections at once, and
// logs every request. With Tls it speaks only HTTPS, with a certificate of a
// test authority made at run time (CaFile()). It also acts as an HTTP proxy
// (requests in absolute form are served from the same routes) and, when
// asked, listens on a second port as a SOCKS5 server that leads to itself.
class HttpTestServer {
public:
    struct Options {
        bool Tls = false;
        bool Socks5 = false;
        std::string SocksUser, SocksPassword; // the SOCKS5 login required, if any
        std::string ProxyUser, ProxyPassword; // Basic login required of proxy requests, if any
        // The port to listen on (0: one the system picks), so that a server
        // can come back where another one stopped.
        int Port = 0;
    };

    HttpTestServer();
    explicit HttpTestServer(Options options);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Routes match the path without the query. A path ending in "*" matches
    // every path that begins with the rest (the longest such prefix wins).
    // Unknown paths get 404.
    void Route(const std::string& path, HttpTestResponse response);
    void Route(const std::string& path, HttpTestHandler handler);

    int Port() const;
    int SocksPort() const;
    bool HasOtherHost() const;                               // 127.0.0.2 is served too
    std::string Url(const std::string& path) const;          // on 127.0.0.1
    std::string OtherHostUrl(const std::string& path) const; // on 127.0.0.2
    std::string CaFile() const; // PEM file of the test authority (Tls only)

    std::vector<HttpTestRequest> Requests() const;
    std::size_t RequestCount() const;
    int ConnectionCount() const; // connections accepted so far
    void ClearRequests();

    struct Impl;

private:
    std::unique_ptr<Impl> FImpl;
};

} // namespace testsupport
