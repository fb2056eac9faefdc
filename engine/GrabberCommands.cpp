/*
 * Offers the grabber to pages as commands. One command does the grab and stores the address in
 * FGrabbedURL; the others only read that stored value, so a page has to grab first.
 */
#include "engine/GrabberCommands.h"

#include "engine/Grabber.h"
#include "foundation/UrlEscape.h"

TGrabberManager::TGrabberManager(TCommandManager& Manager, TSourceFactory Sources)
    : FManager(Manager), FSources(std::move(Sources)) {
    // The handler refers to this object, so the destructor must take it out of the manager again.
    FManager.AddHandler(TCommandRequestEvent::Of<&TGrabberManager::CommandRequest>(this));
}

TGrabberManager::~TGrabberManager() {
    FManager.RemoveHandler(TCommandRequestEvent::Of<&TGrabberManager::CommandRequest>(this));
}

void TGrabberManager::CommandRequest(TCommandManager&, TCommand& Command, bool& Handled,
                                     std::string& Result) {
    const std::string& name = Command.Name();
    // Set ahead of the name tests and taken back in the last branch, so that other handlers'
    // commands stay unhandled.
    Handled = true;
    if (name == "grabbrowser") {
        TGrabber grabber(FSources());
        // A grab that finds nothing overwrites the earlier address with an empty one, and
        // havebrowser then answers "F".
        FGrabbedURL = grabber.GetBrowserURL();
        Result = XMLEncode(FGrabbedURL);
    } else if (name == "havebrowser") {
        Result = FGrabbedURL.empty() ? "F" : "T";
    } else if (name == "grabberpath") {
        Result = XMLEncode(FGrabbedURL);
    } else if (name == "listcommands") {
        Result.clear();
    } else {
        Handled = false;
    }
}

const TCommandGroup& TGrabberManager::Commands() {
    static const TCommandGroup group{
        "Browser address grabber",
        "Commands to grab details of the webpage (etc) of the current browser window",
        {{"GrabBrowser", "Grabs the address of the current browser window. Must be called "
                         "before the others."},
         {"HaveBrowser", "T when the last grab found an address, else F"},
         {"GrabberPath", "The address found by the last grab"}}};
    return group;
}

TGrabberManager& GrabberManager() {
    static TGrabberManager manager;
    return manager;
}
