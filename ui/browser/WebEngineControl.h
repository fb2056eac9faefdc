#pragma once

#include "ui/browser/BrowserControl.h"
#include "ui/browser/BrowserProfiles.h"
#include "ui/browser/JointHistory.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class QPrinter;
class QWebEngineView;
class TBrowserPage;

// Which local pages a browser shows; remote pages are shown by both, in the
// profile of the web.
enum class TBrowserControlKind {
    // The copies: local files in a profile of their own, where no page
    // command ever works.
    Sites,
    // The program's own pages, in the profile whose app:// commands work.
    Commands,
    // The browser wizard: its local pages and the remote pages their forms
    // lead to share one profile of their own, which no other browser uses.
    Wizard,
};

// The browser control on Qt WebEngine. It keeps one page per profile in the
// same view and moves between them as the user follows links from a local
// page to the web and back, with one history over all of them. (A local
// page could not open a remote one itself: the engine keeps local content
// off the network.)
//
// Only the main frame's navigations are reported and ruled: file, http and
// https addresses are shown, and in a browser of commands app:// addresses,
// which only its local pages may reach. A mailto link goes to the user's
// mail program; every other scheme is refused. A browser of the copies
// shows the files of a copy (a folder its owner names through
// OnGetCopyFolder) through the copies' scheme (ui/browser/CopyScheme.h) and
// reports them as the local files they are; any other local file is shown
// as a file, which reads no other file.
class TWebEngineControl : public QObject, public TBrowserControl {
    Q_OBJECT

public:
    TWebEngineControl(QWidget* Parent, TBrowserControlKind Kind);
    ~TWebEngineControl() override;

    QWidget* Widget() override;
    void Navigate(const std::string& URL) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void Refresh() override;
    void Stop() override;
    void Print() override;

    // The page in view.
    QWebEnginePage* ShownPage() const;

private:
    TBrowserPage& PageOf(TBrowserProfile Profile);
    int IdOf(const TBrowserPage& Page) const;
    std::optional<TBrowserProfile> ProfileFor(const QUrl& Url) const;
    // Where the control shows the address: a file of a copy the owner names
    // through the copies' scheme, in a browser of the copies.
    QUrl ShownAddress(const QUrl& Url) const;
    bool NavigationRequest(TBrowserPage& Page, const QUrl& Url,
                           QWebEnginePage::NavigationType Type);
    void WindowRequest(TBrowserPage& Page, const QUrl& Url, const std::string& Name);
    void Committed(TBrowserPage& Page, const QUrl& Url);
    void LoadIn(TBrowserPage& Page, const QUrl& Url, const std::string& PostData);
    void MoveTo(const TJointHistory::TEntry& Entry);
    void Show(TBrowserPage& Page);
    void UpdateCommandState();
    bool IsActive(const QObject* Page) const;

    const TBrowserControlKind FKind;
    // Owned by the parent widget, which may go first.
    QPointer<QWebEngineView> FView;
    std::vector<std::pair<TBrowserProfile, TBrowserPage*>> FPages;
    TBrowserPage* FShown = nullptr;
    TBrowserPage* FPendingShow = nullptr; // shown once its navigation commits
    // Pages moving in their own history: their next commit is no new entry.
    std::set<const TBrowserPage*> FMoving;
    // Pages whose address changed before their history had the entry: the
    // end of the load commits it.
    std::set<const TBrowserPage*> FUncommitted;
    TJointHistory FHistory;
    bool FCanGoBack = false;
    bool FCanGoForward = false;
    // The printer of the print under way, from the dialog to its end.
    std::shared_ptr<QPrinter> FPrinter;
    bool FPrinting = false;
};
