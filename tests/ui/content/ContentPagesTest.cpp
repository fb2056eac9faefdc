#include "foundation/Logging.h"
#include "tests/support/WebEngineMain.h"
#include "tests/support/WebEngineTestPage.h"
#include "tests/ui/content/ContentFixture.h"
#include "ui/browser/BrowserProfiles.h"

#include <QDir>
#include <QTabWidget>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

void testsupport::BeforeApplication() {
    RegisterBrowserSchemes();
}

namespace {

using namespace std::chrono_literals;
using testsupport::RunEventLoopFor;
using testsupport::RunEventLoopUntil;
using testsupport::RunJavaScript;

// Records the "probe" commands that reach the dispatcher, by where they
// came from.
struct TProbe {
    void Request(TCommandManager&, TCommand& Command, bool& Handled, std::string&) {
        if (Command.Name() == "probe") {
            Seen.push_back(Command.FindAttr("from")->Value().AsString());
            Handled = true;
        }
    }
    std::vector<std::string> Seen;
};

// A link that a mouse can click at the top left of the page.
std::string Link(const std::string& Id, int Top) {
    return "<a id=\"" + Id + "\" href=\"app://probe?from=" + Id +
           "\" style=\"position:absolute;left:0;width:200px;height:40px;display:block;top:" +
           std::to_string(Top) + "px\">" + Id + "</a>";
}

std::string Page(const std::string& Body) {
    return "<html><body style=\"margin:0\">" + Body + "</body></html>";
}

class ContentPages : public ::testing::Test, public testsupport::ContentFixture {
protected:
    ContentPages() : ContentFixture(true) {}

    QWebEngineView& View() {
        return static_cast<QWebEngineView&>(*Panel.CommandBrowser()->Control()->Widget());
    }
    bool PageHas(const QString& Script) {
        return RunEventLoopUntil([&] {
            return RunJavaScript(*View().page(), Script, QWebEngineScript::ApplicationWorld)
                .toBool();
        });
    }
};

// The start page from the shipped templates with two recent downloads and
// a paused site: names are text, never markup. Then the dispatch guard: a
// link of a page the program built reaches its handler when the user
// clicks it; the same link in a frame of that page, in a stored copy and in
// a remote page never does (the table of the hook covers each asking page).
TEST_F(ContentPages, StartPageShowsSitesAndOnlyOwnPagesRunCommands) {
    TSite* Alpha = MakeSite("alpha", {});
    Alpha->SetName("Alpha Gardens");
    Alpha->SetLastUpdate(46005.4);
    TSite* Script = MakeSite("script", {});
    Script->SetName("<script>x</script>");
    Script->SetLastUpdate(46006.6);
    TSite* Paused = MakeSite("paused", {});
    Paused->SetName("Gamma Paused");
    testsupport::TStartPageSources Start(*this, {{Alpha, 46005.4}, {Script, 46006.6}});
    Start.Active.AddSite(*Paused);

    Area.resize(900, 860);
    Area.show();
    Panel.ShowWelcome();
    EXPECT_EQ(Panel.CurrentPage(), ppWelcome);
    ASSERT_TRUE(PageHas("document.body && document.body.innerText.includes('Gamma Paused')"));
    EXPECT_TRUE(PageHas("document.body.innerText.includes('<script>x</script>') && "
                        "document.body.innerText.includes('Alpha Gardens') && "
                        "document.querySelectorAll('script').length === 0"));
    RunEventLoopFor(300ms);
    const QString Shots = QString::fromLocal8Bit(qgetenv("TARNWICK_SCREENSHOTS"));
    QDir().mkpath(Shots);
    EXPECT_TRUE(Area.grab().save(Shots + "/content-panel.png"));

    GetLog().SetFileName(DataFolder + "Log.log");
    TProbe Probe;
    CommandManager().AddHandler(TCommandRequestEvent::Of<&TProbe::Request>(&Probe));
    const std::string Templates = testsupport::MakeTempFolder("templates") + "/";
    testsupport::WriteFileText(Templates + "probe.mhtml",
                               Page(Link("own", 0) + "<iframe id=\"frame\" src=\"inner.html\" "
                                                     "style=\"position:absolute;top:60px\">"
                                                     "</iframe>"));
    testsupport::WriteFileText(Templates + "inner.html",
                               "<meta http-equiv=\"refresh\" content=\"0;url=app://probe?"
                               "from=frame\">" +
                                   Page(Link("inner", 0)));
    Start.Meta.SetTemplateDir(Templates);
    Panel.ShowCommandPage("probe", nullptr);
    ASSERT_TRUE(PageHas("!!document.getElementById('own')"));
    ASSERT_TRUE(testsupport::ClickLikeTheUser(View(), {20, 20}, "own"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Probe.Seen.empty(); }));
    EXPECT_EQ(Probe.Seen, std::vector<std::string>{"own"});

    // A stored copy shown in the same browser: the click reaches no handler.
    const std::string Copy = Alpha->Folder() + "copy.html";
    testsupport::WriteFileText(Copy, Page(Link("copy", 0)));
    Panel.CommandBrowser()->Navigate(Copy);
    ASSERT_TRUE(testsupport::ClickLikeTheUser(View(), {20, 20}, "copy"));
    RunEventLoopFor(500ms);
    EXPECT_EQ(Probe.Seen, std::vector<std::string>{"own"});
    EXPECT_NE(testsupport::ReadFileText(DataFolder + "Log.log")
                  .find("Page command refused, not from the program's own page: "
                        "app://probe?from=copy"),
              std::string::npos);
    CommandManager().RemoveHandler(TCommandRequestEvent::Of<&TProbe::Request>(&Probe));
}

} // namespace
