/*
 * Turns the callbacks of an HTTP client into a list of events that a test can compare or wait on.
 * The constructor installs the handlers, so a recorder has to exist before the transfer starts;
 * while Wait runs the event loop, they fill the fields, and the final one raises the count that
 * ends the wait.
 */
#pragma once

#include "platform/http/HttpClient.h"
#include "tests/support/EventLoop.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline const char* StateName(platform::HttpState state) {
    switch (state) {
    case platform::HttpState::Ready:
        return "Ready";
    case platform::HttpState::Connecting:
        return "Connecting";
    case platform::HttpState::WaitingHeader:
        return "WaitingHeader";
    case platform::HttpState::WaitingBody:
        return "WaitingBody";
    }
    return "?";
}

// Records every event of a client in order: "state:WaitingHeader",
// "cookie:a=1", "header:200", "relocation:<url>", "data", "done:None".
// Consecutive data blocks are recorded once.
struct HttpRecorder {
    // The handlers hold the address of this recorder, so it must stay in place while the client
    // can still raise events. A later recorder on the same client replaces them.
    explicit HttpRecorder(platform::HttpClient& client) : Client(client) {
        client.OnStateChange = [this] { Add(std::string("state:") + StateName(Client.State())); };
        client.OnCookie = [this](const std::string& cookie, const std::string& url) {
            Cookies.emplace_back(cookie, url);
            Add("cookie:" + cookie);
        };
        client.OnHeaderEnd = [this] { Add("header:" + std::to_string(Client.StatusCode())); };
        client.OnRelocation = [this](const std::string& url) {
            Relocations.push_back(url);
            Add("relocation:" + url);
        };
        client.OnData = [this](std::string_view data) {
            Body.append(data);
            // How a body is cut into blocks depends on the network, so only a change of event is
            // listed; Body still receives every block.
            if (Events.empty() || Events.back() != "data") {
                Add("data");
            }
        };
        client.OnRequestDone = [this] {
            ++DoneCount;
            Add(std::string("done:") + platform::HttpFailureName(Client.Failure()));
        };
    }

    void Add(std::string event) { Events.push_back(std::move(event)); }

    // Runs the event loop until the transfer is done.
    bool Wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        // DoneCount is never set back, so each further transfer needs a new recorder.
        return RunEventLoopUntil([this] { return DoneCount > 0; }, limit);
    }

    platform::HttpClient& Client;
    std::vector<std::string> Events;
    std::string Body;
    std::vector<std::string> Relocations;
    std::vector<std::pair<std::string, std::string>> Cookies;
    int DoneCount = 0;
};

} // namespace testsupport
