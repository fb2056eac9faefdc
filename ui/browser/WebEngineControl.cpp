#include "ui/browser/WebEngineControl.h"

#include "foundation/WebPageLauncher.h"
#include "ui/browser/BrowserPage.h"
#include "ui/browser/CopyScheme.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineView>

#include <filesystem>
#include <memory>

namespace {

// An address as the program reports it: a page of a copy by the local file
// it shows.
std::string Text(const QUrl& Url) {
    return LocalAddressOf(Url).toString(QUrl::FullyEncoded).toStdString();
}

// An address as a user gives it: a local path is the file it names, and a
// host without a scheme is a web address ("example.com").
QUrl ToUrl(const std::string& Address) {
    return QUrl::fromUserInput(QString::fromStdString(Address));
}

} // namespace

TWebEngineControl::TWebEngineControl(QWidget* Parent, TBrowserControlKind Kind)
    : FKind(Kind), FView(new QWebEngineView(Parent)) {
    connect(FView, &QWebEngineView::printFinished, this, [this] {
        FPrinting = false;
        FPrinter.reset();
    });
    Show(PageOf(Kind == TBrowserControlKind::Sites      ? TBrowserProfile::Copies
                : Kind == TBrowserControlKind::Commands ? TBrowserProfile::Commands
                                                        : TBrowserProfile::Wizard));
}

TWebEngineControl::~TWebEngineControl() {
    if (FPrinting) {
        // The engine paints on a thread of its own and cannot be stopped;
        // the printer stays until the program ends rather than go under it.
        static std::vector<std::shared_ptr<QPrinter>> Busy;
        Busy.push_back(std::move(FPrinter));
    }
    // The view lets go of its page before the pages go.
    delete FView.data();
    for (auto& [Profile, Page] : FPages) {
        delete Page;
    }
}

QWidget* TWebEngineControl::Widget() {
    return FView;
}

QWebEnginePage* TWebEngineControl::ShownPage() const {
    return FShown;
}

TBrowserPage& TWebEngineControl::PageOf(TBrowserProfile Profile) {
    for (auto& [Kind, Page] : FPages) {
        if (Kind == Profile) {
            return *Page;
        }
    }
    auto* Page = new TBrowserPage(BrowserProfile(Profile), nullptr);
    FPages.emplace_back(Profile, Page);
    Page->OnNavigationRequest = [this](TBrowserPage& From, const QUrl& Url,
                                       QWebEnginePage::NavigationType Type, bool MainFrame) {
        return !MainFrame || NavigationRequest(From, Url, Type);
    };
    Page->OnWindowRequest = [this](TBrowserPage& From, const QUrl& Url, const std::string& Name) {
        WindowRequest(From, Url, Name);
    };
    connect(Page, &QWebEnginePage::urlChanged, this,
            [this, Page](const QUrl& Url) { Committed(*Page, Url); });
    connect(Page, &QWebEnginePage::loadProgress, this, [this, Page](int Progress) {
        if (IsActive(Page) && OnProgressChange) {
            OnProgressChange(Progress, 100);
        }
    });
    connect(Page, &QWebEnginePage::loadFinished, this, [this, Page] {
        if (FUncommitted.erase(Page) > 0) {
            Committed(*Page, Page->url());
        }
        if (IsActive(Page) && OnProgressChange) {
            OnProgressChange(0, 0);
        }
    });
    connect(Page, &QWebEnginePage::linkHovered, this, [this, Page](const QString& Link) {
        if (Page == FShown && OnStatusTextChange) {
            const QUrl Url(Link);
            OnStatusTextChange(IsCopyAddress(Url) ? Text(Url) : Link.toStdString());
        }
    });
    return *Page;
}

