#pragma once

#include "platform/http/HttpSettings.h"

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::detail {

class CurlTransfer;

// Receives what libcurl reports about one transfer. Header, Write and
// Connected run inside libcurl's callbacks; Done runs after the transfer
// left the multi handle.
class CurlTransferOwner {
public:
    virtual void Connected(CurlTransfer& transfer) = 0;
    // Returns false to end the transfer.
    virtual bool Header(CurlTransfer& transfer, std::string_view line) = 0;
    virtual bool Write(CurlTransfer& transfer, std::string_view data) = 0;
    virtual void Done(CurlTransfer& transfer, CURLcode result) = 0;

protected:
    ~CurlTransferOwner() = default;
};

// What one request (one hop of a transfer) is sent with.
struct CurlRequest {
    std::string Url;
    bool IsPost = false;
    std::string Body;
    bool SendLogin = true;  // the server login of the settings
    bool SendCookie = true; // the Cookie header of the settings
    // The server asked for a Basic login before: the login goes with the
    // first request instead of waiting for the challenge.
    bool BasicAtOnce = false;
};

// One libcurl easy handle configured for one request. Its owner is cleared
// when the transfer is given up; every callback after that ends it.
class CurlTransfer {
public:
    CurlTransfer(CurlTransferOwner* owner, const HttpRequestSettings& settings,
                 CurlRequest request);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    CURL* Easy() const { return FEasy; }
    CurlTransferOwner* Owner() const { return FOwner; }
    void Detach() { FOwner = nullptr; }
    std::uint64_t Serial() const { return FSerial; }
    const CurlRequest& Request() const { return FRequest; }

    // libcurl's words for the last failure, or "".
    std::string ErrorText() const { return FError; }
    // errno of the last failed connection attempt.
    int OsErrno() const;

private:
    void Configure(const HttpRequestSettings& settings);
    void SetProxies(const HttpRequestSettings& settings);

    static std::size_t HeaderCallback(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t WriteCallback(char* data, std::size_t size, std::size_t count, void* self);
    static int PrereqCallback(void* self, char* primaryIp, char* localIp, int primaryPort,
                              int localPort);

    CURL* FEasy = nullptr;
    CurlTransferOwner* FOwner;
    std::uint64_t FSerial;
    CurlRequest FRequest;
    curl_slist* FHeaders = nullptr;
    char FError[CURL_ERROR_SIZE] = {};
};

} // namespace platform::detail
