/*
 * Runs one dialog for two uses: trying out a site login, and recording how the user submits a web
 * form. BeginUse resets the state, and GetPage or Post starts a request. When it ends, RequestDone
 * prepares the files and calls the handler given for that request, which shows a page and sets the
 * message and buttons. A button's caption then goes to LoginButton or FormButton, which starts the
 * next request or closes the dialog through done. FStep and FFormStep hold the position between
 * these callbacks.
 */
#include "ui/sites/BrowserWizard.h"

#include "engine/pool/AdHocDownloader.h"
#include "engine/pool/Downloader.h"
#include "foundation/GlobalLocations.h"
#include "foundation/Logging.h"
#include "foundation/UrlEscape.h"
#include "parsing/FastHTMLParser.h"
#include "parsing/FastStripParser.h"
#include "parsing/HTMLForms.h"
#include "platform/SafeFile.h"
#include "sites/CookieList.h"
#include "sites/WebAction.h"
#include "ui/browser/BrowserProfiles.h"
#include "ui/controls/MessageBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace {

const char* const kUserAgent = "Mozilla/4.0 (compatible; MSIE 4.01; Windows 2000)";

const char* const kIntroduction =
    "This panel will walk you through the process. The panel on the right may display "
    "webpages.\n\nPlease wait while I do some downloading.";
// Also the last sentence of kIntroduction, word for word: StartRequest searches the message for
// it, so the two texts must be changed together.
const char* const kPleaseWait = "Please wait while I do some downloading.";
const char* const kDownloadError = "Error downloading webpage.\n\nClick Retry to try again.";
const char* const kLoginSucceeded =
    "Login appears to have been successful.\n\nIf the page on the right is a page that would be "
    "displayed after a login, click OK, otherwise double check your username and password and "
    "click Retry.";
const char* const kLoginFailed =
    "Unable to login.\n\nPlease double check your username and password and click Retry.";
const char* const kFormLoginResult =
    "On the right is the result of my attempt to login. If this is the result you expect to see "
    "after logging in, click OK, otherwise, check your username and password and click Retry.";
const char* const kDoNotClick =
    "Please do not click on links in this page - follow the instructions in the panel on the "
    "left.";

// What the wizard stores may be a page behind a login: for the user only.
void MakePrivate(const std::string& FileName) {
    // "replace" drops the rights of group and others instead of adding to what is there. A
    // failure, such as a file that was never written, is ignored.
    std::error_code Error;
    std::filesystem::permissions(
        FileName, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, Error);
}

} // namespace

TBrowserWizardForm::TBrowserWizardForm(QWidget* Parent, TBrowserControlFactory Factory)
    : QDialog(Parent), FRewriter(std::make_unique<TFastStripParser>()),
      FPageParser(std::make_unique<TFastHTMLParser>()), FPool(std::make_unique<TDownloader>()),
      FCookies(std::make_unique<TCookieList>()) {
    setObjectName(QStringLiteral("BrowserWizardForm"));
    BuildForm(std::move(Factory));

    // Links of the stored page stay on the site: nothing of it is stored.
    FRewriter->WriteMarkers = false;
    FRewriter->OnTranslateLink = [](TAbstractStripParser*, const std::string&, const std::string&,
                                    std::string&, bool& Downloaded) { Downloaded = false; };
    FFormsParser = new TFormsParser(FPageParser.get());

    FPool->SetUserAgent(kUserAgent);
    FDownloader = std::make_unique<TAdHocDownloader>(*FPool);
    FDownloader->SetUserAgent(kUserAgent);
    // Cookies from one answer go with the next request, which many form logins depend on. The
    // downloader has only a pointer to the list, and BeginUse empties that same list.
    FDownloader->Cookies = FCookies.get();
    FDownloader->OnDone = [this](TAdHocDownloader&, const TDownloadResult& Result) {
        RequestDone(Result);
    };
    // After a redirect the page belongs to the new address. FLastURL must follow, since it is the
    // base for the page's relative links and forms.
    FDownloader->OnRelocation = [this](TAdHocDownloader&, const std::string& NewURL) {
        FLastURL = NewURL;
    };
}

TBrowserWizardForm::~TBrowserWizardForm() {
    // With no handler set, RequestDone returns early if taking the downloader down still reports a
    // result. The files go last, when no download can write them any more.
    FOnPageDone = nullptr;
    // The downloader leaves the pool before the pool goes.
    FDownloader.reset();
    FPool.reset();
    RemoveFiles();
}

