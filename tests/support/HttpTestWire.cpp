/*
 * Turns received bytes into requests, and scripted responses into lists of Send, Wait, Close and
 * Stall steps; it touches no socket itself. ParseRequest takes one complete request off the front
 * of a buffer. BuildSteps then settles the answer in a fixed order: login, stall or hangup, 304,
 * byte range, connection handling, and last the headers and the paced or cut-off body. Nothing is
 * kept between calls, so the same request and response give the same steps, and a caller may build
 * them just to learn the outcome.
 */
#include "tests/support/HttpTestWire.h"

#include <openssl/evp.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <iomanip>
#include <locale>
#include <optional>
#include <sstream>

namespace testsupport {

namespace {

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values, which a plain char can hold, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Strips spaces and tabs at both ends; text made only of these becomes empty.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Seconds since 1970 of an HTTP date in its preferred form ("Sun, 06 Nov
// 1994 08:49:37 GMT"); nothing for any other text.
std::optional<std::time_t> HttpDateSeconds(const std::string& text) {
    std::tm tm{};
    std::istringstream in(text);
    // Day and month names are parsed by locale, and HTTP dates are English whatever the process
    // has set.
    in.imbue(std::locale::classic());
    in >> std::get_time(&tm, "%a, %d %b %Y %H:%M:%S GMT");
    if (in.fail()) {
        return std::nullopt;
    }
    // timegm reads the fields as UTC; mktime would shift them by the local time zone.
    return timegm(&tm);
}

// Whether the answer to request is "304 Not Modified": the request names a
// date of the response's Last-Modified or later.
bool NotModified(const HttpTestRequest& request, const HttpHeaders& headers) {
    if ((request.Method != "GET" && request.Method != "HEAD") ||
        !request.HasHeader("If-Modified-Since")) {
        return false;
    }
    // The first Last-Modified header decides. Equal dates count as unchanged, and a date that
    // can't be read on either side means the file is sent in full.
    for (const auto& [name, value] : headers) {
        if (EqualsIgnoringCase(name, "Last-Modified")) {
            const auto modified = HttpDateSeconds(value);
            const auto since = HttpDateSeconds(request.Header("If-Modified-Since"));
            return modified && since && *modified <= *since;
        }
    }
    return false;
}

// Codes not listed get the placeholder "Status", so the status line still has a reason.
std::string StandardReason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The whole text must be one number that fits: "", "12x" and an overflowing value all fail. value
// may have changed even then, as "12x" leaves 12 in it.
bool ParseNumber(const std::string& text, std::int64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// "bytes=a-b", "bytes=a-" or "bytes=-n" against a body of size total.
bool ParseRange(const std::string& header, std::int64_t total, std::int64_t& first,
                std::int64_t& last) {
    const std::string prefix = "bytes=";
    if (header.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const std::string range = header.substr(prefix.size());
    const auto dash = range.find('-');
    // A list of several ranges is refused, which BuildSteps answers with 416.
    if (dash == std::string::npos || range.find(',') != std::string::npos) {
        return false;
    }
    const std::string a = range.substr(0, dash);
    const std::string b = range.substr(dash + 1);
    if (a.empty()) {
        std::int64_t suffix = 0;
        if (!ParseNumber(b, suffix) || suffix <= 0) {
            return false;
        }
        // The last n bytes: of 10 bytes, "bytes=-3" gives 7 to 9, and "bytes=-20" gives the whole
        // body, 0 to 9.
        first = suffix >= total ? 0 : total - suffix;
        last = total - 1;
    } else {
        if (!ParseNumber(a, first)) {
            return false;
        }
        // An open end runs to the last byte, and an end beyond the body is pulled back: of 10
        // bytes, "bytes=4-" and "bytes=4-99" both give 4 to 9.
        last = total - 1;
        if (!b.empty() && (!ParseNumber(b, last) || last < first)) {
            return false;
        }
        if (last >= total) {
            last = total - 1;
        }
    }
    // A start at or past the end can't be satisfied; this also refuses every range of an empty
    // body.
    return first < total;
}

} // namespace

// The first header of that name wins. A missing header and an empty one both give an empty string;
// HasHeader tells them apart.
std::string HttpTestRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : Headers) {
        if (EqualsIgnoringCase(key, name)) {
            return value;
        }
    }
    return {};
}

bool HttpTestRequest::HasHeader(const std::string& name) const {
    for (const auto& header : Headers) {
        if (EqualsIgnoringCase(header.first, name)) {
            return true;
        }
    }
    return false;
}

HttpTestResponse HttpTestResponse::Redirect(int status, const std::string& location) {
    HttpTestResponse response;
    response.Status = status;
    response.Headers.emplace_back("Location", location);
    response.Headers.emplace_back("Content-Type", "text/html");
    response.Body = "<a href=\"" + location + "\">moved</a>";
    return response;
}

// Leaves Status at its default; callers that want an error page set it afterwards.
HttpTestResponse HttpTestResponse::Text(const std::string& body, const std::string& type) {
    HttpTestResponse response;
    response.Headers.emplace_back("Content-Type", type);
    response.Body = body;
    return response;
}

namespace wire {

std::string Base64(const std::string& text) {
    // Four characters for every three bytes begun, plus one for the null that EVP_EncodeBlock
    // appends. Four bytes of text need 8 + 1; the call returns 8, and the resize drops the null.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Leaves buffer untouched until headers and body are all there, so the caller can append more
// bytes and try again. Bytes behind the request stay for the next call.
std::optional<HttpTestRequest> ParseRequest(std::string& buffer) {
    const auto headerEnd = buffer.find("\r\n\r\n");
    if (headerEnd == std::string::npos) {
        return std::nullopt;
    }
    HttpTestRequest request;
    std::size_t pos = 0;
    bool firstLine = true;
    while (pos < headerEnd) {
        // The last header line ends at headerEnd itself, so a line end is found for every line,
        // and pos then passes headerEnd and stops the loop.
        auto eol = buffer.find("\r\n", pos);
        const std::string line = buffer.substr(pos, eol - pos);
        pos = eol + 2;
        if (firstLine) {
            firstLine = false;
            const auto a = line.find(' ');
            const auto b = line.find(' ', a + 1);
            request.Method = line.substr(0, a);
            // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters
            // from 4. Without a second space it runs to the end of the line.
            request.Target = line.substr(a + 1, b == std::string::npos ? b : b - a - 1);
            continue;
        }
        // Splitting at the first colon keeps later ones in the value, such as the port in a Host
        // header. Lines without a colon are skipped.
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            request.Headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
    }
    std::int64_t length = 0;
    const std::string lengthText = request.Header("Content-Length");
    if (!lengthText.empty() && !ParseNumber(lengthText, length)) {
        // ParseNumber may have left a partial number behind; a length that can't be read counts as
        // no body.
        length = 0;
    }
    // The 4 is the blank line's "\r\n\r\n", which separates headers from body.
    const std::size_t total = headerEnd + 4 + static_cast<std::size_t>(length);
    if (buffer.size() < total) {
        return std::nullopt;
    }
    request.Body = buffer.substr(headerEnd + 4, static_cast<std::size_t>(length));
    buffer.erase(0, total);

    std::string path = request.Target;
    // An absolute target, as clients send to a proxy, loses its scheme and host; with no slash
    // after the host the path is "/". Target keeps the text as received, while Path also loses the
    // query.
    const auto scheme = path.find("://");
    if (scheme != std::string::npos) {
        const auto slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    request.Path = path.substr(0, path.find('?'));
    return request;
}

std::vector<Step> BuildSteps(const HttpTestRequest& request, const HttpTestResponse& script,
                             bool& keepAlive) {
    HttpTestResponse response = script;
    // The expected header is encoded and compared as exact text. An empty User means no login is
    // asked for.
    if (!response.User.empty() && request.Header("Authorization") !=
                                      "Basic " + Base64(response.User + ":" + response.Password)) {
        HttpTestResponse challenge = HttpTestResponse::Text("login required");
        challenge.Status = 401;
        challenge.Headers.emplace_back("WWW-Authenticate", "Basic realm=\"tests\"");
        // Of the scripted response only KeepAlive carries over, so its delays, cuts and ranges
        // don't apply to the challenge.
        challenge.KeepAlive = response.KeepAlive;
        response = challenge;
    }
    std::vector<Step> steps;
    // Nothing is sent in either case, and Stall wins if both are set.
    if (response.Stall || response.Hangup) {
        steps.push_back({response.Stall ? Step::Stall : Step::Close, {}, {}});
        keepAlive = false;
        return steps;
    }
    std::string body = response.Body;
    int status = response.Status;
    HttpHeaders headers = response.Headers;
    // Only a scripted 200 can turn into a 304; the Last-Modified header must already be among the
    // response's headers.
    if (response.HonourIfModifiedSince && status == 200 && NotModified(request, headers)) {
        status = 304;
    }
    // These answers never have a body (RFC 9110 6.4.1).
    const bool bodiless = status == 204 || status == 304;
    if (bodiless) {
        body.clear();
    }
    if (response.Ranges) {
        headers.emplace_back("Accept-Ranges", "bytes");
        const std::string range = request.Header("Range");
        const auto total = static_cast<std::int64_t>(body.size());
        std::int64_t first = 0;
        std::int64_t last = 0;
        bool sameVersion = true;
        // If-Range asks for the part only if the body is still the same version. An ETag is
        // preferred as the validator wherever it stands, and Last-Modified fills in only while
        // none is found. Any difference in the text means the full body with 200.
        if (response.HonourIfRange && request.HasHeader("If-Range")) {
            std::string validator;
            for (const auto& [name, value] : headers) {
                if (EqualsIgnoringCase(name, "ETag") ||
                    (validator.empty() && EqualsIgnoringCase(name, "Last-Modified"))) {
                    validator = value;
                }
            }
            sameVersion = request.Header("If-Range") == validator;
        }
        if (!range.empty() && status == 200 && sameVersion) {
            if (ParseRange(range, total, first, last)) {
                status = 206;
                headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                          std::to_string(last) + "/" +
                                                          std::to_string(total));
                body = body.substr(static_cast<std::size_t>(first),
                                   static_cast<std::size_t>(last - first + 1));
            } else {
                status = 416;
                headers.emplace_back("Content-Range", "bytes */" + std::to_string(total));
                body.clear();
            }
        }
    }
    // A body without a stated length ends only when the connection closes, so it rules out another
    // request; an answer with no body has no such need.
    keepAlive = response.KeepAlive && (!response.NoContentLength || bodiless) &&
                !EqualsIgnoringCase(request.Header("Connection"), "close");
    // A scripted reason belongs to the scripted status. Once that has become 206, 304 or 416, the
    // standard text is used.
    const std::string reason = status == response.Status && !response.Reason.empty()
                                   ? response.Reason
                                   : StandardReason(status);
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto& [name, value] : headers) {
        head += name + ": " + value + "\r\n";
    }
    if (bodiless) {
        // Neither a length nor chunks: the next answer follows at once.
    } else if (response.Chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else if (!response.NoContentLength) {
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    if (!keepAlive) {
        head += "Connection: close\r\n";
    }
    head += "\r\n";
    // Cleared only after Content-Length was written, so HEAD reports the length GET would have.
    if (request.Method == "HEAD") {
        body.clear();
    }

    if (response.Delay.count() > 0) {
        steps.push_back({Step::Wait, {}, response.Delay});
    }
    // A negative value switches this off. 0 closes before any header byte is delivered, and a
    // value beyond the head sends all of it, then closes.
    if (response.CloseInHeader >= 0) {
        steps.push_back(
            {Step::Send, head.substr(0, static_cast<std::size_t>(response.CloseInHeader)), {}});
        steps.push_back({Step::Close, {}, {}});
        keepAlive = false;
        return steps;
    }
    // Text as one piece, or byte by byte with a pause before each but the
    // first.
    auto send = [&](const std::string& text, std::chrono::milliseconds pause) {
        if (pause.count() <= 0) {
            steps.push_back({Step::Send, text, {}});
            return;
        }
        for (std::size_t pos = 0; pos < text.size(); ++pos) {
            if (pos > 0) {
                steps.push_back({Step::Wait, {}, pause});
            }
            steps.push_back({Step::Send, text.substr(pos, 1), {}});
        }
    };
    send(head, response.HeaderByteDelay);
    auto sendBody = [&](const std::string& part) {
        // Avoids a Send step with no data.
        if (part.empty()) {
            return;
        }
        if (!response.Chunked) {
            send(part, response.BodyByteDelay);
            return;
        }
        // 2500 bytes at the default size become chunks of 1000, 1000 and 500, with a pause before
        // the second and third only.
        const std::size_t size = response.ChunkSize == 0 ? 1000 : response.ChunkSize;
        for (std::size_t pos = 0; pos < part.size(); pos += size) {
            if (pos > 0 && response.ChunkDelay.count() > 0) {
                steps.push_back({Step::Wait, {}, response.ChunkDelay});
            }
            const std::string chunk = part.substr(pos, size);
            char hex[20];
            // Chunk sizes are written in hexadecimal, so 1000 bytes are announced as "3e8".
            // to_chars adds no null, which is why the string is built from hex up to end.
            auto [end, error] = std::to_chars(hex, hex + sizeof hex, chunk.size(), 16);
            (void)error;
            steps.push_back({Step::Send, std::string(hex, end) + "\r\n" + chunk + "\r\n", {}});
        }
    };
    // Negative values switch these off, and closing wins over stalling. The cut counts body bytes,
    // not chunk framing: with a cut of 1500 and the default chunk size, chunks of 1000 and 500 go
    // out. The closing chunk is left out, so the client sees an unfinished body.
    if (response.CloseAfterBody >= 0 || response.StallAfterBody >= 0) {
        const bool close = response.CloseAfterBody >= 0;
        const auto cut =
            static_cast<std::size_t>(close ? response.CloseAfterBody : response.StallAfterBody);
        sendBody(body.substr(0, cut));
        steps.push_back({close ? Step::Close : Step::Stall, {}, {}});
        keepAlive = false;
        return steps;
    }
    sendBody(body);
    // The zero-length chunk marks the end of the body, so the connection can carry another answer.
    if (response.Chunked && !bodiless) {
        steps.push_back({Step::Send, "0\r\n\r\n", {}});
    }
    // Carries out the "Connection: close" that the head announced.
    if (!keepAlive) {
        steps.push_back({Step::Close, {}, {}});
    }
    return steps;
}

} // namespace wire

} // namespace testsupport
