#include "tests/support/WebEngineTestPage.h"
#include "tests/ui/content/ContentFixture.h"

#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

using testsupport::RunEventLoopUntil;
using testsupport::RunJavaScript;

class StartPageLooks : public ::testing::Test, public testsupport::ContentFixture {
protected:
    StartPageLooks() : ContentFixture(true) {}

    bool PageHas(const QString& Script) {
        auto& View = static_cast<QWebEngineView&>(*Panel.CommandBrowser()->Control()->Widget());
        return RunEventLoopUntil([&] {
            return RunJavaScript(*View.page(), Script, QWebEngineScript::ApplicationWorld).toBool();
        });
    }
};

// The start page's buttons and fields are in the page's font, not the
// browser's serif one; a recent download's text has room beside its date
// and commands, and in a narrow panel the boxes keep the panel's width.
TEST_F(StartPageLooks, FormsTakeThePageFontAndColumnsFitThePanel) {
    TSite* Site = MakeSite("manual", {});
    Site->SetName("Library manual of the town");
    Site->SetLastUpdate(46005.4);
    testsupport::TStartPageSources Start(*this, {{Site, 46005.4}});

    Area.resize(916, 620);
    Area.show();
    Panel.ShowWelcome();
    ASSERT_TRUE(PageHas("document.body && document.body.innerText.includes('Library manual')"));
    EXPECT_TRUE(PageHas("(() => { const Body = getComputedStyle(document.body).fontFamily;"
                        "  const Controls = document.querySelectorAll('input, select, button');"
                        "  return Controls.length >= 4 && [...Controls].every("
                        "    C => getComputedStyle(C).fontFamily === Body); })()"));
    // The name of a recent download stays on one line.
    EXPECT_TRUE(PageHas("(() => { const B = [...document.querySelectorAll('b')].find("
                        "  E => E.innerText.includes('Library manual'));"
                        "  return B && B.getClientRects().length === 1; })()"));

    Area.resize(560, 620);
    EXPECT_TRUE(PageHas("(() => { const Main = document.querySelector('main');"
                        "  return Main.getBoundingClientRect().width >="
                        "    0.85 * document.body.clientWidth; })()"));
}

} // namespace