int TWebEngineControl::IdOf(const TBrowserPage& Page) const {
    for (std::size_t I = 0; I < FPages.size(); ++I) {
        if (FPages[I].second == &Page) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

bool TWebEngineControl::IsActive(const QObject* Page) const {
    return Page == FShown || Page == FPendingShow;
}

QUrl TWebEngineControl::ShownAddress(const QUrl& Url) const {
    if (FKind != TBrowserControlKind::Sites || !Url.isLocalFile() || !OnGetCopyFolder) {
        return Url;
    }
    const std::string Path =
        std::filesystem::path(QFile::encodeName(Url.toLocalFile()).toStdString())
            .lexically_normal()
            .string();
    return CopyAddressOf(Url, OnGetCopyFolder(Path));
}

std::optional<TBrowserProfile> TWebEngineControl::ProfileFor(const QUrl& Url) const {
    if (IsCopyAddress(Url)) {
        if (FKind == TBrowserControlKind::Sites) {
            return TBrowserProfile::Copies;
        }
        return std::nullopt;
    }
    const QString Scheme = Url.scheme().toLower();
    if (FKind == TBrowserControlKind::Wizard) {
        if (Scheme == QLatin1String("http") || Scheme == QLatin1String("https") ||
            Scheme == QLatin1String("file")) {
            return TBrowserProfile::Wizard;
        }
        return std::nullopt;
    }
    if (Scheme == QLatin1String("http") || Scheme == QLatin1String("https")) {
        return TBrowserProfile::Web;
    }
    const bool Commands = FKind == TBrowserControlKind::Commands;
    if (Scheme == QLatin1String("file")) {
        return Commands ? TBrowserProfile::Commands : TBrowserProfile::Copies;
    }
    if (Scheme == QLatin1String("app") && Commands) {
        return TBrowserProfile::Commands;
    }
    return std::nullopt;
}

bool TWebEngineControl::NavigationRequest(TBrowserPage& Page, const QUrl& Url,
                                          QWebEnginePage::NavigationType Type) {
    // A load of this control's own (Navigate, a move between pages) was
    // asked about before it started.
    if (Type == QWebEnginePage::NavigationTypeTyped) {
        return true;
    }
    if (Type == QWebEnginePage::NavigationTypeBackForward ||
        Type == QWebEnginePage::NavigationTypeReload) {
        FMoving.insert(&Page);
        return true;
    }
    const std::optional<TBrowserProfile> Profile = ProfileFor(Url);
    const bool SamePage = Profile && &PageOf(*Profile) == &Page;
    if (Type == QWebEnginePage::NavigationTypeRedirect) {
        // A server's redirect stays with the kind of page it came from.
        return SamePage;
    }

    const bool Mail = Url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
    if (!Profile && !Mail) {
        return false;
    }
    // Page commands come only from the program's own pages, which are local
    // files; a remote page shown in the same browser never reaches them.
    if (Url.scheme().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0 &&
        !Page.url().isLocalFile()) {
        return false;
    }

    TBeforeNavigate2Args Args;
    Args.URL = Text(Url);
    Args.PageURL = Text(Page.url());
    if (Type == QWebEnginePage::NavigationTypeFormSubmitted) {
        Args.PostData = Page.TakePostData();
    }
    if (OnBeforeNavigate2) {
        OnBeforeNavigate2(Args);
    }
    if (Args.Cancel) {
        return false;
    }
    if (Mail) {
        // As a mail link always did: the user's mail program writes it.
        OpenWebPage(Args.URL, false);
        return false;
    }
    // A local file of a copy is shown through the copy's scheme.
    const QUrl Target = ShownAddress(Url);
    if (SamePage && Target == Url) {
        FMoving.erase(&Page);
        return true;
    }
    LoadIn(PageOf(*Profile), Target, Args.PostData);
    return false;
}

void TWebEngineControl::WindowRequest(TBrowserPage& Page, const QUrl& Url,
                                      const std::string& Name) {
    // A window asked for by a page is shown in this browser, after the same
    // questions as any navigation; the name lets a handler send it elsewhere.
    const std::optional<TBrowserProfile> Profile = ProfileFor(Url);
    if (!Profile || Url.scheme().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0) {
        return;
    }
    TBeforeNavigate2Args Args;
    Args.URL = Text(Url);
    Args.PageURL = Text(Page.url());
    Args.TargetFrameName = Name;
    if (OnBeforeNavigate2) {
        OnBeforeNavigate2(Args);
    }
    if (!Args.Cancel) {
        LoadIn(PageOf(*Profile), ShownAddress(Url), std::string());
    }
}

void TWebEngineControl::LoadIn(TBrowserPage& Page, const QUrl& Url, const std::string& PostData) {
    FPendingShow = &Page == FShown ? nullptr : &Page;
    FMoving.erase(&Page);
    if (PostData.empty()) {
        Page.load(Url);
        return;
    }
    // A form of one kind of page posted to another kind: sent again from
    // the page that shows the target.
    QWebEngineHttpRequest Request(Url, QWebEngineHttpRequest::Post);
    Request.setHeader(QByteArrayLiteral("Content-Type"),
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    Request.setPostData(QByteArray::fromStdString(PostData));
    Page.load(Request);
}

void TWebEngineControl::Committed(TBrowserPage& Page, const QUrl& Url) {
    // For a load the program starts into a scheme of its own, the engine
    // tells the new address as the load starts, before the page's history
    // has the entry: the end of the load commits it.
    if (Page.history()->currentItem().url() != Url) {
        FUncommitted.insert(&Page);
        return;
    }
    FUncommitted.erase(&Page);
    if (&Page != FShown) {
        if (&Page != FPendingShow) {
            return;
        }
        FPendingShow = nullptr;
        Show(Page);
    }
    const bool Moving = FMoving.erase(&Page) > 0;
    FHistory.Committed(IdOf(Page), Page.history()->currentItemIndex(), !Moving);
    if (OnNavigateComplete2) {
        OnNavigateComplete2(Text(Url));
    }
    UpdateCommandState();
}

void TWebEngineControl::Navigate(const std::string& URL) {
    const QUrl Url = ShownAddress(ToUrl(URL));
    const std::optional<TBrowserProfile> Profile = ProfileFor(Url);
    if (!Profile) {
        return;
    }
    TBeforeNavigate2Args Args;
    Args.URL = Text(Url);
    if (OnBeforeNavigate2) {
        OnBeforeNavigate2(Args);
    }
    if (!Args.Cancel) {
        LoadIn(PageOf(*Profile), Url, std::string());
    }
}

void TWebEngineControl::MoveTo(const TJointHistory::TEntry& Entry) {
    TBrowserPage& Page = *FPages.at(static_cast<std::size_t>(Entry.Page)).second;
    QWebEngineHistory& History = *Page.history();
    if (History.currentItemIndex() != Entry.Index) {
        // The page's commit finishes the move.
        FMoving.insert(&Page);
        FPendingShow = &Page == FShown ? nullptr : &Page;
        History.goToItem(History.itemAt(Entry.Index));
        return;
    }
    // The page already stands there: it only comes into view.
    FPendingShow = nullptr;
    Show(Page);
    if (OnNavigateComplete2) {
        OnNavigateComplete2(Text(Page.url()));
    }
    UpdateCommandState();
}

void TWebEngineControl::GoBack() {
    if (const auto Entry = FHistory.Back()) {
        MoveTo(*Entry);
    }
}

void TWebEngineControl::GoForward() {
    if (const auto Entry = FHistory.Forward()) {
        MoveTo(*Entry);
    }
}

void TWebEngineControl::GoHome() {
    // The engine has no home page of its own: an empty page.
    FShown->load(QUrl(QStringLiteral("about:blank")));
}

void TWebEngineControl::Refresh() {
    FShown->triggerAction(QWebEnginePage::Reload);
}

void TWebEngineControl::Stop() {
    FShown->triggerAction(QWebEnginePage::Stop);
    if (FPendingShow != nullptr) {
        FPendingShow->triggerAction(QWebEnginePage::Stop);
    }
}

void TWebEngineControl::Print() {
    if (FPrinter) {
        return; // one print at a time
    }
    FPrinter = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* Dialog = new QPrintDialog(FPrinter.get(), FView);
    Dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(Dialog, &QDialog::accepted, this, [this] {
        FPrinting = true;
        FView->print(FPrinter.get());
    });
    connect(Dialog, &QDialog::rejected, this, [this] { FPrinter.reset(); });
    Dialog->open();
}

void TWebEngineControl::Show(TBrowserPage& Page) {
    if (FShown != &Page) {
        FShown = &Page;
        FView->setPage(&Page);
    }
}

void TWebEngineControl::UpdateCommandState() {
    const bool Back = FHistory.CanGoBack();
    const bool Forward = FHistory.CanGoForward();
    if (Forward != FCanGoForward) {
        FCanGoForward = Forward;
        if (OnCommandStateChange) {
            OnCommandStateChange(CommandForward, Forward);
        }
    }
    if (Back != FCanGoBack) {
        FCanGoBack = Back;
        if (OnCommandStateChange) {
            OnCommandStateChange(CommandBack, Back);
        }
    }
}
