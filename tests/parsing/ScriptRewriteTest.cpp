// Scripts are read as JavaScript is read: only the contents of string
// literals can name files, and a rewrite changes nothing else.
#include "foundation/ScriptLexer.h"
#include "parsing/FastStripParser.h"
#include "parsing/TagStripParser.h"
#include "platform/Process.h"
#include "tests/parsing/StripTestSupport.h"
#include "tests/support/FileText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::TStripSite;

constexpr std::string_view SectionStart = "<html><body><script>\n";
constexpr std::string_view SectionEnd = "\n</script></body></html>";

std::string AsPage(const std::string& Script) {
    return std::string(SectionStart) + Script + std::string(SectionEnd);
}

// The script of a page written by AsPage, as the rewriter left it.
std::string ScriptOf(const std::string& Page) {
    const size_t Start = Page.find(SectionStart);
    const size_t End = Page.rfind(SectionEnd);
    if (Start != 0 || End == std::string::npos)
        return "(the page lost its frame) " + Page;
    return Page.substr(SectionStart.size(), End - SectionStart.size());
}

// Both link rewriters read scripts the same way.
enum class TRewriterKind { Fast, Older };

std::unique_ptr<TAbstractStripParser> MakeRewriter(TRewriterKind Kind) {
    if (Kind == TRewriterKind::Fast)
        return std::make_unique<TFastStripParser>();
    return std::make_unique<TTagStripParser>();
}

