// The page reader finds the links a browser has: the same page loaded in the
// real web engine and read by the link finder gives the same count of links.
#include "parsing/FastStripParser.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"
#include "tests/support/WebEngineTestPage.h"

#include <QUrl>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::RunEventLoopUntil;
using testsupport::RunJavaScript;

// Items that each open an element and never close it.
std::string ItemsLeftOpen(const std::string& Opening, int Count) {
    std::string Page = "<html><body>";
    for (int I = 0; I < Count; ++I)
        Page += Opening + "<a href=\"item" + std::to_string(I) + ".html\">" + std::to_string(I) +
                "</a>\n";
    return Page + "</body></html>";
}

int BrowserLinks(const std::string& Page) {
    QWebEnginePage Browser;
    bool Loaded = false;
    QObject::connect(&Browser, &QWebEnginePage::loadFinished, [&](bool) { Loaded = true; });
    Browser.setHtml(QString::fromStdString(Page), QUrl("http://site.test/index.html"));
    if (!RunEventLoopUntil([&] { return Loaded; }))
        return -1;
    return RunJavaScript(Browser, "document.links.length").toInt();
}

int ReaderLinks(const std::string& Page) {
    const std::string Folder = testsupport::MakeTempFolder("copy");
    testsupport::WriteFileText(Folder + "index.html.temp", Page);
    TFastStripParser Rewriter;
    Rewriter.SetLocalRoot(Folder);
    Rewriter.SetRemoteRoot("http://site.test/");
    int Links = 0;
    Rewriter.SetOnFoundLink([&](TAbstractStripParser*, const std::string&, const std::string&,
                                const std::string&, int, bool, uint8_t,
                                const std::string&) { ++Links; });
    Rewriter.ParseHTML(TAbstractStripParser::ModeFind, Folder + "index.html.temp",
                       Folder + "index.html", "http://site.test/index.html", 0);
    return Links;
}

TEST(PageReaderParity, FindsEveryLinkTheBrowserHas) {
    struct Case {
        const char* Opening;
        int Count;
    };
    // Deeper than browsers nest, and past it.
    const Case Cases[] = {{"<div class=\"item\">", 600},
                          {"<font size=\"2\">", 600},
                          {"<div><li>", 600},
                          {"<table><tr><td>", 300}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Opening);
        const std::string Page = ItemsLeftOpen(C.Opening, C.Count);
        const int InBrowser = BrowserLinks(Page);
        EXPECT_EQ(InBrowser, C.Count);
        EXPECT_EQ(ReaderLinks(Page), InBrowser);
    }
}

} // namespace
