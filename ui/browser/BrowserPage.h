#pragma once

#include <QWebEnginePage>

#include <functional>
#include <string>

class TFormPostWatcher;

// A page of the browser control. It asks its owner before every navigation
// and reports the windows its links and scripts ask for, with the name they
// give the window, instead of opening them.
class TBrowserPage : public QWebEnginePage {
    Q_OBJECT

public:
    TBrowserPage(QWebEngineProfile* Profile, QObject* Parent);

    // Whether the navigation may go on in this page.
    std::function<bool(TBrowserPage& Page, const QUrl& Url, NavigationType Type, bool MainFrame)>
        OnNavigationRequest;
    // A link, form or script asked for a window of that name to show Url.
    std::function<void(TBrowserPage& Page, const QUrl& Url, const std::string& Name)>
        OnWindowRequest;

    // The data posted by the form submission now navigating the main frame.
    std::string TakePostData();

protected:
    bool acceptNavigationRequest(const QUrl& Url, NavigationType Type, bool MainFrame) override;
    QWebEnginePage* createWindow(WebWindowType Type) override;

private:
    TFormPostWatcher* FPosts;
};
