/*
 * Asks a running browser for the address it shows. GetBrowserURL has FindBrowser walk the
 * top-level windows until KindOf recognises one, turns the kind into a service name with
 * ServiceOf, sends one request through the address source and cuts the first field out of the
 * reply. A step that finds nothing ends the exchange with an empty string.
 */
#include "engine/Grabber.h"

#include "platform/ByteText.h"

#include <exception>

namespace {

// Only this much of a window's title and class name is looked at.
constexpr std::size_t WindowTextLimit = 200;

// Lower-cases the text because KindOf compares with lower-case words; a word beyond the limit is
// not found.
std::string Prepared(std::string_view Text) {
    return platform::AsciiLowerCase(Text.substr(0, WindowTextLimit));
}

TBrowserKind KindOf(const TTopLevelWindow& Window) {
    const std::string title = Prepared(Window.Title);
    const auto titleHas = [&title](std::string_view Word) {
        return title.find(Word) != std::string::npos;
    };
    // The class name is tested before the titles, so an Internet Explorer window stays one even
    // when its page title mentions another browser.
    if (Prepared(Window.ClassName) == "ieframe") {
        return TBrowserKind::InternetExplorer;
    }
    if (titleHas("netscape")) {
        return TBrowserKind::Netscape;
    }
    if (titleHas("nettest")) {
        return TBrowserKind::NetTest;
    }
    if (titleHas("firefox")) {
        return TBrowserKind::Firefox;
    }
    if (titleHas("opera")) {
        return TBrowserKind::Opera;
    }
    return TBrowserKind::None;
}

std::string_view ServiceOf(TBrowserKind Kind) {
    switch (Kind) {
    case TBrowserKind::Netscape:
        return "NETSCAPE";
    case TBrowserKind::InternetExplorer:
        return "IExplore";
    case TBrowserKind::NetTest:
        return "NetTest";
    case TBrowserKind::Firefox:
        return "Firefox";
    case TBrowserKind::Opera:
        return "Opera";
    case TBrowserKind::None:
        break;
    }
    // Empty for None, which GetBrowserURL takes as the sign to send no request.
    return {};
}

} // namespace

TGrabber::TGrabber(std::unique_ptr<TBrowserAddressSource> Source) : FSource(std::move(Source)) {}

// Uses FSource unchecked, so GetBrowserURL tests it first. When no window matches, the last KindOf
// result leaves the kind at None.
void TGrabber::FindBrowser() {
    FBrowserKind = TBrowserKind::None;
    for (const TTopLevelWindow& window : FSource->TopLevelWindows()) {
        FBrowserKind = KindOf(window);
        if (FBrowserKind != TBrowserKind::None) {
            return;
        }
    }
}

std::string TGrabber::GetBrowserURL() {
    try {
        // Reset before the early return, so that BrowserKind does not go on reporting an earlier
        // grab.
        FBrowserKind = TBrowserKind::None;
        if (!FSource || !FSource->Available()) {
            return {};
        }
        FindBrowser();
        const std::string_view service = ServiceOf(FBrowserKind);
        if (service.empty()) {
            return {};
        }
        // "0xFFFFFFFF" names the browser's active window.
        const std::optional<std::string> reply =
            FSource->Request(service, "WWW_GetWindowInfo", "0xFFFFFFFF", ReplyTimeoutMs);
        return reply ? FirstReplyField(*reply) : std::string();
    } catch (const std::exception&) {
        // Asking another program must never disturb the page being built.
        return {};
    }
}

std::string TGrabber::FirstReplyField(std::string_view Reply) {
    // A reply is plain text that may end in the zero of its C form.
    Reply = Reply.substr(0, Reply.find('\0'));
    if (!Reply.empty() && Reply.front() == '"') {
        Reply.remove_prefix(1);
    }
    // For a reply of "abc","Title" the opening quote is already gone and the text up to the next
    // quote is abc. A reply without quotes is returned whole.
    return std::string(Reply.substr(0, Reply.find('"')));
}
