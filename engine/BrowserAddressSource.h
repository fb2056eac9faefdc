#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the address grabber asks a running web browser for the page it
// shows: the desktop's list of top-level windows, and a request to a
// browser's data-exchange service (the browsers' WWW_GetWindowInfo topic).

// One top-level window of the desktop.
struct TTopLevelWindow {
    std::string Title;
    std::string ClassName;
};

class TBrowserAddressSource {
public:
    virtual ~TBrowserAddressSource() = default;

    // Whether the exchange with browsers could be set up at all.
    virtual bool Available() const = 0;
    // The top-level windows in the desktop's order.
    virtual std::vector<TTopLevelWindow> TopLevelWindows() = 0;
    // Asks the service for Item on Topic as text; nothing when no connection
    // could be made or no reply came within TimeoutMs.
    virtual std::optional<std::string> Request(std::string_view Service, std::string_view Topic,
                                               std::string_view Item, int TimeoutMs) = 0;
};

// The source of this desktop. Browsers on Linux offer no such exchange and
// their windows cannot be listed from another program, so it is never
// available: the grabber always finds no browser.
std::unique_ptr<TBrowserAddressSource> DesktopBrowserAddressSource();
