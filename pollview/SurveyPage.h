#pragma once

#include <QWebEnginePage>

#include <functional>
#include <string>

class TFormPostWatcher;

// The page of the survey window. Before every navigation it tells its owner
// the target address and, for a form posted in the main frame, the posted
// data. Only http and https pages are shown: the main frame refuses every
// other scheme (file:, data:, about:, mailto:, a custom scheme). A link the
// user opens in a new window goes to the user's web browser when it is an
// http or https address, as it would leave the window anyway.
class TSurveyPage : public QWebEnginePage {
    Q_OBJECT

public:
    TSurveyPage(QWebEngineProfile* Profile, QObject* Parent);

    // Address (fully encoded) and posted data; empty data for anything but a
    // form posted in the main frame.
    std::function<void(const std::string& Address, const std::string& PostData)> OnBeforeNavigate;

protected:
    bool acceptNavigationRequest(const QUrl& Url, NavigationType Type, bool IsMainFrame) override;

private:
    TFormPostWatcher* FPosts;
};
