#pragma once

#include "tests/support/HttpTestServer.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// A web site held in memory and served by one route of a test server, as a
// static web server serves a folder: every file with a content type taken
// from its extension and a Last-Modified date, "index.html" for a path that
// ends in "/", and "304 Not Modified" for a request whose If-Modified-Since
// is not before the file's date (unless told to ignore that header). Files may be changed, added
// and removed while the server runs; a test asks afterwards what was answered.
//
// Thread-safe: the server answers on its own thread.
class HttpTestSite {
public:
    // The date every file gets unless it is given its own.
    static constexpr const char* DefaultDate = "Mon, 01 Jan 2024 00:00:00 GMT";

    // Serves every path of server that no exact route claims. The server
    // must outlive nothing of this object's: the route keeps what it needs.
    explicit HttpTestSite(HttpTestServer& server);

    // Every file below folder, at "/" + its path relative to folder. In the
    // text files (pages, style sheets, scripts, plain text) each key of
    // replacements is replaced by its value.
    void AddFolder(const std::string& folder,
                   const std::map<std::string, std::string>& replacements = {});
    // Adds or replaces one file; an empty type is taken from the extension.
    void Set(const std::string& path, std::string body,
             const std::string& lastModified = DefaultDate,
             const std::string& type = std::string());
    void Remove(const std::string& path);

    // The files whose path begins with prefix need this Basic login.
    void RequireLogin(const std::string& prefix, const std::string& user,
                      const std::string& password);
    // The answer for path carries this Set-Cookie header.
    void SetCookie(const std::string& path, const std::string& cookie);
    // path is "403 Forbidden" to a request whose Cookie header lacks cookie
    // ("name=value").
    void RequireCookie(const std::string& path, const std::string& cookie);

    // Whether If-Modified-Since is answered (the default) or ignored, as
    // some servers do.
    void SetHonourIfModifiedSince(bool honour);
    // Every answer waits this long before its status line.
    void SetDelay(std::chrono::milliseconds delay);
    // path is sent in chunks of chunkSize bytes with delay between them.
    void SetSlow(const std::string& path, std::size_t chunkSize, std::chrono::milliseconds delay);

    // Every request answered with the body of a file ("200 OK"), by path,
    // in the order they came.
    std::vector<std::string> BodiesServed() const;
    // Requests answered "304 Not Modified".
    int NotModifiedCount() const;
    void ClearCounts();

    // The content type served for a file name.
    static std::string TypeOf(const std::string& path);

    struct State;

private:
    std::shared_ptr<State> FState;
};

} // namespace testsupport