void TBrowserWizardForm::BuildForm(TBrowserControlFactory Factory) {
    auto* Layout = new QHBoxLayout(this);

    auto* Left = new QWidget(this);
    auto* LeftLayout = new QVBoxLayout(Left);
    LeftLayout->setContentsMargins(0, 0, 0, 0);
    // Both uses work on the first page, "Login"; BeginUse selects it by index 0, so it must be
    // added first.
    FNotebook = new QStackedWidget(Left);

    auto* LoginPage = new QWidget(FNotebook);
    LoginPage->setObjectName(QStringLiteral("Login"));
    auto* LoginLayout = new QVBoxLayout(LoginPage);
    FMessageText = new QPlainTextEdit(LoginPage);
    FMessageText->setObjectName(QStringLiteral("MessageText"));
    FMessageText->setReadOnly(true);
    LoginLayout->addWidget(FMessageText, 1);
    FUsernameLabel = new QLabel(tr("Username:"), LoginPage);
    FUsername = new QLineEdit(LoginPage);
    FUsername->setObjectName(QStringLiteral("Username"));
    FUsernameLabel->setBuddy(FUsername);
    FPasswordLabel = new QLabel(tr("Password:"), LoginPage);
    FPassword = new QLineEdit(LoginPage);
    FPassword->setObjectName(QStringLiteral("Password"));
    FPassword->setEchoMode(QLineEdit::Password);
    FPasswordLabel->setBuddy(FPassword);
    for (QWidget* Widget :
         {static_cast<QWidget*>(FUsernameLabel), static_cast<QWidget*>(FUsername),
          static_cast<QWidget*>(FPasswordLabel), static_cast<QWidget*>(FPassword)}) {
        LoginLayout->addWidget(Widget);
    }
    auto* Buttons = new QHBoxLayout();
    FButton1 = new QPushButton(LoginPage);
    FButton1->setObjectName(QStringLiteral("Button1"));
    FButton2 = new QPushButton(LoginPage);
    FButton2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* Button : {FButton1, FButton2}) {
        // In a dialog, Enter in a text field would otherwise press an auto-default button.
        Button->setAutoDefault(false);
        Buttons->addWidget(Button);
        // The caption is read at the click, not here, because SetButtons changes it from step to
        // step. LoginButton and FormButton compare it with "OK" and "Retry", so captions set there
        // must match exactly.
        connect(Button, &QPushButton::clicked, this,
                [this, Button] { ButtonClick(Button->text().toStdString()); });
    }
    LoginLayout->addLayout(Buttons);
    FNotebook->addWidget(LoginPage);

    auto* FormsPage = new QWidget(FNotebook);
    FormsPage->setObjectName(QStringLiteral("Forms"));
    FNotebook->addWidget(FormsPage);
    LeftLayout->addWidget(FNotebook, 1);

    FCancel = new QPushButton(tr("Cancel"), Left);
    FCancel->setObjectName(QStringLiteral("Cancel"));
    FCancel->setAutoDefault(false);
    connect(FCancel, &QPushButton::clicked, this, &TBrowserWizardForm::reject);
    LeftLayout->addWidget(FCancel);
    Left->setFixedWidth(260);
    Layout->addWidget(Left);

    FPanel2 = new QWidget(this);
    FPanel2->setObjectName(QStringLiteral("Panel2"));
    auto* BrowserLayout = new QVBoxLayout(FPanel2);
    BrowserLayout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(FPanel2, 1);
    FBrowser = std::make_unique<TBrowser>(FPanel2, TBrowserControlKind::Wizard, std::move(Factory));
    if (FBrowser->HasBrowser()) {
        BrowserLayout->addWidget(FBrowser->Control()->Widget());
    }
    // Navigations of the page view come through PageNavigation, which tells the wizard's own from
    // the user's.
    FBrowser->OnBeforeNavigate2 = [this](TBrowser*, TBeforeNavigate2Args& Args) {
        PageNavigation(Args);
    };
    resize(900, 600);
}

void TBrowserWizardForm::SetMessageBoxes(TMessageBoxes* Boxes) {
    FMessages = Boxes;
}

std::string TBrowserWizardForm::Message() const {
    return FMessageText->toPlainText().toStdString();
}

void TBrowserWizardForm::SetMessage(const std::string& Text) {
    FMessageText->setPlainText(QString::fromStdString(Text));
}

