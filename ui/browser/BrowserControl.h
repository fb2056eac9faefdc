#pragma once

#include <functional>
#include <string>

class QWidget;

// What the browser control tells before a navigation; a handler sets Cancel
// to stop it.
struct TBeforeNavigate2Args {
    std::string URL;
    int Flags = 0;
    std::string TargetFrameName; // the window a link or form names, if any
    std::string PostData;        // what a form posts, as text
    std::string Headers;
    std::string PageURL; // the page that asked; empty for the program's own Navigate
    bool Cancel = false;
};

// The browser control under the browser wrapper: shows pages and tells what
// happens in them. The wrapper holds its rules (the address box, the status
// texts, the outside browser); a control only shows and reports, so the
// rules can be tested on a control of the tests' own.
class TBrowserControl {
public:
    // The command codes of OnCommandStateChange.
    static constexpr int CommandForward = 1;
    static constexpr int CommandBack = 2;

    virtual ~TBrowserControl() = default;

    // The widget that shows the pages.
    virtual QWidget* Widget() = 0;

    // Raises OnBeforeNavigate2 for the address and, unless a handler
    // cancelled, shows it. An address the control cannot show is ignored.
    virtual void Navigate(const std::string& URL) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    // The control's own home page.
    virtual void GoHome() = 0;
    virtual void Refresh() = 0;
    virtual void Stop() = 0;
    // Asks the user how to print the page shown, then prints it.
    virtual void Print() = 0;

    // Before a navigation the page starts in its main frame, and before one
    // that Navigate starts.
    std::function<void(TBeforeNavigate2Args& Args)> OnBeforeNavigate2;
    // Going forward (CommandForward) or back (CommandBack) became possible or
    // impossible.
    std::function<void(int Command, bool Enable)> OnCommandStateChange;
    // The main frame has reached an address.
    std::function<void(const std::string& URL)> OnNavigateComplete2;
    // Loading progress; a maximum of 0 when loading has ended.
    std::function<void(int Progress, int ProgressMax)> OnProgressChange;
    // A text for the status bar: the address of the link under the mouse.
    std::function<void(const std::string& Text)> OnStatusTextChange;
    // Asked for the folder of the site copy that holds the local file Path
    // (a site folder of the site list, ending in "/"); empty when the file
    // lies in no copy. Without an answer no local file is shown as a copy.
    std::function<std::string(const std::string& Path)> OnGetCopyFolder;
};
