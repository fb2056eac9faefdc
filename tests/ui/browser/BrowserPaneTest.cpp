/*
 * Drives a real browser pane against a local test server and temp files, and checks which
 * addresses it shows, refuses or hands to the system. Handlers set on the pane append a line of
 * text per event to one list, and a replaced open-URL runner collects what leaves the pane. The
 * tests act through the pane, a script or simulated input, then run the event loop until the
 * expected entry turns up, because page loads finish asynchronously. A pane has to be made before
 * the helpers that reach into its control are used.
 */
#include "ui/browser/Browser.h"

#include "platform/OpenUrl.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/WebEngineMain.h"
#include "tests/support/WebEngineTestPage.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/browser/BrowserProfiles.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include <gtest/gtest.h>

// Qt WebEngine accepts custom URL schemes only when they are registered before the application
// object exists, so this cannot wait for a test's set-up.
void testsupport::BeforeApplication() {
    RegisterBrowserSchemes();
}

namespace {

using namespace std::chrono_literals;
using testsupport::HttpTestResponse;
using testsupport::RunEventLoopUntil;

// The zero margin makes page coordinates equal view coordinates, which the tests that click at
// fixed points depend on.
std::string Page(const std::string& Body) {
    return "<html><body style=\"margin:0\">" + Body + "</body></html>";
}

// Places a link where a mouse can click it.
std::string Block(const std::string& Id, const std::string& Attributes, int Top) {
    // A block covers x 0 to 200 and y Top to Top + 40. With Top 100, a click at (20, 120) lands in
    // its vertical middle.
    return "<a id=\"" + Id + "\" " + Attributes +
           " style=\"position:absolute;left:0;width:200px;height:40px;display:block;top:" +
           std::to_string(Top) + "px\">" + Id + "</a>";
}

class BrowserPane : public ::testing::Test {
protected:
    void SetUp() override {
        // The tops 100, 150 and 200 leave gaps of 10 pixels between the 40 pixel blocks. Tests aim
        // at y 120, 170 and 220, so moving a block means changing those points too.
        Server.Route("/one",
                     HttpTestResponse::Text(
                         Page("<a id=\"two\" href=\"/two\">two</a>"
                              "<a id=\"app\" href=\"app://addsite?url=x\">app</a>" +
                              Block("outside", "href=\"/outside\" target=\"quillfen\"", 100) +
                              Block("blank", "href=\"/two\" target=\"_blank\"", 150) +
                              Block("mail", "href=\"mailto:me@example.org\"", 200)),
                         "text/html"));
        Server.Route("/two", HttpTestResponse::Text(Page("<p>two</p>"), "text/html"));
        Server.Route("/outside", HttpTestResponse::Text(Page("<p>outside</p>"), "text/html"));
        Server.Route("/form",
                     HttpTestResponse::Text(Page("<form method=\"post\" action=\"/two\">"
                                                 "<input name=\"a\" value=\"1\"><input name=\"b\" "
                                                 "value=\"x y\"><input type=\"submit\" id=\"go\" "
                                                 "name=\"go\" value=\"Send\"></form>"),
                                            "text/html"));
        // Takes the place of starting a system program. The arguments are kept and the program's
        // name is dropped, so tests compare addresses alone; returning true reports success.
        platform::SetOpenUrlRunner(
            [this](const std::string&, const std::vector<std::string>& Arguments) {
                Outside.insert(Outside.end(), Arguments.begin(), Arguments.end());
                return true;
            });
        Parent.resize(400, 300);
        Parent.show();
    }
    // The pane goes first, while the event list and message boxes its handlers use still exist:
    // those members are declared after it and would otherwise be destroyed before it. The runner
    // captures this fixture, so it must not stay installed after the test.
    void TearDown() override {
        Pane.reset();
        platform::SetOpenUrlRunner(nullptr);
    }