// Switches both buttons along with the fields. Call SetButtons afterwards, not before, or a button
// with an empty caption would be shown again.
void TBrowserWizardForm::ShowLoginControls(bool Show) {
    for (QWidget* Widget : {static_cast<QWidget*>(FUsernameLabel), static_cast<QWidget*>(FUsername),
                            static_cast<QWidget*>(FPasswordLabel), static_cast<QWidget*>(FPassword),
                            static_cast<QWidget*>(FButton1), static_cast<QWidget*>(FButton2)}) {
        Widget->setVisible(Show);
    }
}

// An empty caption hides its button: ("", "Retry") leaves only the second one, ("", "") neither.
void TBrowserWizardForm::SetButtons(const std::string& Caption1, const std::string& Caption2) {
    FButton1->setText(QString::fromStdString(Caption1));
    FButton1->setVisible(!Caption1.empty());
    FButton2->setText(QString::fromStdString(Caption2));
    FButton2->setVisible(!Caption2.empty());
}

void TBrowserWizardForm::ButtonClick(const std::string& Caption) {
    // Null before the first use and again after done, when clicks have no effect.
    if (FOnButton != nullptr) {
        (this->*FOnButton)(Caption);
    }
}

// Puts the dialog into the same starting state for both uses. It copies Auth into FAuth, so
// callers must run it before they read FAuth or request a page.
void TBrowserWizardForm::BeginUse(const TAuthData& Auth, const std::string& Caption) {
    FNotebook->setCurrentIndex(0);
    setWindowTitle(QString::fromStdString(Caption));
    ShowLoginControls(false);
    // Nothing of an earlier use (a login above all) is carried into this one.
    FCookies->Clear();
    ClearBrowserProfile(TBrowserProfile::Wizard);
    if (FBrowser->HasBrowser()) {
        FBrowser->Control()->GoHome();
    }
    FCurrentPage.clear();
    FAuth = Auth;
    // The caller's earlier result is dropped; only an OK in LoginButton sets it to 1 again.
    FAuth.Success = 0;
    FHTTPLoginAsked = false;
    FLoginPage.clear();
    FFormURL.clear();
    FFormPostData.clear();
    SetMessage(kIntroduction);
    const std::string Folder = DataFolder + "html/";
    // The names are the same in each use and each request overwrites them, so a page has to be
    // dealt with before the next request starts.
    FInFile = Folder + "In.html";
    FOutFile = Folder + "Out.html";
    FErrorFile = Folder + "ErrorHTML.html";
    std::error_code Error;
    std::filesystem::create_directories(Folder, Error);
}

void TBrowserWizardForm::StartTestLogin(const TAuthData& Auth) {
    FFormFilling = false;
    FFormFiller = nullptr;
    BeginUse(Auth, "Test Login");
    FStep = 0;
    FOnButton = &TBrowserWizardForm::LoginButton;
    FUsername->setText(QString::fromStdString(FAuth.Username));
    FPassword->setText(QString::fromStdString(FAuth.Password));
    // The first try goes without credentials, to find out whether the site asks for an HTTP login
    // (status 401) or shows a login form.
    GetPage(FAuth.Address, false, &TBrowserWizardForm::LoginPageDone, true);
    open();
}

// exec returns once done has run. FAuth is copied back in any case, so after a cancel the caller
// gets Success 0, along with any name and password taken over by an earlier Retry.
void TBrowserWizardForm::TestLogin(TAuthData& Auth) {
    StartTestLogin(Auth);
    exec();
    Auth = FAuth;
}

void TBrowserWizardForm::StartFormFilling(const TAuthData& Auth, TWAFormFiller& FormFiller) {
    FFormFilling = true;
    // Only the address is kept: FormFiller must live until the dialog is closed, as FormButton
    // writes the result into it.
    FFormFiller = &FormFiller;
    BeginUse(Auth, "Form Filling");
    FOnButton = &TBrowserWizardForm::FormButton;
    RequestFormPage();
    open();
}

bool TBrowserWizardForm::EditFormFiller(const TAuthData& Auth, TWAFormFiller& FormFiller) {
    StartFormFilling(Auth, FormFiller);
    // 1 comes only from an OK after a submitted form. On any other end FormFiller is left as it
    // was.
    return exec() == 1;
}

// Cancel and the Escape key both end here, and the result 2 makes done clear Success.
void TBrowserWizardForm::reject() {
    done(2);
}

