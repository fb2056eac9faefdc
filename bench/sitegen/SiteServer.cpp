#include "bench/sitegen/SiteServer.h"

#include "foundation/DateUtil.h"
#include "foundation/Exception.h"
#include "foundation/UrlEscape.h"

namespace sitegen {

namespace {

constexpr const char* Modified = "Mon, 01 Jun 2026 12:00:00 GMT";

// The request's If-Modified-Since, when it holds a date no older than the
// files'.
bool NotModifiedSince(const testsupport::HttpTestRequest& Request) {
    const std::string Since = Request.Header("If-Modified-Since");
    if (Since.empty())
        return false;
    try {
        return InternetStrToDateTime(Since) >= InternetStrToDateTime(Modified);
    } catch (const Exception&) {
        return false; // an unreadable date is ignored (RFC 9110 13.1.3)
    }
}

} // namespace

SiteServer::SiteServer(const GeneratedSite& Site, std::chrono::milliseconds Delay)
    : FSite(Site), FDelay(Delay) {
    FServer.Route("/*",
                  [this](const testsupport::HttpTestRequest& Request) { return Answer(Request); });
}

const char* SiteServer::LastModified() {
    return Modified;
}

SiteServer::Counts SiteServer::Answered() const {
    return Counts{FFull.load(), FNotModified.load(), FMissing.load(), FBodyBytes.load()};
}

testsupport::HttpTestResponse SiteServer::Answer(const testsupport::HttpTestRequest& Request) {
    // The server keeps every request for tests to look at; a long benchmark
    // has no use for them.
    if ((FFull + FNotModified + FMissing) % 1000 == 999)
        FServer.ClearRequests();
    std::string Path = Request.Path;
    if (!Path.empty() && Path.back() == '/')
        Path += "index.html";
    testsupport::HttpTestResponse Response;
    Response.Delay = FDelay;
    const SiteFile* File = FSite.Find(Path);
    // Names of a real tree may hold blanks and the like, asked for encoded.
    if (File == nullptr && Path.find('%') != std::string::npos)
        File = FSite.Find(UnQuoteChars(Path));
    if (File == nullptr) {
        ++FMissing;
        Response.Status = 404;
        Response.Headers.emplace_back("Content-Type", "text/html");
        Response.Body = "<html><body>Not found</body></html>";
        return Response;
    }
    Response.Headers.emplace_back("Last-Modified", Modified);
    if (NotModifiedSince(Request)) {
        ++FNotModified;
        Response.Status = 304;
        return Response;
    }
    ++FFull;
    FBodyBytes += static_cast<std::int64_t>(File->Body.size());
    Response.Headers.emplace_back("Content-Type", File->Type);
    Response.Body = File->Body;
    return Response;
}

} // namespace sitegen
