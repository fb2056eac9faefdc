#pragma once

#include "engine/BrowserAddressSource.h"
#include "foundation/CmdMgr.h"

#include <functional>
#include <memory>
#include <string>

// The browser address grabber as page commands. The start page grabs the
// browser's address once and, when there is one, puts it into its add-site
// form:
//   <?command command=grabbrowser>
//   ... <?ifquery command=havebrowser> value="<?insertquery command=grabberpath>"<?endif>
class TGrabberManager {
public:
    using TSourceFactory = std::function<std::unique_ptr<TBrowserAddressSource>()>;

    // Registers the command handler with Manager; every grab asks a new
    // source made by Sources.
    explicit TGrabberManager(TCommandManager& Manager = CommandManager(),
                             TSourceFactory Sources = DesktopBrowserAddressSource);
    ~TGrabberManager();
    TGrabberManager(const TGrabberManager&) = delete;
    TGrabberManager& operator=(const TGrabberManager&) = delete;

    // The address found by the last grab; empty before the first.
    const std::string& GrabbedURL() const { return FGrabbedURL; }

    // "grabbrowser" grabs and answers the address, "havebrowser" answers
    // "T" when an address was found, "grabberpath" answers the address,
    // "listcommands" is handled with no answer. Addresses are answered
    // HTML-escaped: they are the browser's text put into a page.
    void CommandRequest(TCommandManager& Sender, TCommand& Command, bool& Handled,
                        std::string& Result);

    static const TCommandGroup& Commands();

private:
    TCommandManager& FManager;
    TSourceFactory FSources;
    std::string FGrabbedURL;
};

// The process-wide grabber commands, created on first use; start-up calls it
// once so that the pages find the commands.
TGrabberManager& GrabberManager();
