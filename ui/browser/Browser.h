#pragma once

#include "ui/browser/BrowserControl.h"
#include "ui/browser/WebEngineControl.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QStatusBar;
class QWidget;
class TMessageBoxes;
class TReturnComboBox;
class TBrowser;

// Makes the browser control on its parent; null when none can be made.
using TBrowserControlFactory = std::function<std::unique_ptr<TBrowserControl>(QWidget* Parent)>;

// The browser pane: the browser control on a panel, with navigation, a
// history of addresses in an address box, back, forward, home, refresh,
// stop and print, progress and status texts, and navigation events. It also
// decides when an address goes to the user's own web browser instead.
class TBrowser : public QObject {
    Q_OBJECT

public:
    // Makes the control on Parent, filling it. Kind chooses the pages the
    // browser may show; Factory replaces the web engine's control.
    explicit TBrowser(QWidget* Parent, TBrowserControlKind Kind = TBrowserControlKind::Sites,
                      TBrowserControlFactory Factory = nullptr);
    ~TBrowser() override;

    // A control exists.
    bool HasBrowser() const { return FControl != nullptr; }
    TBrowserControl* Control() const { return FControl.get(); }

    // Shows the address in the control when there is one and UseBrowser is
    // on, raises OnNavigate and puts the address at the top of the address
    // box; otherwise, with UseOutside on or UseBrowser off, opens it in the
    // user's web browser.
    void Navigate(const std::string& Address);
    void GoBack();
    void GoForward();
    // To HomeURL with UseHomeURL on; else to the control's own home page.
    void GoHome();
    void Refresh();
    void Stop();
    void Print();

    // Choosing an entry or pressing Return in the box navigates to its text.
    void SetAddressBox(TReturnComboBox* Box);
    void SetStopAction(QAction* Action);
    // The action is enabled only when a control exists.
    void SetPrintAction(QAction* Action);
    // Panel 0 of the bar shows the progress, panel 1 the status text.
    void SetStatusBar(QStatusBar* Bar);
    // Where the error box of a failed outside opening goes (boxes on the
    // screen until set).
    void SetMessageBoxes(TMessageBoxes* Boxes);
    // Makes the control fill its parent again.
    void FitToParent();

    // Bit 0: back is possible; bit 1: forward is possible.
    int NavState() const { return FNavState; }
    // The address box's texts, newest first.
    TReturnComboBox* AddressBox() const;
    // The progress and status panels of the status bar.
    QLabel* ProgressPanel() const;
    QLabel* StatusPanel() const;

    std::string HomeURL;
    bool UseHomeURL = false;
    bool UseBrowser = true;
    bool UseOutside = false;
    // Follow whether going forward and back is possible.
    QPointer<QAction> ForwardAction;
    QPointer<QAction> BackAction;

    // After every navigation this object starts.
    std::function<void(TBrowser* Sender)> OnNavigate;
    // Before a navigation, the browser's own and the page's.
    std::function<void(TBrowser* Sender, const std::string& Address, bool& Cancel)>
        OnBeforeNavigate;
    std::function<void(TBrowser* Sender, TBeforeNavigate2Args& Args)> OnBeforeNavigate2;
    // After NavState changed.
    std::function<void(TBrowser* Sender)> OnStateChange;
    // A page has been reached.
    std::function<void(TBrowser* Sender, const std::string& Address)> OnNavigateComplete;
    // The folder of the site copy that holds a local file, as the control
    // asks it (TBrowserControl::OnGetCopyFolder).
    std::function<std::string(const std::string& Path)> OnGetCopyFolder;

    // The target name of links that the user's web browser is to open.
    static constexpr const char* OutsideFrameName = "quillfen";

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BeforeNavigate2(TBeforeNavigate2Args& Args);
    void CommandStateChange(int Command, bool Enable);
    void NavigateComplete2(const std::string& Address);
    void ProgressChange(int Progress, int ProgressMax);
    void StatusTextChange(const std::string& Text);
    void OpenOutside(const std::string& Address, bool Local);
    void ShowError(int Code);

    QPointer<QWidget> FParent;
    std::unique_ptr<TBrowserControl> FControl;
    std::unique_ptr<TMessageBoxes> FOwnMessages;
    TMessageBoxes* FMessages = nullptr;
    QPointer<TReturnComboBox> FAddressBox;
    QPointer<QAction> FStopAction;
    QPointer<QAction> FPrintAction;
    QPointer<QLabel> FProgressPanel;
    QPointer<QLabel> FStatusPanel;
    int FNavState = 0;
};
