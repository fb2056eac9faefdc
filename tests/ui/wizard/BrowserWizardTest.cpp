/*
 * Drives the browser wizard against HTTP servers started in the test and checks both the result it
 * hands back and the traces it leaves behind. The fixture sets up one server with routes for an
 * HTTP login, a login form and an open page, and the tests start the wizard with a login for one
 * of them. StartTestLogin and StartFormFilling return at once, so the tests run the event loop
 * themselves until a button, a page element or the closing shows that a step is done. Result files
 * must be read before the wizard is closed, because closing removes them.
 */
#include "ui/sites/BrowserWizard.h"

#include "foundation/GlobalLocations.h"
#include "foundation/Logging.h"
#include "sites/WebAction.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/WebEngineMain.h"
#include "tests/support/WebEngineTestPage.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/browser/BrowserProfiles.h"
#include "ui/browser/WebEngineControl.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Qt WebEngine takes custom URL schemes only before the application object exists, so they are
// registered in this hook; the fixture holds a widget and is built too late for that.
void testsupport::BeforeApplication() {
    RegisterBrowserSchemes();
}

namespace {

using testsupport::HttpTestResponse;
using testsupport::HttpTestServer;
using testsupport::ReadFileText;
using testsupport::RunEventLoopUntil;

// The '&' and the space change under form encoding, to "s3cr%26t+pw". A search for the whole
// password therefore misses an encoded copy, which is why the log is searched for "s3cr", the part
// that stays the same.
const std::string Password = "s3cr&t pw";

HttpTestResponse Html(const std::string& Body) {
    return HttpTestResponse::Text("<html><head><link rel=\"stylesheet\" href=\"/site.css\"></head>"
                                  "<body>" +
                                      Body + "</body></html>",
                                  "text/html");
}

// Gives each test a fresh server, message recorder and wizard, along with helpers that wait on the
// event loop instead of sleeping for a guessed time. The wait helpers return false when their
// condition is not met in time, so callers wrap them in ASSERT_TRUE and stop there.
class BrowserWizard : public ::testing::Test {
protected:
    BrowserWizard() {
        // DataFolder is declared outside the fixture, so the value outlasts the test and each
        // constructor has to set it anew.
        DataFolder = testsupport::MakeTempFolder("data");
        GetLog().SetFileName(DataFolder + "Log.log");
        Wizard.SetMessageBoxes(&Boxes);

        Server.Route("/site.css",
                     HttpTestResponse::Text("body{font-family:sans-serif;background:#eef4ff}"
                                            "h1{color:#204080}",
                                            "text/css"));
        HttpTestResponse Members = Html("<h1>Members area</h1>");
        // A response with a user and password is given only to a request that carries this login;
        // others get a 401.
        Members.User = "ann";
        Members.Password = Password;
        Server.Route("/members", Members);
        // The field order and the named submit button matter: the test compares the posted body as
        // one string, "user=...&pass=...&go=Sign+in".
        Server.Route("/login",
                     Html("<h1>Sign in to Example</h1><form method=\"post\" action=\"/check\">"
                          "<p>Name <input name=\"user\"></p><p>Password <input type=\"password\" "
                          "name=\"pass\"></p><p><input type=\"submit\" name=\"go\" value=\"Sign "
                          "in\"></p></form>"));
        Server.Route("/check", Html("<h1>Welcome back</h1><p>You are signed in.</p>"));
        // Neither a form nor a 401, so the wizard has no sign of how the site takes a login. The
        // link is there for the test that clicks it.
        Server.Route("/plain",
                     Html("<h1>Open page</h1><a id=\"away\" href=\"/other\">elsewhere</a>"));
        Server.Route("/other", Html("<h1>Other</h1>"));
    }
    ~BrowserWizard() override { GetLog().SetFileName(""); }

    // Success and LoginKind keep their defaults here; they are the wizard's answer.
    TAuthData Auth(const std::string& Path) const {
        TAuthData Data;
        Data.Address = Server.Url(Path);
        Data.Username = "ann";
        Data.Password = Password;
        return Data;
    }

