#pragma once

#include "platform/http/HttpErrors.h"
#include "platform/http/HttpSettings.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class HttpState {
    Ready,         // no transfer
    Connecting,    // resolving, connecting, TLS and proxy handshakes
    WaitingHeader, // request sent, response header not complete
    WaitingBody,   // header complete, body being received
};

// One asynchronous HTTP/1.1 client, reused transfer after transfer. All work
// runs on the thread of the Qt event loop (the main thread); nothing blocks
// it. A transfer goes through these events, each raised on that thread:
//
//   OnStateChange  whenever State() changes, except the change Get and Post
//                  make themselves;
//   OnCookie       for each Set-Cookie line, with the address that sent it;
//   OnHeaderEnd    when a response header is complete and its body is about
//                  to be read (for a redirecting response too; a 401 or 407
//                  that the login answers is not a response of its own);
//   OnRelocation   when a redirecting response has been read to its end (its
//                  body is thrown away; past 64 KiB the connection is closed
//                  instead of reading on); the client then requests the new
//                  address itself (at most 20 times per transfer), unless
//                  Settings.FollowRelocations is false once the handler has
//                  returned: the transfer then ends with the redirecting
//                  response as its answer;
//   OnData         for each block of body bytes of the final response;
//   OnRequestDone  once at the end, after State() went back to Ready.
//
// Stop may be called at any time, from any of these events included. It ends
// the transfer before it returns: OnStateChange and OnRequestDone (failure
// Aborted) are raised from inside Stop, and nothing of the stopped transfer
// is raised afterwards, so an owner that records its own end state sets it
// before it calls Stop. A new transfer may be started from OnRequestDone.
//
// The client never writes anything itself: body bytes go to OnData only, so
// no answer of a server can choose where they end up. An exception escaping
// OnData ends the transfer with failure WriteError, its message kept as
// ErrorMessage(). One escaping another event handler ends the transfer as
// Aborted (message kept likewise); one escaping OnRequestDone is dropped.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpRequestSettings Settings;

    // Start a transfer with the current settings. Throws std::logic_error
    // when one is running already. Even a transfer that fails at once (an
    // address that is not http or https, a name under .invalid) ends later
    // from the event loop, never inside Get or Post.
    void Get();
    void Post(std::string body);
    void Stop();

    HttpState State() const;
    bool IsBusy() const { return State() != HttpState::Ready; }

    // The address of the request now running (or last run): Settings.Url, or
    // the last relocation target followed.
    const std::string& Url() const;
    // Relocations announced in this transfer.
    int RelocationCount() const;
    // When the transfer last made progress: a connection, a header line, a
    // block of body bytes (those of a redirection thrown away included).
    std::chrono::steady_clock::time_point LastActivity() const;

    // Response header of the request now running or last run. StatusCode is
    // 0 before a status line arrived. After a failure or a Stop the status
    // code is 404 and the reason phrase the failure's text.
    int StatusCode() const;
    const std::string& ReasonPhrase() const;
    const std::string& StatusLine() const;
    bool HeaderReceived() const;
    // Header lines as received ("Name: value"), without the status line.
    const std::vector<std::string>& HeaderLines() const;
    // Value of the first header line of that name (ASCII case ignored),
    // leading and trailing blanks removed; empty when there is none.
    std::string HeaderValue(std::string_view name) const;
    // Content-Length of the response; -1 when absent or not a number.
    std::int64_t ContentLength() const;

    // End of the last transfer.
    HttpFailure Failure() const;
    const std::string& ErrorText() const;    // what failed, in words
    const std::string& ErrorMessage() const; // message of a handler's exception
    int SocketErrorCode() const;             // errno of a failed connection, else 0

    std::function<void()> OnStateChange;
    std::function<void(const std::string& cookie, const std::string& url)> OnCookie;
    std::function<void()> OnHeaderEnd;
    std::function<void(const std::string& newUrl)> OnRelocation;
    std::function<void(std::string_view data)> OnData;
    std::function<void()> OnRequestDone;

    struct Impl;

private:
    std::unique_ptr<Impl> FImpl;
};

} // namespace platform
