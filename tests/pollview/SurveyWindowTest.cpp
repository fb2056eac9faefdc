/*
 * Runs the survey window against a local HTTP server and checks which address it opens, what it
 * shows and when it closes. The fixture writes a settings file, builds a TForm1 from it and the
 * command line, and counts finished page loads in Loads. Tests then act on the page by script or
 * by a click and run the event loop until the expected state is reached. Addresses meant for
 * outside programs end up in OpenedOutside or in TDesktopOpener, so nothing is really launched.
 */
#include "pollview/Main.h"

#include "platform/OpenUrl.h"
#include "platform/ProgramFolder.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/WebEngineMain.h"
#include "tests/support/WebEngineTestPage.h"
#include "tests/ui/RecordedMessages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

// The shared main for web engine tests needs this hook defined, and these tests have nothing to
// prepare before the application object exists.
void testsupport::BeforeApplication() {}

namespace {

using namespace std::chrono_literals;
using testsupport::HttpTestResponse;
using testsupport::RunEventLoopUntil;

// Takes the addresses that Qt itself would hand to the desktop.
class TDesktopOpener : public QObject {
    Q_OBJECT
public:
    // Qt keeps these handlers for the whole process and calls the slot by its name, so the string
    // must stay equal to the name of the slot Open.
    TDesktopOpener() {
        for (const char* Scheme : kSchemes) {
            QDesktopServices::setUrlHandler(Scheme, this, "Open");
        }
    }
    // Qt would otherwise keep a handler that points to a destroyed object, and a later test
    // opening such an address could reach it.
    ~TDesktopOpener() override {
        for (const char* Scheme : kSchemes) {
            QDesktopServices::unsetUrlHandler(Scheme);
        }
    }
    std::vector<QUrl> Opened;
    // Has to cover the schemes of the page's links that OnlyWebPagesAreShown clicks. An address
    // whose scheme is absent here would go past this object to the real desktop.
    static constexpr const char* kSchemes[] = {"mailto", "file", "data", "ftp", "tarnwick-test"};
public slots:
    // Must remain a slot with a single QUrl argument, because Qt finds it through the meta-object
    // system.
    void Open(const QUrl& Url) { Opened.push_back(Url); }
};

// The tests find the elements by id. The links "mail" and "new" have fixed places because they are
// clicked by position: "mail" covers y from 200 to 240 and "new" from 250 to 290, so the clicks at
// y 220 and 270 hit their middles.
const char* const kSurveyPage = R"(<html><body style="margin:0">
<a id="close" href="/done?close_survey=1">Done</a>
<form id="post" method="post" action="/answer"><input name="q" value="a b">
  <input type="submit" id="ok" name="ok" value="OK">
  <input type="submit" id="cancel" name="cancel" value="Cancel"></form>
<form method="get" action="/answer"><input name="q" value="1">
  <input type="submit" id="getcancel" name="cancel" value="Cancel"></form>
<a id="moved" href="/moved">Moved</a>
<a id="file" href="file:///etc/hostname">file</a> <a id="data" href="data:text/html,hello">data</a>
<a id="ftp" href="ftp://127.0.0.1/file">ftp</a> <a id="custom" href="tarnwick-test:open">custom</a>
<a id="next" href="/next">next</a>
<a id="mail" href="mailto:survey@example.org" style="position:absolute;left:0;top:200px;width:100px;height:40px;display:block">mail</a>
<a id="new" href="/elsewhere" target="_blank" style="position:absolute;left:0;top:250px;width:100px;height:40px;display:block">new</a>
</body></html>)";