    // Waits until the wizard offers the button with that caption.
    bool Offers(QPushButton* Button, const char* Caption) {
        // The caption is checked as well as the visibility, since the same two buttons serve every
        // step with changing captions.
        const bool Found = RunEventLoopUntil(
            [&] { return Button->isVisible() && Button->text() == QLatin1String(Caption); });
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // The message shows where the wizard got stuck.
        EXPECT_TRUE(Found) << "Message: " << Wizard.Message()
                           << "; buttons: " << Wizard.Button1()->text().toStdString() << " / "
                           << Wizard.Button2()->text().toStdString() << "; "
                           << testsupport::ReadFileText(Wizard.ErrorFile());
        return Found;
    }

    QWebEnginePage& Page() {
        // The cast is unchecked. It needs the browser to hold a TWebEngineControl, which is what
        // TBrowser makes when it is given no factory.
        return *static_cast<TWebEngineControl&>(*Wizard.Browser()->Control()).ShownPage();
    }

    // Waits until the page shown holds the element.
    bool Shows(const char* Id) {
        // The "!!" turns the element or null into true or false, which toBool() can read. Id is
        // put between single quotes as it is, so it must not contain one.
        const QString Find = QStringLiteral("!!document.getElementById('%1')").arg(Id);
        return RunEventLoopUntil([&] { return testsupport::RunJavaScript(Page(), Find).toBool(); });
    }

    bool Closed() {
        return RunEventLoopUntil([&] { return !Wizard.isVisible(); });
    }

    void ExpectFilesGone() {
        for (const std::string& File : {Wizard.InFile(), Wizard.OutFile(), Wizard.ErrorFile()}) {
            EXPECT_FALSE(std::filesystem::exists(File)) << File;
        }
    }