void TBrowserWizardForm::done(int Result) {
    // A request still under way ends here; its result is of no use.
    FOnPageDone = nullptr;
    // Both handlers are cleared before Abort, so that a result reported by the abort finds no
    // handler and cannot start another step in a closing dialog.
    FOnButton = nullptr;
    FDownloader->Abort();
    FRequestRunning = false;
    if (Result != 1) {
        FAuth.Success = 0;
    }
    FOwnNavigation = false;
    if (FBrowser->HasBrowser()) {
        FBrowser->Control()->GoHome();
    }
    RemoveFiles();
    QDialog::done(Result);
}

void TBrowserWizardForm::RemoveFiles() {
    // Before the first use the names are still empty. The error_code form of remove does not throw
    // for that or for a file that does not exist.
    for (const std::string* File : {&FInFile, &FOutFile, &FErrorFile}) {
        std::error_code Error;
        std::filesystem::remove(*File, Error);
    }
    FCurrentPage.clear();
}

// Records what RequestDone will need, so it has to run before the downloader is started. Hiding
// the buttons keeps the user from starting a second request meanwhile.
void TBrowserWizardForm::StartRequest(const std::string& URL, TPageDone Handler, bool Rewrite) {
    FLastURL = URL;
    FRewritePage = Rewrite;
    FOnPageDone = Handler;
    FRequestRunning = true;
    SetButtons("", "");
    // The introduction already ends with this sentence and stays in place during the first
    // request; any later message is replaced.
    if (FMessageText->toPlainText().toStdString().find(kPleaseWait) == std::string::npos) {
        SetMessage(kPleaseWait);
    }
}

void TBrowserWizardForm::GetPage(const std::string& Address, bool WithCredentials,
                                 TPageDone Handler, bool Rewrite) {
    std::string URL = Address.empty() ? FAuth.Address : Address;
    if (URL.find("://") == std::string::npos) {
        URL = "http://" + URL;
    }
    // The login travels as the request's own, never inside the address, so
    // that neither the stored page, its links nor a log line can hold it.
    TAdHocDownloader::TLogin Login;
    if (WithCredentials) {
        Login = {FAuth.Username, FAuth.Password};
    }
    StartRequest(URL, Handler, Rewrite);
    FDownloader->Get(URL, FInFile, 0, Login);
}

void TBrowserWizardForm::Post(const std::string& Address, const std::string& PostData,
                              TPageDone Handler, bool Rewrite) {
    StartRequest(Address, Handler, Rewrite);
    // The post data holds the password: only the address is logged.
    GetLog().Add("Posting: " + Address);
    GetLog().Add(Address);
    FDownloader->Post(Address, PostData, 0, FInFile);
}

// Builds the page shown in place of one that could not be loaded. The address and the server's
// texts are encoded, so that markup in them appears as text and is not interpreted by the page
// view.
void TBrowserWizardForm::WriteErrorFile(const TDownloadResult& Result) {
    const std::string Text =
        "<html><body><h3>Unable to download file</h4><p>Filename=" + XMLEncode(FLastURL) +
        "<br>Statuscode=" + std::to_string(Result.StatusCode) +
        "<br>Reason phrase=" + XMLEncode(Result.ReasonPhrase) +
        "<br>Last response=" + XMLEncode(Result.LastResponse) + "</p></body></html>";
    platform::ReplaceFileSafely(FErrorFile, Text, platform::FileAccess::OwnerOnly,
                                platform::FileRole::SiteFile);
}

void TBrowserWizardForm::RequestDone(const TDownloadResult& Result) {
    // Cleared before the handler is called, because the handler may start the next request, which
    // sets it again.
    FRequestRunning = false;
    // Remembered for the whole use, as LoginButton later picks the login kind by it, when the
    // repeated request has long succeeded.
    if (Result.StatusCode == 401) {
        FHTTPLoginAsked = true;
    }
    const TPageDone Handler = FOnPageDone;
    if (Handler == nullptr) {
        return;
    }
    MakePrivate(FInFile);
    // Written after successful requests too, so the handlers can show FErrorFile at once without
    // building it first.
    WriteErrorFile(Result);
    FCurrentPage.clear();
    // The handler gets the rewritten file if there is one, else the file as downloaded. FInFile
    // itself is not changed, and LoginPageDone reads the login form from it.
    std::string PageFile = FInFile;
    if (Result.State == TDownloadState::Success && FRewritePage) {
        FRewriter->SetRemoteRoot(FLastURL);
        FRewriter->Parse(TAbstractStripParser::ModeRewrite, FInFile, FOutFile, FLastURL, 0,
                         TAbstractStripParser::KindPage);
        MakePrivate(FOutFile);
        FCurrentPage = FOutFile;
        PageFile = FOutFile;
    }
    (this->*Handler)(Result, PageFile);
}

