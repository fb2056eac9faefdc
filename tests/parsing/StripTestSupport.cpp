/*
 * Gives the parser tests a small site on disk and the pages to fill it with. The constructor ties
 * a rewriter to a temporary folder and to two handlers, one recording reported links and one
 * answering from Downloaded. Rewrite and Find then store a text beside its final name with .temp
 * added, run Parse on it, and hand back the written page or the recorded links. PageName and
 * FixturePage build numbered pages whose content depends only on the number.
 */
#include "tests/parsing/StripTestSupport.h"

#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <filesystem>

namespace testsupport {

// GoogleTest finds this function through the namespace of TFoundLink and uses it in failure
// messages. Flags is cast because a uint8_t would be streamed as a character.
void PrintTo(const TFoundLink& Link, std::ostream* Out) {
    *Out << Link.URL << " -> " << Link.LocalName << (Link.Navigational ? " nav" : "") << " flags "
         << static_cast<int>(Link.Flags);
}

// The handlers set here capture this, so the object must stay where it is and outlive each Parse
// call. The rewriter is only referenced and must outlive the site in turn.
TStripSite::TStripSite(TAbstractStripParser& ARewriter)
    : Root(MakeTempFolder("site") + "/"), Rewriter(ARewriter) {
    // Root has to end in exactly one slash, because names are appended to it directly and tests
    // compare the resulting paths as text. A temporary folder that already ends in a slash would
    // otherwise give two.
    if (Root.ends_with("//"))
        Root.pop_back();
    Rewriter.SetLocalRoot(Root);
    Rewriter.SetRemoteRoot("http://site.test/");
    Rewriter.SetProtectedPage(Root + "protected.html");
    Rewriter.SetOnFoundLink([this](TAbstractStripParser*, const std::string& URL,
                                   const std::string&, const std::string& LocalName, int,
                                   bool Navigational, uint8_t Flags, const std::string&) {
        Found.push_back({URL, LocalName, Navigational, Flags});
    });
    // The lookup compares whole strings, so a test must list the full address as the rewriter
    // resolves it, letter case included. The local name is left as the rewriter passed it.
    Rewriter.SetOnTranslateLink(
        [this](TAbstractStripParser*, const std::string& URL, const std::string&, std::string&,
               bool& IsDownloaded) { IsDownloaded = Downloaded.contains(URL); });
}

std::string TStripSite::Rewrite(const std::string& Text, const std::string& Name,
                                TDocumentKind Kind) {
    const std::string Input = Root + Name + ".temp";
    const std::string Output = Root + Name;
    // A name such as sub/p3.html needs its folder first; for existing folders the call does
    // nothing.
    std::filesystem::create_directories(std::filesystem::path(Output).parent_path());
    WriteFileText(Input, Text);
    Rewriter.Parse(TAbstractStripParser::ModeRewrite, Input, Output, "http://site.test/" + Name, 0,
                   Kind);
    return ReadFileText(Output);
}

std::vector<TFoundLink> TStripSite::Find(const std::string& Text, const std::string& Name,
                                         TDocumentKind Kind) {
    const std::string Input = Root + Name + ".temp";
    std::filesystem::create_directories(std::filesystem::path(Input).parent_path());
    WriteFileText(Input, Text);
    // Drops links recorded by earlier calls, so the result belongs to this text alone. The caller
    // gets a copy, which later calls do not change.
    Found.clear();
    Rewriter.Parse(TAbstractStripParser::ModeFind, Input, Root + Name, "http://site.test/" + Name,
                   0, Kind);
    return Found;
}

std::string PageName(int I) {
    // Every third page lies one folder down: 3 gives sub/p3.html and 4 gives p4.html.
    return (I % 3 == 0 ? "sub/p" : "p") + std::to_string(I) + ".html";
}

// A page with every kind of link the rewriter handles, and some it must
// leave alone.
std::string FixturePage(int I) {
    const std::string N = std::to_string(I);
    // The last page links back to the first: 29 gives 30 % 30 = 0.
    const std::string Next = std::to_string((I + 1) % PageCount);
    std::string Page = "<html><head><title>Page " + N + "</title>\n";
    // Pages 0, 7, 14, 21 and 28 get a base. It matters most for 0 and 21, which lie in sub/: their
    // relative links then start at the site's root and not in their own folder.
    if (I % 7 == 0)
        Page += "<base href=\"http://site.test/\">\n";
    Page += "<meta http-equiv=\"refresh\" content=\"30; URL='p" + Next + ".html'\">\n";
    Page += "<link rel=stylesheet href=\"css/site.css\"><link rel=icon href=/favicon.ico>\n";
    Page += "<script src=\"js/s" + N + ".js\"></script>\n";
    // Three kinds of script string: a whole page name, a name joined from two pieces, and a full
    // address in single quotes.
    Page += "<script>var u = \"page" + N +
            ".html\"; var v = \"a\" + \"b.html\"; "
            "var w = 'http://site.test/img/w" +
            N + ".gif';</script>\n";
    Page += "<style>@import \"css/print.css\"; body{background:url(img/bg" + N + ".png)}</style>\n";
    Page += "</head><body style=\"background:url('img/body.png')\">\n";
    Page += "<a href=\"p" + Next + ".html#s\">next</a> <a href=" + PageName(I / 2) + ">half</a>\n";
    Page += "<a href=\"http://site.test/sub/p3.html\">abs</a> <A "
            "HREF='HTTP://site.test/P4.html'>up</A>\n";
    Page += "<a href=nntp:group>news</a> <a href=\"mailto:x@y.test\">mail</a> "
            "<a href=\"#top\">top</a> <a href=\"javascript:go('p2.html')\">js</a>\n";
    // The second and third links try to climb above the site's root, one with backslashes and one
    // with more parent steps than a page has folders.
    Page += "<a href=\"http://other.test/x" + N +
            ".html\">other</a> "
            "<a href=\"http://..\\..\\evil.html\">evil</a> <img src=\"../../../etc/x.gif\">\n";
    Page += "<a href=\"page.php?id=" + N + "\">query</a> <a href=\"my file.html\">blank</a>\n";
    Page += "<img src=img" + N + ".gif> <img src=\"missing" + N +
            ".png\" alt=x> "
            "<table><td background='bg.jpg'>cell</td></table>\n";
    Page += "<div onclick=\"location='p" + Next + ".html'\">click</div>\n";
    Page += "<applet codebase=\"applets/\" code=\"A" + N + ".class\" width=10></applet>\n";
    Page += "<applet code=B.class></applet>\n";
    // Both params have a value attribute, but only the first names a file; the word high must not
    // be taken for a link.
    Page += "<object data=\"movie.swf\"><param name=\"movie\" value=\"movie" + N +
            ".swf\"><param name=\"quality\" value=\"high\"></object><embed src=clip" + N +
            ".swf>\n";
    Page += "<form action=\"search.php?q=1\" method=get></form><form action=/post.php></form>\n";
    Page += "</body></html>\n";
    return Page;
}

} // namespace testsupport