class ScriptRewrite : public testing::TestWithParam<TRewriterKind> {
protected:
    std::unique_ptr<TAbstractStripParser> NewRewriter() const { return MakeRewriter(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Rewriters, ScriptRewrite,
                         testing::Values(TRewriterKind::Fast, TRewriterKind::Older),
                         [](const testing::TestParamInfo<TRewriterKind>& Info) {
                             return Info.param == TRewriterKind::Fast ? "Fast" : "Older";
                         });

struct TScriptCase {
    const char* Name;
    std::string Input;
    std::string Expected;
};

TEST_P(ScriptRewrite, SmallScriptsChangeOnlyTheStringsThatNameFiles) {
    // a.html and b.png are stored; the other names are not files of the copy.
    const std::vector<TScriptCase> Cases = {
        {"apostrophe in a line comment",
         "// the header (can't hide elements before)\n"
         "$(this).filter(':first').is(':visible'); u = \"http://site.test/a.html\";",
         "// the header (can't hide elements before)\n"
         "$(this).filter(':first').is(':visible'); u = \"a.html\";"},
        {"quotes in a block comment", "/* don't \" */ x = 'http://site.test/a.html'; f('.is(');",
         "/* don't \" */ x = 'a.html'; f('.is(');"},
        {"regular expressions with quotes and slashes",
         "r = /\"/g; s = x.replace(/[/\\\\]+/g, '/'); t = /\\/'/.test(y);"
         " u = 'http://site.test/b.png'; v = (a) / 2 / \"http://site.test/a.html\";",
         "r = /\"/g; s = x.replace(/[/\\\\]+/g, '/'); t = /\\/'/.test(y);"
         " u = 'b.png'; v = (a) / 2 / \"a.html\";"},
        {"a regular expression after return and after an operator",
         "function f(){return /'/.test(s)}; g = a && /\"/; h = 'http://site.test/a.html';",
         "function f(){return /'/.test(s)}; g = a && /\"/; h = 'a.html';"},
        {"template literals with substitutions",
         "t = `it's ${a ? \"http://site.test/a.html\" : '}'} and ${ {k: \"'\"}.k }`;"
         " u = \"http://site.test/b.png\"; w = `http://site.test/a.html`;",
         "t = `it's ${a ? \"a.html\" : '}'} and ${ {k: \"'\"}.k }`;"
         " u = \"b.png\"; w = `http://site.test/a.html`;"},
        {"escaped quotes and backslashes",
         "s = 'it\\'s'; d = \"say \\\"hi\\\"\"; e = '\\\\'; u = 'http://site.test/a.html';"
         " v = \"http://site.test/b.png\";",
         "s = 'it\\'s'; d = \"say \\\"hi\\\"\"; e = '\\\\'; u = 'a.html'; v = \"b.png\";"},
        {"a string a line break ends", "s = \"no end\nu = 'http://site.test/a.html';",
         "s = \"no end\nu = 'a.html';"},
        {"an unterminated string at the end", "u = 'http://site.test/b.png'; x = \"it's",
         "u = 'b.png'; x = \"it's"},
        {"an unterminated template at the end", "u = 'http://site.test/b.png'; x = `a ${'b",
         "u = 'b.png'; x = `a ${'b"},
        {"a regular expression that a line break ends hides the rest of its line",
         "a = b / c; u = 'http://site.test/a.html'; d = /[\"/ 'http://site.test/a.html';\n"
         "'http://site.test/b.png';",
         "a = b / c; u = 'a.html'; d = /[\"/ 'http://site.test/a.html';\n'b.png';"},
        {"a suffix alone names no file", "o = {FILE_SUFFIX: '.html', LINK: '.txt'};",
         "o = {FILE_SUFFIX: '.html', LINK: '.txt'};"},
        {"names of no stored file stay as they are",
         "b = document.querySelectorAll(\"div.body\"); i = {docnames: [\"release/3.10\"]};"
         " u = 'http://site.test/b.png';",
         "b = document.querySelectorAll(\"div.body\"); i = {docnames: [\"release/3.10\"]};"
         " u = 'b.png';"},
    };
    for (const TScriptCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const auto Rewriter = NewRewriter();
        TStripSite Site(*Rewriter);
        Site.Downloaded = {"http://site.test/a.html", "http://site.test/b.png"};
        EXPECT_EQ(Site.Rewrite(C.Input, "x.js", TAbstractStripParser::KindScript), C.Expected);
        EXPECT_EQ(ScriptOf(Site.Rewrite(AsPage(C.Input))), C.Expected);
    }
}

TEST(ScriptGuesses, NamesWithAFragmentAreTheirFileAndSuffixesNameNone) {
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    const uint8_t Guess = TLinkFlag::Guess;
    const std::vector<testsupport::TFoundLink> Expected = {
        {"http://site.test/globals_d.html", Site.Root + "globals_d.html", false, Guess},
        {"http://site.test/globals_defs.html", Site.Root + "globals_defs.html", false, Guess}};
    EXPECT_EQ(Site.Find("var menudata={children:[{text:\"d\",url:\"globals_d.html#index_d\"},"
                        "{text:\"Macros\",url:\"globals_defs.html\"}]};\n"
                        "var DOCUMENTATION_OPTIONS = {FILE_SUFFIX: '.html', "
                        "SOURCELINK_SUFFIX: '.txt'};",
                        "menudata.js", TAbstractStripParser::KindScript),
              Expected);
}

TEST_P(ScriptRewrite, EventAttributesAndScriptAddressesAreReadAsScripts) {
    struct TAttributeCase {
        std::string Input;
        std::string Expected;
        // The fast rewriter reads event attributes as scripts, not a
        // "javascript:" address, which it leaves as it is.
        bool BothRewriters;
    };
    const std::vector<TAttributeCase> Cases = {
        {R"~(onclick="if (/'/.test(s)) go('http://site.test/a.html')")~",
         R"~(onclick="if (/'/.test(s)) go('a.html')")~", true},
        {R"~(onclick='/* " */ go("http://site.test/a.html")')~",
         R"~(onclick='/* " */ go("a.html")')~", true},
        {R"~(href="javascript:go(/'/, 'http://site.test/a.html')")~",
         R"~(href="javascript:go(/'/, 'a.html')")~", false},
    };
    // The older rewriter writes the tag's end without the blank the fast one
    // keeps.
    const bool Fast = GetParam() == TRewriterKind::Fast;
    for (const TAttributeCase& C : Cases) {
        if (Fast && !C.BothRewriters)
            continue;
        SCOPED_TRACE(C.Input);
        const auto Rewriter = NewRewriter();
        TStripSite Site(*Rewriter);
        Site.Downloaded = {"http://site.test/a.html"};
        EXPECT_EQ(Site.Rewrite("<a " + C.Input + ">"), "<a " + C.Expected + (Fast ? " >" : ">"));
    }
}

// The text with the contents of its string literals taken out (each
// replaced by one mark), and those contents.
std::string Skeleton(const std::string& Text, std::vector<std::string>& Strings) {
    std::vector<TScriptString> Found;
    LexScriptStrings(Text, 0, static_cast<int64_t>(Text.size()), Found);
    std::string Out;
    size_t At = 0;
    for (const TScriptString& S : Found) {
        const auto Offset = static_cast<size_t>(S.Offset);
        Out.append(Text, At, Offset - At);
        Out += '\x01';
        Strings.push_back(Text.substr(Offset, static_cast<size_t>(S.Length)));
        At = Offset + static_cast<size_t>(S.Length);
    }
    Out.append(Text, At);
    return Out;
}

// Where A and B first differ, with what stands around it in each; empty
// when they are the same.
std::string FirstDifference(const std::string& A, const std::string& B) {
    const auto At = static_cast<size_t>(
        std::mismatch(A.begin(), A.end(), B.begin(), B.end()).first - A.begin());
    if (At == A.size() && At == B.size())
        return {};
    const size_t From = At < 40 ? 0 : At - 40;
    return "at " + std::to_string(At) + ": " + A.substr(From, 80) +
           "\n  instead of: " + B.substr(From, 80);
}

// Scripts as Debian ships them, where the packages put them.
const std::vector<std::string> ShippedScripts = {
    "/usr/share/javascript/jquery/jquery.js",
    "/usr/share/javascript/jquery/jquery.min.js",
    "/usr/share/javascript/underscore/underscore.js",
    "/usr/share/javascript/sphinxdoc/1.0/doctools.js",
    "/usr/share/javascript/sphinxdoc/1.0/searchtools.js",
    "/usr/share/javascript/sphinxdoc/1.0/sphinx_highlight.js",
    "/usr/share/doc/lmdb-doc/html/dynsections.js",
    "/usr/share/doc/lmdb-doc/html/menu.js",
    "/usr/share/doc/lmdb-doc/html/menudata.js",
    "/usr/share/doc/lmdb-doc/html/jquery.js",
};

// node --check on Script: empty when it passes (or there is no node), else
// what went wrong.
std::string NodeCheck(const std::string& Script, const std::string& Folder) {
    const std::string Node = platform::FindProgram("node");
    if (Node.empty())
        return {};
    const std::string File = Folder + "check.js";
    testsupport::WriteFileText(File, Script);
    const platform::ProcessResult Result =
        platform::RunProcess(Node, {"--check", File}, 10 * 60 * 1000);
    if (!Result.Started)
        return "node did not start";
    return Result.Finished && Result.ExitCode == 0 ? std::string() : "node --check failed";
}

TEST_P(ScriptRewrite, ShippedScriptsKeepEveryByteOutsideTheirStringsAndStillParse) {
    int Read = 0;
    for (const std::string& Path : ShippedScripts) {
        if (!std::filesystem::is_regular_file(Path))
            continue;
        ++Read;
        SCOPED_TRACE(Path);
        const std::string Input = testsupport::ReadFileText(Path);
        std::vector<std::string> InStrings;
        const std::string InSkeleton = Skeleton(Input, InStrings);
        // With nothing stored, nothing changes.
        {
            const auto Rewriter = NewRewriter();
            TStripSite Site(*Rewriter);
            EXPECT_EQ(FirstDifference(
                          Site.Rewrite(Input, "doc/x.js", TAbstractStripParser::KindScript), Input),
                      "");
        }
        // Every address of the site is stored, below a folder of its own, so
        // that each string taken for a file visibly changes.
        for (const bool Page : {false, true}) {
            SCOPED_TRACE(Page ? "as a page's script" : "as a script file");
            const auto Rewriter = NewRewriter();
            TStripSite Site(*Rewriter);
            int Taken = 0;
            Rewriter->SetOnTranslateLink([&](TAbstractStripParser*, const std::string& URL,
                                             const std::string&, std::string& LocalName,
                                             bool& Downloaded) {
                Downloaded = URL.starts_with("http://site.test/");
                if (Downloaded) {
                    LocalName = Site.Root + "store/" + URL.substr(17);
                    ++Taken;
                }
            });
            const std::string Output =
                Page ? ScriptOf(Site.Rewrite(AsPage(Input), "doc/x.html"))
                     : Site.Rewrite(Input, "doc/x.js", TAbstractStripParser::KindScript);
            std::vector<std::string> OutStrings;
            EXPECT_EQ(FirstDifference(Skeleton(Output, OutStrings), InSkeleton), "");
            ASSERT_EQ(OutStrings.size(), InStrings.size());
            int Changed = 0;
            for (size_t I = 0; I < InStrings.size(); ++I) {
                if (OutStrings[I] == InStrings[I])
                    continue;
                ++Changed;
                EXPECT_NE(OutStrings[I].find("store/"), std::string::npos)
                    << InStrings[I] << " became " << OutStrings[I];
            }
            EXPECT_EQ(Changed, Taken);
            EXPECT_EQ(NodeCheck(Output, Site.Root), "");
        }
    }
    if (Read == 0)
        GTEST_SKIP() << "none of the shipped scripts is installed";
}

} // namespace
