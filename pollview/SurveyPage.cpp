/*
 * Passes navigations of the survey page to its owner and holds the main frame to web addresses.
 * The owner's callback runs before the decision, so it also hears of addresses that are then
 * refused and of those opened in inner frames.
 */
#include "pollview/SurveyPage.h"

#include "foundation/UrlAddress.h"
#include "foundation/WebPageLauncher.h"
#include "ui/browser/FormPostWatcher.h"

#include <QWebEngineNewWindowRequest>

TSurveyPage::TSurveyPage(QWebEngineProfile* Profile, QObject* Parent)
    : QWebEnginePage(Profile, Parent), FPosts(new TFormPostWatcher(this)) {
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [](QWebEngineNewWindowRequest& Request) {
                const std::string Address =
                    Request.requestedUrl().toString(QUrl::FullyEncoded).toStdString();
                // Windows that a script opens without a click are dropped, as no page is ever
                // supplied for the request.
                if (Request.isUserInitiated() && IsWebAddress(Address)) {
                    OpenWebPage(Address, false);
                }
            });
}

bool TSurveyPage::acceptNavigationRequest(const QUrl& Url, NavigationType Type, bool IsMainFrame) {
    const std::string Address = Url.toString(QUrl::FullyEncoded).toStdString();
    const bool Posted = IsMainFrame && Type == NavigationTypeFormSubmitted;
    const std::string PostData = Posted ? FPosts->TakePostData() : std::string();
    if (OnBeforeNavigate) {
        OnBeforeNavigate(Address, PostData);
    }
    // Inner frames may load any scheme; only the main frame is held to web addresses.
    return !IsMainFrame || IsWebAddress(Address);
}