void TBrowserWizardForm::ShowPage(const std::string& FileName) {
    FShownPage = FileName;
    // The error page has no address of its own, so no form can be looked up relative to one.
    FShownURL = FileName == FErrorFile ? std::string() : FLastURL;
    // Set before Navigate, whose navigation event uses it up. Without it PageNavigation would
    // cancel the wizard's own page.
    FOwnNavigation = true;
    FBrowser->Navigate(FileName);
}

// Lets through the wizard's own navigation and, when filling in a form, the first submission of a
// form on the page shown. Everything else is cancelled and answered with a message box.
void TBrowserWizardForm::PageNavigation(TBeforeNavigate2Args& Args) {
    if (FOwnNavigation) {
        FOwnNavigation = false;
        return;
    }
    Args.Cancel = true;
    // The page shown was stored from FShownURL; its forms' actions are
    // absolute already.
    TFormData* Form = nullptr;
    // Only step 0 looks for a form. Once one submission is recorded, further ones are cancelled,
    // so the recorded address and data stay those of the first.
    if (FFormFilling && !FShownPage.empty() && FFormStep == 0) {
        FPageParser->PageURL = FShownURL;
        FPageParser->ReadHTMLFile(FShownPage, TFastHTMLParser::KindPage);
        // The page is parsed anew and the target compared with its forms' actions; this is how a
        // submission is told from a click on a link.
        Form = FFormsParser->FindFormByAction(Args.URL);
    }
    if (Form != nullptr) {
        // Kept until OK, when FormButton hands both to the form filler; Retry discards them.
        FFormURL = Args.URL;
        FFormPostData = Args.PostData;
        FFormStep = 1;
        SetMessage("The page should now show the result of filling in the form. If everything is "
                   "correct, click OK, otherwise click Retry to start again.");
        SetButtons("OK", "Retry");
        // The submission really goes to the server from the page view, so that the user can judge
        // its result before clicking OK.
        Args.Cancel = false;
        return;
    }
    if (FMessages == nullptr) {
        FOwnMessages = std::make_unique<TScreenMessageBoxes>(this);
        FMessages = FOwnMessages.get();
    }
    FMessages->Show(TMessage{TMessageKind::Information, kDoNotClick, TMessageButtons::Ok}, nullptr);
}

// The login test.

void TBrowserWizardForm::LoginPageDone(const TDownloadResult& Result, const std::string& PageFile) {
    const bool Ok = Result.State == TDownloadState::Success;
    switch (FStep) {
    case 0:
        if (!Ok && Result.StatusCode == 401) {
            // FStep changes before the request, so that its answer is judged as that of an HTTP
            // login. A second 401 then ends in the failure message instead of another try.
            FStep = 1;
            GetPage(FAuth.Address, true, &TBrowserWizardForm::LoginPageDone, true);
        } else if (!Ok) {
            ShowPage(FErrorFile);
            SetMessage(kDownloadError);
            SetButtons("", "Retry");
        } else {
            // Kept, so that Retry fills the same form again.
            FPageParser->PageURL = FLastURL;
            FPageParser->ReadHTMLFile(FInFile, TFastHTMLParser::KindPage);
            FPageParser->WriteHTMLString(FLoginPage);
            FLoginPageURL = FLastURL;
            // False means that no login form was found. The page is then shown as it is, and step
            // 1 makes OK store it as needing no form login.
            if (!SendLoginForm(false)) {
                ShowPage(PageFile);
                FStep = 1;
                ShowLoginSuccess();
            }
        }
        break;
    case 1:
        if (Ok) {
            ShowPage(PageFile);
            ShowLoginSuccess();
        } else {
            ShowLoginFailure();
        }
        break;
    default:
        // A successful download does not prove a login, since a server may answer a wrong password
        // with an ordinary page. The user is therefore asked to judge.
        if (Ok) {
            ShowPage(PageFile);
            SetMessage(kFormLoginResult);
            ShowLoginControls(true);
            SetButtons("OK", "Retry");
        } else {
            ShowLoginFailure();
        }
        break;
    }
}

