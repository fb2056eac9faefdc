#pragma once

#include "ui/browser/Browser.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QWidget;
class TAdHocDownloader;
class TCookieList;
class TDownloader;
class TFastHTMLParser;
class TFastStripParser;
class TFormsParser;
class TMessageBoxes;
class TWAFormFiller;
struct TDownloadResult;

// The login data the site wizard and the browser wizard pass between them.
struct TAuthData {
    std::string Address;
    std::string SecondAddress;
    std::string Username;
    std::string Password;
    // 1 when the login worked.
    std::uint8_t Success = 0;
    // How the site takes the login.
    std::uint8_t LoginKind = 0;

    static constexpr std::uint8_t LoginNone = 0;
    static constexpr std::uint8_t LoginHTTP = 1;
    static constexpr std::uint8_t LoginForm = 2;
};

// Walks the user through logging in to a site: instructions on the left,
// the pages it fetches on the right. The pages are fetched by its own pool,
// stored as local files with every link made absolute, and shown from those
// files in a browser that keeps nothing from one use to the next. Made once
// and shown modally for each use.
class TBrowserWizardForm : public QDialog {
    Q_OBJECT

public:
    // Factory replaces the web engine's browser control (tests).
    explicit TBrowserWizardForm(QWidget* Parent = nullptr,
                                TBrowserControlFactory Factory = nullptr);
    ~TBrowserWizardForm() override;

    // Finds out whether the site at Auth's address takes an HTTP login or a
    // login form, with Auth's user and password. Modal; on return Auth holds
    // the outcome: Success 1, the kind of login and the user and password
    // that worked, or Success 0 after Cancel.
    void TestLogin(TAuthData& Auth);
    // Shows the form page at Auth's address for the user to fill in and
    // submit; on OK, FormFiller is set from the submitted request. Modal;
    // true for OK.
    bool EditFormFiller(const TAuthData& Auth, TWAFormFiller& FormFiller);
    // The user pressed a button with that caption.
    void ButtonClick(const std::string& Caption);

    // The same two uses without the modal loop: they start the work and
    // show the form; finished() tells when it has closed.
    void StartTestLogin(const TAuthData& Auth);
    void StartFormFilling(const TAuthData& Auth, TWAFormFiller& FormFiller);
    // The login data being worked on (the outcome once closed).
    const TAuthData& Auth() const { return FAuth; }

    // Where the instruction box goes (boxes on the screen until set).
    void SetMessageBoxes(TMessageBoxes* Boxes);

    // What is shown, for the tests and the screenshot.
    std::string Message() const;
    QPushButton* Button1() const { return FButton1; }
    QPushButton* Button2() const { return FButton2; }
    QPushButton* CancelButton() const { return FCancel; }
    QLineEdit* UsernameEdit() const { return FUsername; }
    QLineEdit* PasswordEdit() const { return FPassword; }
    TBrowser* Browser() const { return FBrowser.get(); }
    // The local file of the page shown; empty for none.
    const std::string& CurrentPage() const { return FCurrentPage; }
    const std::string& FormURL() const { return FFormURL; }
    const std::string& FormPostData() const { return FFormPostData; }
    // The files the pages go through.
    const std::string& InFile() const { return FInFile; }
    const std::string& OutFile() const { return FOutFile; }
    const std::string& ErrorFile() const { return FErrorFile; }

    void reject() override;

protected:
    void done(int Result) override;

private:
    using TPageDone = void (TBrowserWizardForm::*)(const TDownloadResult& Result,
                                                   const std::string& PageFile);
    using TButtonHandler = void (TBrowserWizardForm::*)(const std::string& Caption);

    void BuildForm(TBrowserControlFactory Factory);
    void BeginUse(const TAuthData& Auth, const std::string& Caption);
    void StartRequest(const std::string& URL, TPageDone Handler, bool Rewrite);
    void GetPage(const std::string& Address, bool WithCredentials, TPageDone Handler, bool Rewrite);
    void Post(const std::string& Address, const std::string& PostData, TPageDone Handler,
              bool Rewrite);
    void RequestDone(const TDownloadResult& Result);
    void WriteErrorFile(const TDownloadResult& Result);
    void ShowPage(const std::string& FileName);
    void PageNavigation(TBeforeNavigate2Args& Args);
    void SetMessage(const std::string& Text);
    void ShowLoginControls(bool Show);
    void SetButtons(const std::string& Caption1, const std::string& Caption2);
    void RemoveFiles();

    // The login test.
    void LoginPageDone(const TDownloadResult& Result, const std::string& PageFile);
    void LoginButton(const std::string& Caption);
    // Fills the login form of the first page and sends it; false when the
    // page has none. Again: a GET form's address is requested with the login.
    bool SendLoginForm(bool Again);
    void ShowLoginSuccess();
    void ShowLoginFailure();
    void TakeEdits();
    // Form filling.
    void FormPageDone(const TDownloadResult& Result, const std::string& PageFile);
    void FormButton(const std::string& Caption);
    void RequestFormPage();

    // The window.
    QStackedWidget* FNotebook = nullptr;
    QPlainTextEdit* FMessageText = nullptr;
    QLabel* FUsernameLabel = nullptr;
    QLineEdit* FUsername = nullptr;
    QLabel* FPasswordLabel = nullptr;
    QLineEdit* FPassword = nullptr;
    QPushButton* FButton1 = nullptr;
    QPushButton* FButton2 = nullptr;
    QPushButton* FCancel = nullptr;
    QWidget* FPanel2 = nullptr;
    std::unique_ptr<TBrowser> FBrowser;
    std::unique_ptr<TMessageBoxes> FOwnMessages;
    TMessageBoxes* FMessages = nullptr;

    // The pages: fetched, read and rewritten.
    std::unique_ptr<TFastStripParser> FRewriter;
    std::unique_ptr<TFastHTMLParser> FPageParser;
    TFormsParser* FFormsParser = nullptr; // owned by FPageParser
    std::unique_ptr<TDownloader> FPool;
    std::unique_ptr<TAdHocDownloader> FDownloader;
    std::unique_ptr<TCookieList> FCookies;
    std::string FInFile;
    std::string FOutFile;
    std::string FErrorFile;

    // The request under way.
    std::string FLastURL;
    bool FRewritePage = false;
    bool FRequestRunning = false;
    TPageDone FOnPageDone = nullptr;
    TButtonHandler FOnButton = nullptr;

    int FStep = 0;
    int FFormStep = 0;
    TAuthData FAuth;
    TWAFormFiller* FFormFiller = nullptr;
    bool FOwnNavigation = false;
    bool FFormFilling = false;
    std::string FCurrentPage;
    std::string FFormURL;
    std::string FFormPostData;
    // The page shown and the address it was stored from.
    std::string FShownPage;
    std::string FShownURL;
    // The site asked for an HTTP login during this use.
    bool FHTTPLoginAsked = false;
    // The first page of the login test and its address.
    std::string FLoginPage;
    std::string FLoginPageURL;
};