    // Replaces any earlier pane and wires its handlers to the event list. Call it before Control,
    // View, Click or ShownProfile, which all dereference the pane.
    void Make(TBrowserControlKind Kind = TBrowserControlKind::Sites) {
        Pane = std::make_unique<TBrowser>(&Parent, Kind);
        Pane->SetMessageBoxes(&Boxes);
        // Addresses starting with "app:" are recorded and then cancelled; others go ahead.
        Pane->OnBeforeNavigate = [this](TBrowser*, const std::string& Address, bool& Cancel) {
            Events.push_back("before " + Address);
            Cancel = Address.starts_with("app:");
        };
        // Posted data is added after the address, as in "before2 <address> posting a=1"; without
        // data the entry ends at the address.
        Pane->OnBeforeNavigate2 = [this](TBrowser*, TBeforeNavigate2Args& Args) {
            Events.push_back("before2 " + Args.URL + (Args.PostData.empty() ? "" : " posting ") +
                             Args.PostData);
        };
        Pane->OnNavigate = [this](TBrowser*) { Events.push_back("navigate"); };
        Pane->OnNavigateComplete = [this](TBrowser*, const std::string& Address) {
            Events.push_back("complete " + Address);
        };
        Pane->OnStateChange = [this](TBrowser* Sender) {
            Events.push_back("state " + std::to_string(Sender->NavState()));
        };
    }

    // The cast is unchecked and holds as long as the pane's control is the web engine one.
    TWebEngineControl& Control() { return static_cast<TWebEngineControl&>(*Pane->Control()); }
    QWebEngineView& View() { return static_cast<QWebEngineView&>(*Control().Widget()); }

    // Searches the whole list, so an earlier visit to the same address satisfies it at once. Clear
    // Events before waiting for a page that has already been shown.
    bool Reached(const std::string& Address) {
        return RunEventLoopUntil([&] {
            return std::find(Events.begin(), Events.end(), "complete " + Address) != Events.end();
        });
    }

    // Clicks the element by script once the page has it.
    void Click(const char* Id) {
        // The page is fetched anew for each click, since the pane can show pages of different
        // profiles.
        QWebEnginePage& Shown = *Control().ShownPage();
        const QString Find = QStringLiteral("!!document.getElementById('%1')").arg(Id);
        // A failed assertion here leaves this helper but not the calling test.
        ASSERT_TRUE(RunEventLoopUntil([&] {
            return testsupport::RunJavaScript(Shown, Find).toBool();
        })) << Id;
        // The script runs asynchronously, so the caller has to wait for the effect of the click.
        Shown.runJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(Id));
    }

    QWebEngineProfile* ShownProfile() { return Control().ShownPage()->profile(); }

    testsupport::HttpTestServer Server;
    QWidget Parent;
    // Declared after Parent, so that it is destroyed before the widget it sits in.
    std::unique_ptr<TBrowser> Pane;
    std::vector<std::string> Events;
    std::vector<std::string> Outside;
    testsupport::TRecordedMessages Boxes;
};

TEST_F(BrowserPane, NavigatesAndRaisesItsEventsInOrder) {
    Make();
    const std::string One = Server.Url("/one");
    const std::string Two = Server.Url("/two");
    Pane->Navigate(One);
    ASSERT_TRUE(Reached(One));
    Click("two");
    ASSERT_TRUE(Reached(Two));
    Pane->GoBack();
    // Waits for the last state rather than for the page, because "complete" for the first page is
    // already in the list from the first visit.
    ASSERT_TRUE(RunEventLoopUntil([&] { return Events.back() == "state 2"; }));
    // "navigate" follows the call to Navigate but not the clicked link, and going back raises
    // neither "before" nor "before2".
    EXPECT_EQ(Events, (std::vector<std::string>{"before " + One, "before2 " + One, "navigate",
                                                "complete " + One, "before " + Two,
                                                "before2 " + Two, "complete " + Two, "state 1",
                                                "complete " + One, "state 3", "state 2"}));
    EXPECT_EQ(Control().ShownPage()->url().toString().toStdString(), One);
}