// The windows are local to the test bodies and so are destroyed before TearDown and before the
// members here, whose addresses they and their connections use.
class SurveyWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Server.Route("/survey", HttpTestResponse::Text(kSurveyPage, "text/html"));
        Server.Route("/answer", HttpTestResponse::Text("<p>thanks</p>", "text/html"));
        Server.Route("/next", HttpTestResponse::Text("<p>next</p>", "text/html"));
        Server.Route("/done", HttpTestResponse::Text("<p>done</p>", "text/html"));
        Server.Route("/moved", HttpTestResponse::Redirect(302, "/done?close_survey"));
        // Stands in for starting an outside program: it keeps the arguments and reports success.
        // It captures the fixture, so TearDown has to remove it before the fixture is gone.
        platform::SetOpenUrlRunner(
            [this](const std::string&, const std::vector<std::string>& Arguments) {
                OpenedOutside.insert(OpenedOutside.end(), Arguments.begin(), Arguments.end());
                return true;
            });
    }
    void TearDown() override { platform::SetOpenUrlRunner(nullptr); }

    // A window over a settings file of that text and the command line.
    std::unique_ptr<TForm1> Open(const std::string& Settings,
                                 const std::vector<std::string>& Parameters) {
        const std::string File = testsupport::MakeTempFolder() + "Pollwright.ini";
        testsupport::WriteFileText(File, Settings);
        auto Form = std::make_unique<TForm1>(File, Parameters, &Messages);
        // Starts the count afresh for the new window. The counter is shared, so a load finishing
        // in an older window that is still open would be counted as well.
        Loads = 0;
        QObject::connect(Form->WebBrowser()->page(), &QWebEnginePage::loadFinished, Form.get(),
                         [this] { ++Loads; });
        Form->show();
        return Form;
    }

    // A window on the survey page of the test server, loaded.
    std::unique_ptr<TForm1> OpenSurvey() {
        // Address, product, key and version are all given, so a test starts from a complete
        // configuration.
        auto Form = Open("[Survey]\nurl=" + Server.Url("/survey") + "\nProduct=P\nAPIKey=K\n",
                         {"version=1"});
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns a window.
        EXPECT_TRUE(RunEventLoopUntil([this] { return Loads == 1; }));
        return Form;
    }

    // The script runs later, in the page's own process. Callers have to run the event loop before
    // they look at its effect.
    void Run(TForm1& Form, const std::string& Script) {
        Form.WebBrowser()->page()->runJavaScript(QString::fromStdString(Script));
    }

    void ClickAt(TForm1& Form, QPoint Position, const std::string& Id) {
        EXPECT_TRUE(testsupport::ClickLikeTheUser(*Form.WebBrowser(), Position, Id)) << Id;
    }

    // The last request for that path (the engine also asks for icons).
    testsupport::HttpTestRequest LastRequest(const std::string& Path) {
        // Stays a default-constructed request when the path was never asked for, so the caller's
        // comparison fails instead of reading a missing element. Later matches replace earlier
        // ones.
        testsupport::HttpTestRequest Last;
        for (const auto& Request : Server.Requests()) {
            if (Request.Path == Path) {
                Last = Request;
            }
        }
        return Last;
    }

    std::string Location(TForm1& Form) {
        return Form.WebBrowser()->page()->url().toString().toStdString();
    }

    testsupport::HttpTestServer Server;
    testsupport::TRecordedMessages Messages;
    std::vector<std::string> OpenedOutside;
    int Loads = 0;
};

// The command line replaces the file's product and version, while the key comes from the file. A
// parameter's value may follow as the next argument or after an equals sign. Reserved characters
// are encoded, so "Co/EU" becomes "Co%2FEU", and the unknown parameter passes silently outside
// test mode.
TEST_F(SurveyWindow, OpensTheAddressOfSettingsFileAndCommandLine) {
    auto Form =
        Open("[Window]\nCaption=Your opinion\n"
             "[Survey]\nurl=" +
                 Server.Url("/survey") + "\nProduct=File product\nAPIKey=KEY 1\nVersion=0.9\n",
             {"product", "Site Copier & Co/EU", "version=1.0", "nonsense=1"});
    ASSERT_TRUE(RunEventLoopUntil([this] { return Loads == 1; }));
    EXPECT_EQ(LastRequest("/survey").Target,
              "/survey?p=Site%20Copier%20%26%20Co%2FEU&k=KEY%201&v=1.0");
    EXPECT_EQ(Form->SurveyUrl(), Server.Url("/survey") + "?p=Site%20Copier%20%26%20Co%2FEU"
                                                         "&k=KEY%201&v=1.0");
    EXPECT_EQ(Form->windowTitle().toStdString(), "Your opinion");
    EXPECT_TRUE(Messages.Shown.empty());
    EXPECT_TRUE(Form->isVisible());
}

