#pragma once

#include "engine/BrowserAddressSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The kind of browser the grabber found.
enum class TBrowserKind : std::uint8_t {
    None = 0,
    Netscape = 1,
    InternetExplorer = 2,
    NetTest = 3,
    Firefox = 4,
    Opera = 5,
};

// Finds a running web browser and asks it for the address of the page it
// shows, so that the start page can offer to copy that page's site.
class TGrabber {
public:
    // How long a browser may take to answer.
    static constexpr int ReplyTimeoutMs = 1000;

    explicit TGrabber(std::unique_ptr<TBrowserAddressSource> Source);

    // The address shown by the first browser found in the desktop's window
    // order; empty when there is no browser, it does not answer in time, or
    // the exchange is not available. Never raises.
    std::string GetBrowserURL();

    // The kind of browser the last GetBrowserURL found.
    TBrowserKind BrowserKind() const { return FBrowserKind; }

    // The first field of a browser's reply: a list of fields in double quotes
    // separated by commas (address, title, frame name).
    static std::string FirstReplyField(std::string_view Reply);

private:
    void FindBrowser();

    std::unique_ptr<TBrowserAddressSource> FSource;
    TBrowserKind FBrowserKind = TBrowserKind::None;
};
