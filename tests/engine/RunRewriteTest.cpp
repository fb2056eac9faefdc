#include "engine/parse/PageLinks.h"
#include "tests/engine/DLEngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace testsupport;

namespace {

HttpTestResponse Page(const std::string& Body) {
    return HttpTestResponse::Text(Body, "text/html");
}

HttpTestResponse Late(HttpTestResponse Response, int Milliseconds) {
    Response.Delay = std::chrono::milliseconds(Milliseconds);
    return Response;
}

bool Exists(const std::string& Path) {
    return std::filesystem::exists(Path);
}

// A site whose pages arrive at once but for a slow file the start page links
// to, a redirect whose target comes late and a page that fails late.
struct SlowFileSite : EngineFixture {
    SlowFileSite() {
        Server.Route("/", Page("<a href=\"a.html\">a</a><a href=\"slow.html\">s</a>"
                               "<a href=\"c.html\">c</a><a href=\"d.html\">d</a>"));
        // Written as absolute addresses, so that the rewritten form differs.
        Server.Route("/a.html", Page("<a href=\"" + Server.Url("/b.html") + "\">b</a>"));
        Server.Route("/b.html", Page("<a href=\"" + Server.Url("/a.html") + "\">a</a>"));
        Server.Route("/slow.html", Late(Page("<p>slow</p>"), 4000));
        Server.Route("/c.html", Page("<a href=\"" + Server.Url("/moved.html") + "\">m</a>"));
        Server.Route("/moved.html", HttpTestResponse::Redirect(302, Server.Url("/late.html")));
        Server.Route("/late.html", Late(Page("<p>late</p>"), 1500));
        Server.Route("/d.html", Page("<a href=\"" + Server.Url("/gone.html") + "\">g</a>"));
        HttpTestResponse Gone = Page("gone");
        Gone.Status = 404;
        Server.Route("/gone.html", Late(Gone, 1500));
        Engine->SetThreadCount(4);
    }

    std::string File(const std::string& Name) const { return Sites.front()->Folder() + Name; }
};

} // namespace

// A page whose links all have their results is rewritten into place while
// another file still transfers, and the parse after the run keeps that copy
// as it is; a page whose link's answer changed after its rewrite (a redirect
// whose target arrived later) and one whose link target failed late end with
// the links the finished list gives.
TEST(RunRewrite, PagesAreRewrittenWhileTransfersRunAndEndWithTheFinalLinks) {
    SlowFileSite F;
    TSite& Site = F.NewSite("Slow");
    F.Engine->AddSite(Site, TSiteAction::Strip, false, false);

    ASSERT_TRUE(RunEventLoopUntil([&] { return Exists(F.File("a.html")) || !F.Done.empty(); }));
    ASSERT_EQ(F.AllDone, 0) << "no page was rewritten while the slow file transferred";
    const std::string During = ReadFileText(F.File("a.html"));
    EXPECT_NE(During.find("href=\"b.html\""), std::string::npos) << During;
    // Its ".temp" copy stays until the parse has checked the rewrite.
    EXPECT_TRUE(Exists(F.File("a.html.temp")));
    const std::optional<TFileIdentity> Written = TFileIdentity::Of(F.File("a.html"));
    ASSERT_TRUE(Written);

    ASSERT_TRUE(F.WaitForDone(1));
    EXPECT_EQ(F.Done[0].EndStatus, TEndStatus::CompleteWorking);
    EXPECT_EQ(ReadFileText(F.File("a.html")), During);
    EXPECT_EQ(TFileIdentity::Of(F.File("a.html")), Written) << "a.html was written again";
    EXPECT_NE(ReadFileText(F.File("b.html")).find("href=\"a.html\""), std::string::npos);
    EXPECT_NE(ReadFileText(F.File("index.html")).find("href=\"slow.html\""), std::string::npos);
    EXPECT_NE(ReadFileText(F.File("c.html")).find("href=\"late.html\""), std::string::npos)
        << ReadFileText(F.File("c.html"));
    EXPECT_NE(ReadFileText(F.File("d.html")).find("href=\"" + F.Server.Url("/gone.html") + "\""),
              std::string::npos)
        << ReadFileText(F.File("d.html"));
    for (const char* Name : {"index.html", "a.html", "b.html", "c.html", "d.html", "late.html"})
        EXPECT_FALSE(Exists(F.File(std::string(Name) + ".temp"))) << Name;
}