// Alt+Left and Alt+Right go back and forward, as in any browser, across
// pages of the web and of copies alike.
TEST_F(BrowserPane, AltLeftAndAltRightGoBackAndForward) {
    Make();
    const std::string One = Server.Url("/one");
    const std::string Two = Server.Url("/two");
    const std::string Folder = testsupport::MakeTempFolder();
    testsupport::WriteFileText(Folder + "local.html", Page("<p>local</p>"));
    // Navigate is given a plain path, while the events report the file address, so the expected
    // text is built through QUrl.
    const std::string Local =
        QUrl::fromLocalFile(QString::fromStdString(Folder + "local.html")).toString().toStdString();
    Pane->Navigate(One);
    ASSERT_TRUE(Reached(One));
    Click("two");
    ASSERT_TRUE(Reached(Two));
    Pane->Navigate(Folder + "local.html");
    ASSERT_TRUE(Reached(Local));
    // Both Two and One were completed earlier, so the list is emptied before each key press to
    // make Reached wait for the new visit.
    const auto Press = [&](Qt::Key Key, const std::string& Expected) {
        Events.clear();
        // Web engine input goes to the view's focus proxy, which may not exist yet just after a
        // page change.
        ASSERT_TRUE(RunEventLoopUntil([&] { return View().focusProxy() != nullptr; }));
        QTest::keyClick(View().focusProxy(), Key, Qt::AltModifier);
        EXPECT_TRUE(Reached(Expected)) << Expected;
    };
    Press(Qt::Key_Left, Two);
    Press(Qt::Key_Left, One);
    // The history is One, Two, Local. At its oldest entry the state is 2, and at its newest, after
    // two steps forward, it is 1.
    EXPECT_EQ(Pane->NavState(), 2);
    Press(Qt::Key_Right, Two);
    Press(Qt::Key_Right, Local);
    EXPECT_EQ(Pane->NavState(), 1);
}

TEST_F(BrowserPane, AddressesAreReadAsTheUserMeansThem) {
    Make();
    const std::string Two = Server.Url("/two");
    // Leaves just host, port and path. The pane has to add the scheme before its first handler
    // sees the address.
    Pane->Navigate(Two.substr(std::string("http://").size()));
    ASSERT_TRUE(Reached(Two));
    EXPECT_EQ(Events.front(), "before " + Two);

    const std::string Folder = testsupport::MakeTempFolder();
    testsupport::WriteFileText(Folder + "a b.html", Page("<p>copy</p>"));
    Pane->Navigate(Folder + "a b.html");
    // The folder path begins with a slash, so the address has three after "file:", and the space
    // in "a b.html" arrives as "%20".
    ASSERT_TRUE(Reached("file://" + Folder + "a%20b.html"));
}

TEST_F(BrowserPane, PagesOfTheWebNeverReachPageCommands) {
    Make();
    Pane->Navigate(Server.Url("/one"));
    ASSERT_TRUE(Reached(Server.Url("/one")));
    // The second click gives the first one time to show: once "/two" has completed, an event from
    // the command link would be expected in the list.
    Click("app");
    Click("two");
    ASSERT_TRUE(Reached(Server.Url("/two")));
    for (const std::string& Event : Events) {
        EXPECT_EQ(Event.find("app:"), std::string::npos) << Event;
    }

    // Nor in the browser of the program's own pages, where a local page's
    // command link is handed to the handler.
    Events.clear();
    Pane.reset();
    // The program's pages run no scripts; the test needs them to click.
    QWebEngineSettings* Commands = BrowserProfile(TBrowserProfile::Commands)->settings();
    // Checks the profile's own setting before the test overrides it.
    EXPECT_FALSE(Commands->testAttribute(QWebEngineSettings::JavascriptEnabled));
    Commands->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    Make(TBrowserControlKind::Commands);
    const std::string Folder = testsupport::MakeTempFolder();
    testsupport::WriteFileText(Folder + "welcome.html",
                               Page("<a id=\"app\" href=\"app://addsite?url=x\">add</a>"
                                    "<a id=\"web\" href=\"" +
                                    Server.Url("/one") + "\">web</a>"));
    const std::string Welcome = QUrl::fromLocalFile(QString::fromStdString(Folder + "welcome.html"))
                                    .toString()
                                    .toStdString();
    Pane->Navigate(Folder + "welcome.html");
    ASSERT_TRUE(Reached(Welcome));
    EXPECT_EQ(ShownProfile(), BrowserProfile(TBrowserProfile::Commands));
    Click("app");
    // The command link still raises "before2", even though the first handler cancels "app:"
    // addresses.
    ASSERT_TRUE(RunEventLoopUntil([&] { return Events.back() == "before2 app://addsite?url=x"; }));
    Click("web");
    ASSERT_TRUE(Reached(Server.Url("/one")));
    EXPECT_EQ(ShownProfile(), BrowserProfile(TBrowserProfile::Web));
    // Starts a clean list on the web page, where the same command link must add nothing, so the
    // exact comparison below holds the three entries of "/two" alone.
    Events.clear();
    Click("app");
    Click("two");
    ASSERT_TRUE(Reached(Server.Url("/two")));
    EXPECT_EQ(Events, (std::vector<std::string>{"before " + Server.Url("/two"),
                                                "before2 " + Server.Url("/two"),
                                                "complete " + Server.Url("/two")}));
}