TEST_F(SurveyWindow, BrowserTakesTheConfiguredSize) {
    // The width comes from the command line, 500 instead of 640, and the height from the file,
    // which shows that the two sources are merged field by field.
    auto Form = Open("[Window]\nBrowserWidth=640\nBrowserHeight=200\n", {"browserwidth=500"});
    EXPECT_EQ(Form->WebBrowser()->width(), 500);
    EXPECT_EQ(Form->WebBrowser()->height(), 200);
    EXPECT_EQ(Form->windowTitle().toStdString(), "Survey");

    auto Plain = Open("", {});
    // Without settings the window has its default size. The browser is then about 306 - 16 = 290
    // wide, and the tolerance of 4 leaves room for the frame.
    EXPECT_EQ(Plain->size(), QSize(306, 378));
    // Inside margins of 8 and the panel's bevel.
    EXPECT_NEAR(Plain->WebBrowser()->width(), 306 - 2 * 8, 4);
}

TEST_F(SurveyWindow, TestModeShowsEachProblemBeforeThePageOpens) {
    // "Test=" switches test mode on although its value is empty. The messages are compared before
    // the event loop is run here, and their order is part of the check.
    auto Form = Open("[Survey]\nTest=\nurl=" + Server.Url("/survey") + "\nVersionLocation=odd\n",
                     {"colour=red"});
    EXPECT_EQ(Messages.Shown, (std::vector<std::string>{"WARNING: Unknown parameter: colour",
                                                        "WARNING: Unknown version location: odd",
                                                        "ERROR: Product code not present",
                                                        "ERROR: APIKey not present",
                                                        "WARNING: Version not present"}));
    // The problems do not stop the page from opening: the missing values are sent empty and the
    // version as UNKNOWN.
    ASSERT_TRUE(RunEventLoopUntil([this] { return Loads == 1; }));
    EXPECT_EQ(LastRequest("/survey").Target, "/survey?p=&k=&v=UNKNOWN");
}

TEST_F(SurveyWindow, IconOfTheSettingsBecomesTheWindowsIcon) {
    const std::string Folder = testsupport::MakeTempFolder();
    QImage Picture(16, 16, QImage::Format_ARGB32);
    Picture.fill(Qt::red);
    ASSERT_TRUE(Picture.save(QString::fromStdString(Folder + "survey.png")));
    auto Form = Open("[Window]\nIconFile=" + Folder + "survey.png\n", {});
    EXPECT_FALSE(Form->windowIcon().isNull());

    // A name without a folder is looked for beside the program.
    auto Missing = Open("[Window]\nIconFile=missing.png\n[Survey]\nurl=x\nProduct=P\n"
                        "APIKey=K\nVersion=1\n",
                        {"test"});
    EXPECT_EQ(Messages.Shown, std::vector<std::string>{"WARNING: Icon file not found: " +
                                                       platform::ProgramFolder() + "missing.png"});
}

// Without a web address to open, no box is shown outside test mode, but
// the window says what is missing or wrong instead of staying empty.
TEST_F(SurveyWindow, WithoutAnAddressTheWindowSaysWhatIsMissing) {
    auto Form = Open("", {});
    EXPECT_EQ(Form->SurveyUrl(), "?p=&k=&v=UNKNOWN");
    // The two slashes at the end would turn the appended query into a script comment, so the
    // address would be valid script if it were ever run. The title and the load count would then
    // change.
    auto Script = Open("", {"url=javascript:document.title='ran'//"});
    // Nothing is expected to happen, so there is no condition to wait for. The pause gives an
    // unwanted load the time to show up.
    testsupport::RunEventLoopFor(300ms);
    EXPECT_EQ(Loads, 0);
    EXPECT_TRUE(Form->WebBrowser()->page()->url().isEmpty());
    EXPECT_TRUE(Script->WebBrowser()->page()->url().isEmpty());
    EXPECT_TRUE(Messages.Shown.empty());
    EXPECT_TRUE(Form->Notice()->isVisible());
    EXPECT_FALSE(Form->WebBrowser()->isVisible());
    EXPECT_EQ(Form->Notice()->text().toStdString(),
              "No survey address is set. Give it on the command line as url=https://... or as "
              "url in the section [Survey] of Pollwright.ini beside the program.");
    EXPECT_TRUE(Script->Notice()->isVisible());
    EXPECT_EQ(Script->Notice()->text().toStdString(),
              "The survey address \"javascript:document.title='ran'//\" is not a web address: "
              "it must begin with http:// or https://.");
    // A window with its survey shows no notice.
    auto Survey = OpenSurvey();
    EXPECT_FALSE(Survey->Notice()->isVisible());
    EXPECT_TRUE(Survey->WebBrowser()->isVisible());
}