    // The wizard keeps a pointer to Boxes and talks to Server, so it is declared last and thereby
    // destroyed first.
    HttpTestServer Server;
    testsupport::TRecordedMessages Boxes;
    TBrowserWizardForm Wizard;
};

// Takes one wizard through four logins in turn: an HTTP login, a login form, an open page and a
// missing page. Reusing the wizard also shows that a result does not leak into the next run, for
// instance LoginForm into the open page that follows it.
TEST_F(BrowserWizard, FindsHowTheSiteTakesItsLogin) {
    // A site answering 401: the login goes as an HTTP login; OK gives kind 1.
    {
        TAuthData Data = Auth("/members");
        // TestLogin returns only after the dialog has closed, so the checks and the click on OK
        // must come from a timer that fires in its event loop. The timer ends with this block and
        // can't press OK in the later steps.
        QTimer Clicker;
        QObject::connect(&Clicker, &QTimer::timeout, [&] {
            if (Wizard.Button1()->isVisible() && Wizard.Button1()->text() == "OK") {
                // These checks come before the click because the files are gone once the wizard
                // closes.
                EXPECT_NE(ReadFileText(Wizard.OutFile()).find("Members area"), std::string::npos);
                EXPECT_EQ(ReadFileText(Wizard.OutFile()).find(Password), std::string::npos);
                EXPECT_EQ(std::filesystem::status(Wizard.OutFile()).permissions() &
                              std::filesystem::perms::others_read,
                          std::filesystem::perms::none);
                Wizard.Button1()->click();
            }
        });
        Clicker.start(20);
        Wizard.TestLogin(Data);
        EXPECT_EQ(Data.Success, 1);
        EXPECT_EQ(Data.LoginKind, TAuthData::LoginHTTP);
        EXPECT_EQ(Data.Username, "ann");
        const auto Requests = Server.Requests();
        // The first request goes without the login and the last one with it, so there must be two
        // at least. ASSERT also keeps front() and back() from being called on an empty list.
        ASSERT_GE(Requests.size(), 2u);
        EXPECT_FALSE(Requests.front().HasHeader("Authorization"));
        EXPECT_TRUE(Requests.back().HasHeader("Authorization"));
        EXPECT_EQ(Requests.back().Header("User-Agent"),
                  "Mozilla/4.0 (compatible; MSIE 4.01; Windows 2000)");
        ExpectFilesGone();
    }

    // A login form: filled, posted, and OK gives kind 2.
    Server.ClearRequests();
    Wizard.StartTestLogin(Auth("/login"));
    ASSERT_TRUE(Offers(Wizard.Button1(), "OK"));
    EXPECT_EQ(Wizard.Message().substr(0, 40), "On the right is the result of my attempt");
    ASSERT_TRUE(Offers(Wizard.Button2(), "Retry"));
    bool Posted = false;
    for (const auto& Request : Server.Requests()) {
        if (Request.Path == "/check") {
            // The password "s3cr&t pw" arrives as "s3cr%26t+pw" and "Sign in" as "Sign+in". A
            // later request to /check overwrites Posted, so the last one decides.
            Posted =
                Request.Method == "POST" && Request.Body == "user=ann&pass=s3cr%26t+pw&go=Sign+in";
        }
    }
    EXPECT_TRUE(Posted);
    EXPECT_EQ(ReadFileText(Wizard.OutFile()).find(Password), std::string::npos);
    EXPECT_EQ(ReadFileText(DataFolder + "Log.log").find("s3cr"), std::string::npos);
    EXPECT_NE(ReadFileText(DataFolder + "Log.log").find("Posting: " + Server.Url("/check")),
              std::string::npos);
    // What the user sees at this step.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return Page().url().toLocalFile().toStdString() == Wizard.OutFile(); }));
    // The result is not checked: this wait and the next one only give the page time to be styled
    // and painted before the picture is taken.
    RunEventLoopUntil([&] {
        return testsupport::RunJavaScript(Page(), "document.styleSheets.length > 0 && "
                                                  "getComputedStyle(document.body).fontFamily")
            .toString()
            .contains("sans");
    });
    // The condition never holds, so this simply runs the event loop for the full 300 ms.
    RunEventLoopUntil([] { return false; }, std::chrono::milliseconds(300));
    const QString Shots = QCoreApplication::applicationDirPath() + "/../screenshots";
    QDir().mkpath(Shots);
    EXPECT_TRUE(Wizard.grab().save(Shots + "/browser-wizard.png"));
    Wizard.ButtonClick("OK");
    ASSERT_TRUE(Closed());
    EXPECT_EQ(Wizard.result(), 1);
    EXPECT_EQ(Wizard.Auth().Success, 1);
    EXPECT_EQ(Wizard.Auth().LoginKind, TAuthData::LoginForm);
    ExpectFilesGone();

    // No form and no 401: a success, but no HTTP login is claimed.
    Wizard.StartTestLogin(Auth("/plain"));
    ASSERT_TRUE(Offers(Wizard.Button1(), "OK"));
    EXPECT_EQ(Wizard.Message().substr(0, 38), "Login appears to have been successful.");
    // A link clicked in the page is not followed; the instructions come up.
    ASSERT_TRUE(Shows("away"));
    // The click is handled after this call returns, so the test waits for the message first. The
    // 200 ms that follow give a navigation that got through time to show up in the page's address.
    Page().runJavaScript(QStringLiteral("document.getElementById('away').click()"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Boxes.Shown.empty(); }));
    EXPECT_EQ(Boxes.Shown.back(), "Please do not click on links in this page - follow the "
                                  "instructions in the panel on the left.");
    RunEventLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(Page().url().toLocalFile().toStdString(), Wizard.OutFile());
    Wizard.ButtonClick("OK");
    ASSERT_TRUE(Closed());
    EXPECT_EQ(Wizard.Auth().Success, 1);
    // Success alone does not set a login kind: the page came without asking for the login, so
    // LoginNone is right although the user name and password were given.
    EXPECT_EQ(Wizard.Auth().LoginKind, TAuthData::LoginNone);
    EXPECT_EQ(Wizard.Auth().Password, Password);

    // A failure: the error page names the address, status and responses.
    Wizard.StartTestLogin(Auth("/gone"));
    ASSERT_TRUE(Offers(Wizard.Button2(), "Retry"));
    EXPECT_FALSE(Wizard.Button1()->isVisible());
    EXPECT_EQ(ReadFileText(Wizard.ErrorFile()),
              "<html><body><h3>Unable to download file</h4><p>Filename=" + Server.Url("/gone") +
                  "<br>Statuscode=404<br>Reason phrase=Not Found<br>Last response=HTTP/1.1 404 "
                  "Not Found</p></body></html>");
    // Escape is Cancel.
    Wizard.reject();
    // Qt calls reject() when Escape is pressed in a dialog. The wizard ends with 2 for it, against
    // 1 for OK.
    ASSERT_TRUE(Closed());
    EXPECT_EQ(Wizard.result(), 2);
    EXPECT_EQ(Wizard.Auth().Success, 0);
    ExpectFilesGone();
}