TEST_F(BrowserPane, CopiesAndTheWebKeepApartWithOneHistory) {
    Make();
    const std::string Folder = testsupport::MakeTempFolder();
    // Lies beside the page, so a permitted read would return "private" and not the word the script
    // gives on an exception.
    testsupport::WriteFileText(Folder + "secret.txt", "private");
    testsupport::WriteFileText(Folder + "index.html",
                               Page("<a id=\"web\" href=\"" + Server.Url("/one") + "\">web</a>"));
    const std::string Copy =
        QUrl::fromLocalFile(QString::fromStdString(Folder + "index.html")).toString().toStdString();
    Pane->Navigate(Folder + "index.html");
    ASSERT_TRUE(Reached(Copy));
    EXPECT_EQ(ShownProfile(), BrowserProfile(TBrowserProfile::Copies));
    // A downloaded page's script reads no other local file.
    EXPECT_EQ(testsupport::RunJavaScript(
                  *Control().ShownPage(),
                  "(function () { try { var r = new XMLHttpRequest();"
                  " r.open('GET', 'secret.txt', false); r.send(); return r.responseText; }"
                  " catch (e) { return 'refused'; } })()")
                  .toString(),
              "refused");

    Click("web");
    ASSERT_TRUE(Reached(Server.Url("/one")));
    EXPECT_EQ(ShownProfile(), BrowserProfile(TBrowserProfile::Web));
    // The copy counts as an entry to go back to, although a different profile shows the web page.
    EXPECT_EQ(Pane->NavState(), 1);

    // Serves two checks: Reached must not match the first visits, and the count of entries
    // starting with "before", which covers "before2" as well, must come from the history moves
    // alone.
    Events.clear();
    Pane->GoBack();
    ASSERT_TRUE(Reached(Copy));
    EXPECT_EQ(ShownProfile(), BrowserProfile(TBrowserProfile::Copies));
    Pane->GoForward();
    ASSERT_TRUE(Reached(Server.Url("/one")));
    EXPECT_EQ(ShownProfile(), BrowserProfile(TBrowserProfile::Web));
    EXPECT_EQ(Pane->NavState(), 1);
    // Moving through the history asks no handler.
    EXPECT_EQ(std::count_if(Events.begin(), Events.end(),
                            [](const std::string& E) { return E.starts_with("before"); }),
              0);
}

TEST_F(BrowserPane, WindowsAPageAsksForStayInThePaneOrGoOutside) {
    Make();
    Pane->Navigate(Server.Url("/one"));
    ASSERT_TRUE(Reached(Server.Url("/one")));
    ASSERT_TRUE(testsupport::ClickLikeTheUser(View(), {20, 120}, "outside"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Outside.empty(); }));
    // A link with a named target goes to the runner, while the "_blank" link further down opens in
    // the pane.
    EXPECT_EQ(Outside, std::vector<std::string>{Server.Url("/outside")});

    ASSERT_TRUE(testsupport::ClickLikeTheUser(View(), {20, 170}, "blank"));
    ASSERT_TRUE(Reached(Server.Url("/two")));
    // The server must not have been asked for the page either, so the link was handed over without
    // being loaded here.
    for (const auto& Request : Server.Requests()) {
        EXPECT_NE(Request.Path, "/outside");
    }
    EXPECT_EQ(Outside.size(), 1u);
}

