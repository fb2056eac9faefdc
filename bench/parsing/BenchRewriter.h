#pragma once

#include "parsing/FastStripParser.h"

#include <cstdint>
#include <string>

// The rewriter of the parsing benchmarks: one site's settings, an owner that
// counts links and answers every other address as stored (so both branches
// of rewrite mode are taken), and the passes run over a page in memory: the
// files are left out so that the figure is the rewriter's own work, not the
// disk's.
class TBenchRewriter : public TFastStripParser {
public:
    TBenchRewriter() {
        SetLocalRoot("/site/");
        SetRemoteRoot("http://site.test/");
        SetProtectedPage("/site/protected.html");
        SetOnFoundLink([this](TAbstractStripParser*, const std::string&, const std::string&,
                              const std::string&, int, bool, uint8_t,
                              const std::string&) { ++Links; });
        SetOnTranslateLink([this](TAbstractStripParser*, const std::string& URL, const std::string&,
                                  std::string&, bool& Downloaded) {
            ++Links;
            Downloaded = (URL.size() & 1) == 0;
        });
    }

    void Begin(int AMode) {
        BeginDocument(AMode, "page.html", "/site/page.html", "http://site.test/page.html", 0);
    }

    void Run(int AMode, const std::string& Page, std::string& Out) {
        Begin(AMode);
        Parser().ReadHTMLString(Page, KindPage);
        RunPasses(KindPage);
        if (AMode == ModeRewrite)
            Parser().WriteHTMLString(Out);
    }

    int64_t Links = 0;
};
