#include "ui/browser/BrowserPage.h"

#include "ui/browser/FormPostWatcher.h"

#include <QPointer>

namespace {

// Stands in for a window a page asked for. The engine gives no window's
// name to the program, so the window is made, its first navigation is held
// back, and the name is read from the window itself; then it goes.
class TWindowProbe : public QWebEnginePage {
public:
    TWindowProbe(QWebEngineProfile* Profile, TBrowserPage* Opener)
        : QWebEnginePage(Profile, Opener), FOpener(Opener) {}

protected:
    bool acceptNavigationRequest(const QUrl& Url, NavigationType, bool MainFrame) override {
        if (!MainFrame || FAsked) {
            return false;
        }
        FAsked = true;
        runJavaScript(QStringLiteral("window.name"), [this, Url](const QVariant& Name) {
            if (FOpener && FOpener->OnWindowRequest) {
                FOpener->OnWindowRequest(*FOpener, Url, Name.toString().toStdString());
            }
            deleteLater();
        });
        return false;
    }

private:
    QPointer<TBrowserPage> FOpener;
    bool FAsked = false;
};

} // namespace

TBrowserPage::TBrowserPage(QWebEngineProfile* Profile, QObject* Parent)
    : QWebEnginePage(Profile, Parent), FPosts(new TFormPostWatcher(this)) {}

std::string TBrowserPage::TakePostData() {
    return FPosts->TakePostData();
}

bool TBrowserPage::acceptNavigationRequest(const QUrl& Url, NavigationType Type, bool MainFrame) {
    return OnNavigationRequest ? OnNavigationRequest(*this, Url, Type, MainFrame) : true;
}

QWebEnginePage* TBrowserPage::createWindow(WebWindowType) {
    return new TWindowProbe(profile(), this);
}
