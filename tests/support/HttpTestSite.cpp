/*
 * Answers a test server's requests from a map of files held in memory. The constructor hangs one
 * wildcard route on the server, and its handler passes each request to State::Answer. The public
 * methods change or read the same State, and one mutex guards it, because requests arrive on the
 * server's thread. Answer resolves the path, attaches login, cookies and pacing, then runs
 * wire::BuildSteps once as a rehearsal to learn which status will go out. That result feeds the
 * records behind BodiesServed and NotModifiedCount.
 */
#include "tests/support/HttpTestSite.h"

#include "tests/support/FileText.h"
#include "tests/support/HttpTestWire.h"

#include <filesystem>
#include <stdexcept>

namespace testsupport {

namespace {

struct File {
    std::string Body;
    std::string Type;
    std::string LastModified;
};

// The text after the last dot, in lower case: "/x/Logo.PNG" gives "png". A dot that belongs to a
// folder does not count, so "/a.b/c" gives an empty string.
std::string Extension(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return ext;
}

// Decides which files AddFolder may rewrite. SVG is served as image/svg+xml, so it counts as
// binary here and keeps its bytes.
bool IsText(const std::string& type) {
    return type.rfind("text/", 0) == 0 || type == "application/javascript";
}

// Keys are applied one after another in map order, so a later key also matches text that an
// earlier one put in.
std::string ReplaceAll(std::string text, const std::map<std::string, std::string>& replacements) {
    for (const auto& [from, to] : replacements) {
        // An empty key matches at every position, so the loop below would not end.
        if (from.empty()) {
            continue;
        }
        // The search resumes behind the inserted value. That lets a value contain its own key: "a"
        // replaced by "aa" does not grow without end.
        for (auto pos = text.find(from); pos != std::string::npos;
             pos = text.find(from, pos + to.size())) {
            text.replace(pos, from.size(), to);
        }
    }
    return text;
}

// Whether the Cookie header holds cookie ("name=value") as one of its pairs.
bool HasCookie(const std::string& header, const std::string& cookie) {
    std::size_t pos = 0;
    // When the last pair has been read, end is the header's size and pos becomes size + 1, which
    // ends the loop.
    while (pos <= header.size()) {
        auto end = header.find(';', pos);
        if (end == std::string::npos) {
            end = header.size();
        }
        std::string pair = header.substr(pos, end - pos);
        // Only spaces in front of a pair are dropped, as in "a=1; b=2". The comparison is exact,
        // including letter case.
        const auto first = pair.find_first_not_of(' ');
        pair = first == std::string::npos ? std::string() : pair.substr(first);
        if (pair == cookie) {
            return true;
        }
        pos = end + 1;
    }
    return false;
}

} // namespace

// Owned jointly by the site and the route's handler, so it lives until both are gone. Lock guards
// every other field.
struct HttpTestSite::State {
    mutable std::mutex Lock;
    std::map<std::string, File> Files;
    std::map<std::string, std::pair<std::string, std::string>> Logins; // prefix -> user, password
    // By path; one path may set several cookies, sent in the order they were added.
    std::map<std::string, std::vector<std::string>> SetCookies;
    std::map<std::string, std::string> NeededCookies;
    bool HonourIfModifiedSince = true;
    std::chrono::milliseconds Delay{0};
    // path -> chunk size, pause between chunks
    std::map<std::string, std::pair<std::size_t, std::chrono::milliseconds>> Slow;
    std::vector<std::string> Served;
    int NotModified = 0;