// Sends a form from inside the wizard's page, as a user would, and checks that the wizard catches
// the post, shows the answer and splits the posted data into the filler's fields and values.
TEST_F(BrowserWizard, SetsUpAFormFillerFromTheFormTheUserSends) {
    Server.Route("/search", Html("<form method=\"post\" action=\"/found\"><input id=\"q\" "
                                 "name=\"q\"><input type=\"submit\" id=\"go\" name=\"go\" "
                                 "value=\"Find\"></form>"));
    Server.Route("/found", Html("<h1 id=\"done\">Results</h1>"));
    TWAFormFiller Filler;
    // The filler gets its contents only after the form has been sent, long after this call
    // returns, so it must live until the wizard has closed.
    Wizard.StartFormFilling(Auth("/search"), Filler);
    ASSERT_TRUE(Shows("q"));
    // The first 48 characters end inside the word "right", hence "righ".
    EXPECT_EQ(Wizard.Message().substr(0, 48), "The form should be shown in the page on the righ");
    // The button is clicked rather than the form's submit() called, because submit() would leave
    // the pair "go=Find" out of the posted data.
    Page().runJavaScript(QStringLiteral("document.getElementById('q').value = 'red fish';"
                                        "document.getElementById('go').click();"));
    ASSERT_TRUE(Offers(Wizard.Button1(), "OK"));
    EXPECT_EQ(Wizard.FormURL(), Server.Url("/found"));
    EXPECT_EQ(Wizard.FormPostData(), "q=red+fish&go=Find");
    // The result shows in the wizard's own browser.
    ASSERT_TRUE(Shows("done"));
    EXPECT_EQ(Page().profile(), BrowserProfile(TBrowserProfile::Wizard));
    // The stored page runs the site's scripts, which must not read local files.
    EXPECT_FALSE(Page().profile()->settings()->testAttribute(
        QWebEngineSettings::LocalContentCanAccessFileUrls));
    EXPECT_TRUE(Page().profile()->isOffTheRecord());
    Wizard.ButtonClick("OK");
    ASSERT_TRUE(Closed());
    EXPECT_EQ(Wizard.result(), 1);
    EXPECT_EQ(Filler.URL, Server.Url("/found"));
    // Fields and Values run in parallel and hold decoded text: "q=red+fish&go=Find" becomes q with
    // "red fish" and go with "Find".
    EXPECT_EQ(Filler.Fields, (std::vector<std::string>{"q", "go"}));
    EXPECT_EQ(Filler.Values, (std::vector<std::string>{"red fish", "Find"}));
}

// Lets a page that needs the login redirect to a second server, and checks that the login reaches
// the first server but is not passed on to the second, nor written to an address, a result file or
// the log.
TEST_F(BrowserWizard, KeepsTheLoginWithItsOrigin) {
    HttpTestServer Elsewhere;
    Elsewhere.Route("/landing", Html("<h1>Landed</h1>"));
    HttpTestResponse Moved = HttpTestResponse::Redirect(302, Elsewhere.Url("/landing"));
    Moved.User = "ann";
    Moved.Password = Password;
    Server.Route("/moved", Moved);

    Wizard.StartTestLogin(Auth("/moved"));
    ASSERT_TRUE(Offers(Wizard.Button1(), "OK"));
    EXPECT_NE(ReadFileText(Wizard.OutFile()).find("Landed"), std::string::npos);
    // Without this check the test would also pass if the wizard had never sent the login at all.
    bool LoggedIn = false;
    for (const auto& Request : Server.Requests()) {
        LoggedIn = LoggedIn || Request.HasHeader("Authorization");
    }
    EXPECT_TRUE(LoggedIn);
    // A loop over an empty list checks nothing, so the second server must have been asked first.
    ASSERT_FALSE(Elsewhere.Requests().empty());
    for (const auto& Request : Elsewhere.Requests()) {
        EXPECT_FALSE(Request.HasHeader("Authorization")) << Request.Target;
    }
    for (const auto& Request : Server.Requests()) {
        // An '@' would mean that the login had been put into the address, as in
        // user:password@host.
        EXPECT_EQ(Request.Target.find('@'), std::string::npos);
    }
    EXPECT_EQ(ReadFileText(Wizard.OutFile()).find(Password), std::string::npos);
    EXPECT_EQ(ReadFileText(Wizard.ErrorFile()).find(Password), std::string::npos);
    Wizard.ButtonClick("OK");
    ASSERT_TRUE(Closed());
    EXPECT_EQ(ReadFileText(DataFolder + "Log.log").find("s3cr"), std::string::npos);
    ExpectFilesGone();
}

} // namespace
