#pragma once

#include "bench/sitegen/GeneratedSite.h"
#include "tests/support/HttpTestServer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace sitegen {

// Serves a generated site from the in-process test server on 127.0.0.1: its
// poll loop answers any number of keep-alive connections at once, and a
// response's delay waits on its own connection without holding up the
// others. Every file carries the same Last-Modified date, and a request whose
// If-Modified-Since is not older gets 304 without a body, as a static file
// server answers. "/" and a folder ending in "/" give its index.html.
class SiteServer {
public:
    // Site must outlive the server. Delay comes before every answer.
    SiteServer(const GeneratedSite& Site, std::chrono::milliseconds Delay);

    int Port() const { return FServer.Port(); }
    std::string Url(const std::string& Path) const { return FServer.Url(Path); }
    int ConnectionCount() const { return FServer.ConnectionCount(); }

    // Answers given so far, by kind, and the body bytes of the full ones.
    struct Counts {
        std::int64_t Full = 0;        // 200
        std::int64_t NotModified = 0; // 304
        std::int64_t Missing = 0;     // 404
        std::int64_t BodyBytes = 0;
    };
    Counts Answered() const;

    static const char* LastModified();

private:
    testsupport::HttpTestResponse Answer(const testsupport::HttpTestRequest& Request);

    const GeneratedSite& FSite;
    std::chrono::milliseconds FDelay;
    std::atomic<std::int64_t> FFull{0}, FNotModified{0}, FMissing{0}, FBodyBytes{0};
    testsupport::HttpTestServer FServer;
};

} // namespace sitegen