    // Holds the lock from the lookup to the counting, so one answer never mixes settings from
    // before and after a change. A missing file or a folder redirect returns before the login is
    // looked at, and neither is counted.
    HttpTestResponse Answer(const HttpTestRequest& request) {
        std::string path = request.Path;
        // From here on "/docs/" is "/docs/index.html". Cookies and slow paths are looked up, and
        // bodies recorded, under that full name.
        if (!path.empty() && path.back() == '/') {
            path += "index.html";
        }
        std::lock_guard<std::mutex> guard(Lock);
        const auto file = Files.find(path);
        if (file == Files.end()) {
            if (Files.count(path + "/index.html") != 0) {
                // A folder asked for without its slash, as web servers answer.
                return HttpTestResponse::Redirect(301, request.Path + "/");
            }
            HttpTestResponse missing = HttpTestResponse::Text("not found");
            missing.Status = 404;
            return missing;
        }
        HttpTestResponse response;
        // Map order puts "/" before "/private/", and each match overwrites the one before it, so
        // the longest matching prefix decides the login. BuildSteps does the comparison with the
        // request.
        for (const auto& [prefix, login] : Logins) {
            if (path.rfind(prefix, 0) == 0) {
                response.User = login.first;
                response.Password = login.second;
            }
        }
        const auto needed = NeededCookies.find(path);
        // This answer leaves the login behind, so a request without the cookie gets 403 whether or
        // not it carries credentials.
        if (needed != NeededCookies.end() && !HasCookie(request.Header("Cookie"), needed->second)) {
            HttpTestResponse forbidden = HttpTestResponse::Text("no cookie");
            forbidden.Status = 403;
            return forbidden;
        }
        response.Headers.emplace_back("Content-Type", file->second.Type);
        response.Headers.emplace_back("Last-Modified", file->second.LastModified);
        const auto cookies = SetCookies.find(path);
        if (cookies != SetCookies.end()) {
            for (const std::string& cookie : cookies->second) {
                response.Headers.emplace_back("Set-Cookie", cookie);
            }
        }
        response.Body = file->second.Body;
        response.HonourIfModifiedSince = HonourIfModifiedSince;
        response.Delay = Delay;
        const auto slow = Slow.find(path);
        if (slow != Slow.end()) {
            response.Chunked = true;
            response.ChunkSize = slow->second.first;
            response.ChunkDelay = slow->second.second;
        }
        // What the server will answer (a login challenge, 304 or the file):
        // the decision the wire makes.
        bool keep = false;
        // The steps and keep are thrown away; only the status line is wanted. A delay puts a Wait
        // step in front, hence the search for the first Send.
        const auto steps = wire::BuildSteps(request, response, keep);
        std::string head;
        for (const wire::Step& step : steps) {
            if (step.What == wire::Step::Send) {
                head = step.Data;
                break;
            }
        }
        // A login challenge matches neither branch. A HEAD request can count as not modified, but
        // never as a body served.
        if (head.rfind("HTTP/1.1 304", 0) == 0) {
            ++NotModified;
        } else if (head.rfind("HTTP/1.1 200", 0) == 0 && request.Method == "GET") {
            Served.push_back(path);
        }
        return response;
    }
};

HttpTestSite::HttpTestSite(HttpTestServer& server) : FState(std::make_shared<State>()) {
    std::shared_ptr<State> state = FState;
    // The handler captures the shared state and not this, so the site object may be destroyed
    // while the server still uses the route.
    server.Route("/*", [state](const HttpTestRequest& request) { return state->Answer(request); });
}

void HttpTestSite::AddFolder(const std::string& folder,
                             const std::map<std::string, std::string>& replacements) {
    namespace fs = std::filesystem;
    // A mistyped folder stops the test here instead of yielding a site that answers 404 to
    // everything.
    if (!fs::is_directory(folder)) {
        throw std::runtime_error("test site: no folder " + folder);
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        // generic_string uses "/" on every platform, as the request paths do: css/a.css below
        // folder becomes "/css/a.css".
        const std::string path = "/" + fs::relative(entry.path(), folder).generic_string();
        std::string body = ReadFileText(entry.path().string());
        const std::string type = TypeOf(path);
        // Set takes the lock for each file, so a request may be answered while the folder is only
        // partly loaded.
        Set(path, IsText(type) ? ReplaceAll(std::move(body), replacements) : std::move(body),
            DefaultDate, type);
    }
}

void HttpTestSite::Set(const std::string& path, std::string body, const std::string& lastModified,
                       const std::string& type) {
    std::lock_guard<std::mutex> guard(FState->Lock);
    FState->Files[path] = File{std::move(body), type.empty() ? TypeOf(path) : type, lastModified};
}

// An unknown path is ignored. Cookie and pacing settings stay behind and apply again if the path
// is added later.
void HttpTestSite::Remove(const std::string& path) {
    std::lock_guard<std::mutex> guard(FState->Lock);
    FState->Files.erase(path);
}

// A second call with the same prefix replaces its login.
void HttpTestSite::RequireLogin(const std::string& prefix, const std::string& user,
                                const std::string& password) {
    std::lock_guard<std::mutex> guard(FState->Lock);
    FState->Logins[prefix] = {user, password};
}

// Adds to the cookies of the path, where RequireCookie below keeps just the last one given.
void HttpTestSite::SetCookie(const std::string& path, const std::string& cookie) {
    std::lock_guard<std::mutex> guard(FState->Lock);
    FState->SetCookies[path].push_back(cookie);
}

void HttpTestSite::RequireCookie(const std::string& path, const std::string& cookie) {
    std::lock_guard<std::mutex> guard(FState->Lock);
    FState->NeededCookies[path] = cookie;
}

void HttpTestSite::SetHonourIfModifiedSince(bool honour) {
    std::lock_guard<std::mutex> guard(FState->Lock);
    FState->HonourIfModifiedSince = honour;
}

void HttpTestSite::SetDelay(std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> guard(FState->Lock);
    FState->Delay = delay;
}

// A chunkSize of 0 makes BuildSteps use 1000 bytes.
void HttpTestSite::SetSlow(const std::string& path, std::size_t chunkSize,
                           std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> guard(FState->Lock);
    FState->Slow[path] = {chunkSize, delay};
}

// Returns a copy made under the lock, so the caller can walk it while the server goes on
// answering.
std::vector<std::string> HttpTestSite::BodiesServed() const {
    std::lock_guard<std::mutex> guard(FState->Lock);
    return FState->Served;
}

int HttpTestSite::NotModifiedCount() const {
    std::lock_guard<std::mutex> guard(FState->Lock);
    return FState->NotModified;
}

void HttpTestSite::ClearCounts() {
    std::lock_guard<std::mutex> guard(FState->Lock);
    FState->Served.clear();
    FState->NotModified = 0;
}

std::string HttpTestSite::TypeOf(const std::string& path) {
    static const std::map<std::string, std::string> types = {
        {"html", "text/html"},    {"htm", "text/html"},
        {"css", "text/css"},      {"js", "application/javascript"},
        {"txt", "text/plain"},    {"png", "image/png"},
        {"gif", "image/gif"},     {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},   {"ico", "image/x-icon"},
        {"svg", "image/svg+xml"}, {"pdf", "application/pdf"}};
    // Unknown and missing extensions fall back to a plain binary type, which AddFolder leaves
    // unchanged.
    const auto found = types.find(Extension(path));
    return found == types.end() ? "application/octet-stream" : found->second;
}

} // namespace testsupport