// Fills in the kept login page with the current name and password and sends it by the form's own
// method. Returns false, with FStep unchanged and nothing sent, when the filling yields no
// address.
bool TBrowserWizardForm::SendLoginForm(bool Again) {
    // The parser needs the page's own address, not that of the last answer, to resolve a relative
    // form action. FLastURL may have moved on by the time of a Retry.
    FPageParser->PageURL = FLoginPageURL;
    FPageParser->ReadHTMLString(FLoginPage, TFastHTMLParser::KindPage);
    bool IsGet = false;
    std::string PostData;
    std::string URL;
    FFormsParser->FillLoginForm(FAuth.Username, FAuth.Password, IsGet, PostData, URL);
    if (URL.empty()) {
        return false;
    }
    FStep = 2;
    if (IsGet) {
        GetPage(URL, Again, &TBrowserWizardForm::LoginPageDone, true);
    } else {
        Post(URL, PostData, &TBrowserWizardForm::LoginPageDone, true);
    }
    return true;
}

void TBrowserWizardForm::ShowLoginSuccess() {
    SetMessage(kLoginSucceeded);
    ShowLoginControls(true);
    SetButtons("OK", "Retry");
}

void TBrowserWizardForm::ShowLoginFailure() {
    ShowPage(FErrorFile);
    // Set after ShowPage and before the buttons: the fields become visible so that the user can
    // correct them, and SetButtons then hides the OK button.
    SetMessage(kLoginFailed);
    ShowLoginControls(true);
    SetButtons("", "Retry");
}

void TBrowserWizardForm::TakeEdits() {
    FAuth.Username = FUsername->text().toStdString();
    FAuth.Password = FPassword->text().toStdString();
}

// Acts on the user's verdict: OK stores the login kind and closes with 1, Retry sends the request
// of the current step again.
void TBrowserWizardForm::LoginButton(const std::string& Caption) {
    const bool OK = Caption == "OK";
    if (!OK && Caption != "Retry") {
        return;
    }
    switch (FStep) {
    case 0:
        if (!OK) {
            // The fields are still hidden in step 0, so there are no edits to take. FStep stays 0,
            // and the answer is treated like that of the first request, now with credentials sent.
            GetPage(FAuth.Address, true, &TBrowserWizardForm::LoginPageDone, true);
        }
        break;
    case 1:
        // Taken before either branch, so that Retry sends what was typed and OK returns it to the
        // caller.
        TakeEdits();
        if (OK) {
            FAuth.Success = 1;
            // An HTTP login only when the site asked for one: a page that
            // opened without any login needs none.
            FAuth.LoginKind = FHTTPLoginAsked ? TAuthData::LoginHTTP : TAuthData::LoginNone;
            done(1);
        } else {
            GetPage(FAuth.Address, true, &TBrowserWizardForm::LoginPageDone, true);
        }
        break;
    default:
        TakeEdits();
        FAuth.LoginKind = TAuthData::LoginForm;
        if (OK) {
            FAuth.Success = 1;
            done(1);
        } else {
            // Starts from the kept login page, not from the result page now shown, which may hold
            // no login form.
            SendLoginForm(true);
        }
        break;
    }
}

// Form filling.

void TBrowserWizardForm::RequestFormPage() {
    // Back to step 0, so that PageNavigation accepts a submission again and the previous one is
    // forgotten.
    FFormStep = 0;
    FFormURL.clear();
    FFormPostData.clear();
    // Sends the credentials at once, unlike the login test, because here the login is given and
    // only the page behind it matters.
    GetPage(FAuth.Address, true, &TBrowserWizardForm::FormPageDone, true);
}

void TBrowserWizardForm::FormPageDone(const TDownloadResult& Result, const std::string& PageFile) {
    if (Result.State != TDownloadState::Success) {
        ShowPage(FErrorFile);
        SetMessage(kDownloadError);
        SetButtons("", "Retry");
        return;
    }
    ShowPage(PageFile);
    if (FFormStep == 0) {
        SetMessage("The form should be shown in the page on the right.\n\nFill in the form and "
                   "submit it as you would in your browser.");
    } else {
        SetMessage("The page should show the result of filling the form. If this is correct click "
                   "OK, otherwise click Cancel and check the website adress is correct.");
    }
}

void TBrowserWizardForm::FormButton(const std::string& Caption) {
    // OK counts only once a submission has been recorded, so the form filler is never set from
    // empty fields of a page that was merely loaded.
    if (Caption == "OK" && FFormStep == 1) {
        FFormFiller->SetFromURL(FFormURL, FFormPostData);
        done(1);
    } else if (Caption == "Retry") {
        RequestFormPage();
    }
}
