#include "ui/browser/BrowserProfiles.h"

#include "ui/browser/CopyScheme.h"

#include <QCoreApplication>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <array>

#include <unistd.h>

namespace {

const QByteArray kAppScheme = QByteArrayLiteral("app");

// An app:// address is a command for the program, handed over before the
// navigation; it never becomes a page. Whatever reaches the engine as a
// request (a navigation nobody took, a picture) is refused here, so it can
// neither load anything nor go to another program.
class TAppSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* Job) override {
        Job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

QWebEngineProfile* MakeProfile(TBrowserProfile Kind) {
    QObject* Owner = QCoreApplication::instance();
    QWebEngineProfile* Profile = nullptr;
    switch (Kind) {
    case TBrowserProfile::Web:
        // Logins and cookies of the web last from one run to the next.
        Profile = new QWebEngineProfile(QStringLiteral("Web"), Owner);
        break;
    case TBrowserProfile::Copies:
    case TBrowserProfile::Commands:
    case TBrowserProfile::Wizard:
        Profile = new QWebEngineProfile(Owner); // off the record
        break;
    }
    QWebEngineSettings* Settings = Profile->settings();
    if (Kind == TBrowserProfile::Copies || Kind == TBrowserProfile::Wizard) {
        // A local page reads other local files only as a page, never with a
        // script: a downloaded page must not read the user's files. The
        // copies come through a scheme of their own that answers only each
        // copy's files, so they still have what they use; this holds for a
        // local file outside any copy. The command pages run no script and
        // are only the program's own, built in the data folder around the
        // style sheet in the program folder, so they keep file access for
        // their style sheet and pictures.
        Settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    }
    if (Kind == TBrowserProfile::Copies) {
        InstallCopyScheme(Profile);
    }
    if (Kind == TBrowserProfile::Wizard) {
        // The wizard shows a stored copy of a remote page: its pictures and
        // style sheets still come from the site, so it looks like the site.
        Settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    }
    if (Kind == TBrowserProfile::Commands) {
        Settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        Profile->installUrlSchemeHandler(kAppScheme, new TAppSchemeHandler(Profile));
    }
    return Profile;
}

} // namespace

void PrepareBrowserEnvironment() {
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void RegisterBrowserSchemes() {
    RegisterCopyScheme();
    if (QWebEngineUrlScheme::schemeByName(kAppScheme).name() == kAppScheme) {
        return;
    }
    QWebEngineUrlScheme Scheme(kAppScheme);
    Scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    Scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(Scheme);
}

QWebEngineProfile* BrowserProfile(TBrowserProfile Kind) {
    static std::array<QWebEngineProfile*, 4> Profiles{};
    QWebEngineProfile*& Profile = Profiles[static_cast<std::size_t>(Kind)];
    if (Profile == nullptr) {
        Profile = MakeProfile(Kind);
        // Forgotten with the application object that owns it.
        QObject::connect(Profile, &QObject::destroyed, [&Profile] { Profile = nullptr; });
    }
    return Profile;
}

void ClearBrowserProfile(TBrowserProfile Kind) {
    QWebEngineProfile* Profile = BrowserProfile(Kind);
    Profile->cookieStore()->deleteAllCookies();
    Profile->clearHttpCache();
    Profile->clearAllVisitedLinks();
}