// An address closes the window when its query has close_survey, with or without a value, even if a
// redirect leads there. Posted data closes it when it has a field named cancel. The last case adds
// such a field because submit() called by script sends no button.
TEST_F(SurveyWindow, ClosesWhenThePageSaysItIsDone) {
    struct Case {
        const char* What;
        const char* Script;
    };
    for (const Case& Each : {
             Case{"a link to a closing address", "document.getElementById('close').click()"},
             Case{"a redirect to a closing address", "document.getElementById('moved').click()"},
             Case{"a posted Cancel", "document.getElementById('cancel').click()"},
             Case{"a posted form sent by script with Cancel in its data",
                  "var f = document.getElementById('post');"
                  "var c = document.createElement('input'); c.name = 'cancel'; c.value = 'x';"
                  "f.appendChild(c); f.submit()"},
         }) {
        // Each case needs its own window, as the one before has been closed.
        auto Form = OpenSurvey();
        Run(*Form, Each.Script);
        EXPECT_TRUE(RunEventLoopUntil([&] { return !Form->isVisible(); })) << Each.What;
    }
}

TEST_F(SurveyWindow, OtherAnswersStayInTheWindow) {
    auto Form = OpenSurvey();
    Run(*Form, "document.getElementById('ok').click()");
    // The survey was load 1, so the answer is load 2.
    ASSERT_TRUE(RunEventLoopUntil([this] { return Loads == 2; }));
    // Lets a close that is still queued take effect first; otherwise the window could look open
    // just because the event had not been handled.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form->isVisible());
    const auto Posted = LastRequest("/answer");
    EXPECT_EQ(Posted.Method, "POST");
    // Form encoding writes the space in "a b" as a plus sign, and the clicked button is sent along
    // with the field.
    EXPECT_EQ(Posted.Body, "q=a+b&ok=OK");

    // Cancel sent with GET is in the address, not in posted data.
    Form = OpenSurvey();
    Run(*Form, "document.getElementById('getcancel').click()");
    ASSERT_TRUE(RunEventLoopUntil([this] { return Loads == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(LastRequest("/answer").Target, "/answer?q=1&cancel=Cancel");
    EXPECT_TRUE(Form->isVisible());
}

// Four links are clicked by script and the mail link by position, and all of them must be ignored.
// The link to /next comes last as a marker: once it is shown, the earlier clicks have had their
// turn.
TEST_F(SurveyWindow, OnlyWebPagesAreShown) {
    TDesktopOpener Desktop;
    auto Form = OpenSurvey();
    std::vector<std::string> Shown;
    // Connected after the survey has loaded, so its own address is not in the list and /next must
    // be the single entry.
    QObject::connect(Form->WebBrowser()->page(), &QWebEnginePage::urlChanged, Form.get(),
                     [&Shown](const QUrl& Url) { Shown.push_back(Url.toString().toStdString()); });
    for (const char* Id : {"file", "data", "ftp", "custom"}) {
        Run(*Form, std::string("document.getElementById('") + Id + "').click()");
    }
    ClickAt(*Form, {20, 220}, "mail");
    // A click by position reaches the page by another way than a script does, so it gets time to
    // act before the page is left.
    testsupport::RunEventLoopFor(200ms);
    Run(*Form, "document.getElementById('next').click()");
    ASSERT_TRUE(RunEventLoopUntil([&] { return Location(*Form) == Server.Url("/next"); }));
    EXPECT_EQ(Shown, std::vector<std::string>{Server.Url("/next")});
    EXPECT_TRUE(Desktop.Opened.empty());
    EXPECT_TRUE(OpenedOutside.empty());
}

// The address goes out through the runner set in SetUp, and the window itself stays where it was.
TEST_F(SurveyWindow, LinkForANewWindowGoesToTheWebBrowser) {
    auto Form = OpenSurvey();
    ClickAt(*Form, {20, 270}, "new");
    ASSERT_TRUE(RunEventLoopUntil([this] { return !OpenedOutside.empty(); }));
    EXPECT_EQ(OpenedOutside, std::vector<std::string>{Server.Url("/elsewhere")});
    // Just the beginning is compared, because the window's address also carries the query with
    // product, key and version.
    EXPECT_EQ(Location(*Form).substr(0, Server.Url("/survey").size()), Server.Url("/survey"));
}

} // namespace

#include "SurveyWindowTest.moc"
