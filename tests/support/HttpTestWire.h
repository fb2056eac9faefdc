#pragma once

#include "tests/support/HttpTestServer.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The bytes on the wire of the test server: reading requests, and turning a
// scripted response into the steps the server carries out.
namespace testsupport::wire {

struct Step {
    enum Kind { Send, Wait, Close, Stall } What = Send;
    std::string Data;
    std::chrono::milliseconds Duration{0};
};

// Takes one complete request off the front of buffer; nullopt while it is
// incomplete.
std::optional<HttpTestRequest> ParseRequest(std::string& buffer);

// The steps that answer request with response. keepAlive tells whether the
// connection may carry another request afterwards.
std::vector<Step> BuildSteps(const HttpTestRequest& request, const HttpTestResponse& response,
                             bool& keepAlive);

std::string Base64(const std::string& text);

} // namespace testsupport::wire