TEST_F(BrowserPane, StatusBarShowsProgressAndTheLinkUnderTheMouse) {
    Make();
    QStatusBar Bar;
    Pane->SetStatusBar(&Bar);
    // What the progress panel shows after each report of the control.
    std::vector<QString> Progress;
    // Wraps the handler already in place. It is called first so that the panel's text is up to
    // date when it is recorded.
    auto Report = Control().OnProgressChange;
    Control().OnProgressChange = [&, Report](int Done, int Max) {
        Report(Done, Max);
        Progress.push_back(Pane->ProgressPanel()->text());
    };
    Pane->Navigate(Server.Url("/one"));
    // The text goes blank when loading ends; requiring a recorded report keeps an empty panel at
    // the start from passing.
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Progress.empty() && Progress.back().isEmpty(); }));
    EXPECT_TRUE(std::any_of(Progress.begin(), Progress.end(),
                            [](const QString& Text) { return Text == "100%"; }));

    // Once the page takes input, the mouse goes over the link to "/two".
    ASSERT_TRUE(testsupport::ClickLikeTheUser(View(), {20, 220}, "mail"));
    QWidget* Target = View().focusProxy();
    // Falls in the "blank" block, which spans y 150 to 190 and links to "/two".
    const QPointF Over(30, 170);
    QMouseEvent Move(QEvent::MouseMove, Over, Target->mapToGlobal(Over), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Target, &Move);
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return Pane->StatusPanel()->text().toStdString() == Server.Url("/two"); }));
}

TEST_F(BrowserPane, MailLinksGoToTheMailProgram) {
    Make();
    Pane->Navigate(Server.Url("/one"));
    ASSERT_TRUE(Reached(Server.Url("/one")));
    ASSERT_TRUE(testsupport::ClickLikeTheUser(View(), {20, 220}, "mail"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Outside.empty(); }));
    EXPECT_EQ(Outside, std::vector<std::string>{"mailto:me@example.org"});
    // The pane stays on the page that held the link.
    EXPECT_EQ(Control().ShownPage()->url().toString().toStdString(), Server.Url("/one"));
}

TEST_F(BrowserPane, PostedFormsComeWithTheirData) {
    Make();
    Pane->Navigate(Server.Url("/form"));
    ASSERT_TRUE(Reached(Server.Url("/form")));
    Click("go");
    ASSERT_TRUE(Reached(Server.Url("/two")));
    // The space in "x y" is sent as a plus sign, and the submit button is part of the data because
    // it was the one clicked.
    EXPECT_NE(std::find(Events.begin(), Events.end(),
                        "before2 " + Server.Url("/two") + " posting a=1&b=x+y&go=Send"),
              Events.end());
}

TEST_F(BrowserPane, PrintsThePageTheUserAskedFor) {
    Make();
    Pane->Navigate(Server.Url("/two"));
    ASSERT_TRUE(Reached(Server.Url("/two")));
    bool Printed = false;
    // Connected before printing starts, so the signal cannot be missed.
    QObject::connect(&View(), &QWebEngineView::printFinished, [&Printed](bool Success) {
        EXPECT_TRUE(Success);
        Printed = true;
    });
    Pane->Print();
    QPrintDialog* Dialog = nullptr;
    // The dialog is looked up below the parent widget and used once visible.
    ASSERT_TRUE(RunEventLoopUntil([&] {
        Dialog = Parent.findChild<QPrintDialog*>();
        return Dialog != nullptr && Dialog->isVisible();
    }));
    // Without a printer on the machine the dialog offers a file.
    const std::string File = testsupport::MakeTempFolder() + "page.pdf";
    // Found by the object name inside Qt's own dialog; if Qt names it otherwise, the next check
    // stops the test before the pointer is used.
    auto* FileName = Dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(FileName, nullptr);
    FileName->setText(QString::fromStdString(File));
    Dialog->accept();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Printed; }));
    // A PDF file begins with these characters, which shows that output was written, not what is on
    // the page.
    EXPECT_TRUE(testsupport::ReadFileText(File).starts_with("%PDF"));
}

} // namespace
