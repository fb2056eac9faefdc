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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::TStripSite;

// AsPage puts this frame around a script and ScriptOf cuts the same frame off again, so the two
// must use the same constants. The line breaks belong to the frame, not to the script.
constexpr std::string_view SectionStart = "<html><body><script>\n";
constexpr std::string_view SectionEnd = "\n</script></body></html>";

// Frames a script for the rewriters to read as a script section of a page. "x = 1;" becomes the
// start text, "x = 1;" and the end text, with nothing added that ScriptOf does not remove.
std::string AsPage(const std::string& Script) {
    return std::string(SectionStart) + Script + std::string(SectionEnd);
}

// The script of a page written by AsPage, as the rewriter left it.
std::string ScriptOf(const std::string& Page) {
    // The start must be found at offset 0. The end is searched from the back, so a script that
    // itself holds the end text is not cut short.
    const size_t Start = Page.find(SectionStart);
    const size_t End = Page.rfind(SectionEnd);
    // A damaged frame gives back the whole page behind a message instead of a script. The caller's
    // comparison then fails and prints what the rewriter wrote.
    if (Start != 0 || End == std::string::npos)
        return "(the page lost its frame) " + Page;
    // The start text is 21 bytes long, so for a one-byte script End is 22 and the length taken is
    // 22 - 21 = 1.
    return Page.substr(SectionStart.size(), End - SectionStart.size());
}

// Both link rewriters read scripts the same way.
enum class TRewriterKind { Fast, Older };

// The caller owns the new rewriter. The tests make a fresh one for each case, so nothing read in
// one case can change the result of the next.
std::unique_ptr<TAbstractStripParser> MakeRewriter(TRewriterKind Kind) {
    if (Kind == TRewriterKind::Fast)
        return std::make_unique<TFastStripParser>();
    return std::make_unique<TTagStripParser>();
}

// Each TEST_P of this suite runs once for each rewriter kind. A test gets its rewriter from
// NewRewriter, and asks GetParam itself only where the two kinds write different bytes.
class ScriptRewrite : public testing::TestWithParam<TRewriterKind> {
protected:
    std::unique_ptr<TAbstractStripParser> NewRewriter() const { return MakeRewriter(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Rewriters, ScriptRewrite,
                         testing::Values(TRewriterKind::Fast, TRewriterKind::Older),
                         [](const testing::TestParamInfo<TRewriterKind>& Info) {
                             // gtest appends this text to the test's name, so it must be unique
                             // among the parameters and hold only letters, digits and underscores.
                             return Info.param == TRewriterKind::Fast ? "Fast" : "Older";
                         });

// Name only labels a failure. What Expected means is up to the test: the complete output in one, a
// part of the output in another, where an empty text stands for output equal to the input.
struct TScriptCase {
    const char* Name;
    std::string Input;
    std::string Expected;
};

// Full addresses of stored files shrink to local names, so a string that was wrongly skipped or
// wrongly taken shows in the output. The text of a template literal stays as it is even when it is
// the address of a stored file, while a string inside its ${...} is rewritten. A regular
// expression with an open "[" does not end at the next slash, so it swallows the rest of its line.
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
    // The script is rewritten twice by the same rewriter, first as a file and then inside a page.
    // A state left open by the first run, such as an unterminated template, would show in the
    // second.
    for (const TScriptCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const auto Rewriter = NewRewriter();
        TStripSite Site(*Rewriter);
        Site.Downloaded = {"http://site.test/a.html", "http://site.test/b.png"};
        EXPECT_EQ(Site.Rewrite(C.Input, "x.js", TAbstractStripParser::KindScript), C.Expected);
        // The expected text is the same as for the script file, because "x.js" and the page both
        // reach a.html and b.png by their bare names.
        EXPECT_EQ(ScriptOf(Site.Rewrite(AsPage(C.Input))), C.Expected);
    }
}

// A link found in a script string is reported under the address of its file:
// "globals_d.html#index_d" gives globals_d.html without the fragment. ".html" and ".txt" have
// nothing before the dot and must not be listed.
TEST(ScriptGuesses, NamesWithAFragmentAreTheirFileAndSuffixesNameNone) {
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    const uint8_t Guess = TLinkFlag::Guess;
    // Whole vectors are compared, so the order of the links counts, and an additional link fails
    // the test just as a lost one does.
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

// Strings holding HTML are searched for the addresses in its attributes, through escaped quotes
// (img/a.png) and without quotes (b.gif). In "src=\"'+relPath+'search/mag_sel.png\"" the string
// after relPath begins with the rest of the address, and that rest is taken as the name.
TEST(ScriptGuesses, AddressesInMarkupAScriptWritesAreGuesses) {
    TFastStripParser Rewriter;
    TStripSite Site(Rewriter);
    // The flags are compared for equality, so a link must carry exactly these three. Plain strings
    // that name a file, as in the test above, carry Guess alone.
    const uint8_t Guess = TLinkFlag::Guess | TLinkFlag::ReadIfPage | TLinkFlag::NoParse;
    // Four links come from three lines of script. The "javascript:" address, the two href values
    // whose text is computed outside the string, and the pieces 'all_' and '.html' add none.
    const std::vector<testsupport::TFoundLink> Expected = {
        {"http://site.test/search/mag_sel.png", Site.Root + "search/mag_sel.png", false, Guess},
        {"http://site.test/search/close.png", Site.Root + "search/close.png", false, Guess},
        {"http://site.test/img/a.png", Site.Root + "img/a.png", false, Guess},
        {"http://site.test/b.gif", Site.Root + "b.gif", false, Guess}};
    // A value the script computes past its string, or a name it puts
    // together, names nothing as it stands.
    EXPECT_EQ(
        Site.Find("$('#m').append('<li><img id=\"S\" src=\"'+relPath+'search/mag_sel.png\" "
                  "alt=\"\"/><input value=\"'+search+'\" accesskey=\"S\"/><a href=\"javascript:"
                  "c()\"><img border=\"0\" src=\"'+relPath+'search/close.png\" alt=\"\"/></a>');\n"
                  "d.innerHTML = \"<p><img src=\\\"img/a.png\\\"> <a href='\" + u + \"'>\";\n"
                  "e = '<img class=x src=b.gif>'; f = '<a href=\"' + g + '\">'; "
                  "h = 'all_' + n + '.html';",
                  "menu.js", TAbstractStripParser::KindScript),
        Expected);
}

// The attribute's value must go through the same lexer rules as a script file. If the quote in /'/
// opened a string, that string would run to the quote after go( and leave the address outside any
// string, unchanged. The quote in the comment of the second case would do the same.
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

// The section ends at "</script", in any case, only when a blank, a slash or ">" follows the name.
// So "</scripts>", "</script\"" and "</script" before a control byte go on as script, while
// "</script/>" and "</SCRIPT >" end it and the link after them is read as a tag.
TEST_P(ScriptRewrite, AScriptSectionEndsOnlyWhereABrowserEndsIt) {
    // a.html is stored: a link read as a tag is rewritten. Expected: what
    // the page written holds, or nothing when it is written as it was read.
    const std::vector<TScriptCase> Cases = {
        {"a blank after the \"<\"", "<script>s = \"< /script><a href='other.html'>\";</script>",
         ""},
        {"a longer name", "<script>s = \"</scripts><a href='other.html'>\";</script>", ""},
        {"a closing tag put together by the script",
         "<script>document.write(\"</script\"+\">\"); s = \"<a href='other.html'>\";"
         "</script>",
         ""},
        {"a closing tag cut by a control byte",
         "<script>s = \"</script\x01<a href='other.html'>\";</script>", ""},
        {"a tab after the name", "<script>s = 1;</script\t><a href=\"http://site.test/a.html\">",
         "<a href=\"a.html\""},
        {"a slash after the name",
         "<script>s = 1;</script/><a href=\"http://site.test/a.html\"><script>t = 2;</script>",
         "<a href=\"a.html\""},
        {"capitals and a blank before the \">\"",
         "<script>s = 1;</SCRIPT ><a href=\"http://site.test/a.html\">", "<a href=\"a.html\""},
    };
    for (const TScriptCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const auto Rewriter = NewRewriter();
        TStripSite Site(*Rewriter);
        Site.Downloaded = {"http://site.test/a.html"};
        const std::string Written = Site.Rewrite(C.Input);
        // An empty Expected demands the input back byte for byte. Otherwise only the start of the
        // tag is looked for, without its end, because the two rewriters finish a changed tag
        // differently.
        if (C.Expected.empty())
            EXPECT_EQ(Written, C.Input);
        else
            EXPECT_NE(Written.find(C.Expected), std::string::npos) << Written;
    }
}

// Where the contents of string literals stand: [start, end) byte offsets.
using TStringSpans = std::vector<std::pair<size_t, size_t>>;

// What a JavaScript parser makes of each of Scripts: the string literals it
// reads, or nothing when the script does not parse (or the parser said
// nothing of it).
class TJavaScriptParser {
public:
    // Empty when node or its acorn package is missing.
    static std::string Missing() {
        // The text returned is the reason the calling test gives for skipping. Call this before
        // StringsOf, which starts node without looking for it again.
        if (platform::FindProgram("node").empty())
            return "node is not installed";
        if (!std::filesystem::is_directory(AcornFolder))
            return "node-acorn is not installed";
        return {};
    }

    static std::vector<std::optional<TStringSpans>>
    StringsOf(const std::vector<std::string>& Scripts, const std::string& Folder) {
        // The helper gets the acorn folder first and the script files after it, in the order in
        // which its output lines are read back.
        std::vector<std::string> Arguments = {HelperScript(), AcornFolder};
        for (size_t I = 0; I < Scripts.size(); ++I) {
            Arguments.push_back(Folder + "script" + std::to_string(I) + ".js");
            testsupport::WriteFileText(Arguments.back(), Scripts[I]);
        }
        const platform::ProcessResult Result =
            platform::RunProcess(platform::FindProgram("node"), Arguments, 10 * 60 * 1000);
        std::vector<std::optional<TStringSpans>> Found;
        // Each output line stands for one script: "ok 4,9 12,15" is a script that parsed, with
        // string contents at [4, 9) and [12, 15). A bare "ok" is a script without strings, which
        // is not the same as no result.
        std::istringstream Lines(Result.Output);
        for (std::string Line; std::getline(Lines, Line);) {
            std::istringstream Words(Line);
            std::string Word;
            Words >> Word;
            // A script that did not parse still takes its place in the list; without the empty
            // entry the results after it would shift to the wrong scripts.
            if (Word != "ok") {
                Found.emplace_back();
                continue;
            }
            TStringSpans Spans;
            for (size_t Start = 0, End = 0; Words >> Word;) {
                std::sscanf(Word.c_str(), "%zu,%zu", &Start, &End);
                Spans.emplace_back(Start, End);
            }
            Found.emplace_back(std::move(Spans));
        }
        // When node stops early there are fewer lines than scripts. The missing results become
        // empty entries, so callers can index by script without checking the size.
        Found.resize(Scripts.size());
        return Found;
    }

private:
    static constexpr const char* AcornFolder = "/usr/share/nodejs/acorn";

    // TARNWICK_TEST_DATA names the data folder when it is set. Otherwise the folder is derived
    // from this source file: tests/parsing/ScriptRewriteTest.cpp leads to tests/data.
    static std::string HelperScript() {
        const char* Data = std::getenv("TARNWICK_TEST_DATA");
        const std::filesystem::path Root =
            Data != nullptr ? std::filesystem::path(Data)
                            : std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
        return (Root / "js" / "string-literals.js").string();
    }
};

// The text with the contents of its string literals taken out (each
// replaced by one mark), and those contents.
std::string Skeleton(const std::string& Text, const TStringSpans& Spans,
                     std::vector<std::string>& Strings) {
    std::string Out;
    size_t At = 0;
    // Spans must be in ascending order and must not overlap, or Start - At would wrap around. For
    // "f('ab');" with the span [3, 5) the result is "f('", the mark and "');", and "ab" goes to
    // Strings. The quotes stay in the skeleton, so a changed quote counts as a change outside the
    // string.
    for (const auto& [Start, End] : Spans) {
        Out.append(Text, At, Start - At);
        // An empty literal gets its mark too, so the number of marks is the number of literals.
        Out += '\x01';
        Strings.push_back(Text.substr(Start, End - Start));
        At = End;
    }
    Out.append(Text, At);
    return Out;
}

// The string literals the lexer lists in Text.
TStringSpans LexedStrings(const std::string& Text) {
    std::vector<TScriptString> Found;
    // The lexer reads the text from its first byte to its end and appends what it finds to Found.
    LexScriptStrings(Text, 0, static_cast<int64_t>(Text.size()), Found);
    TStringSpans Spans;
    // The lexer gives offset and length, the parser start and end. Turning one into the other lets
    // the two lists be compared with ==.
    for (const TScriptString& S : Found)
        Spans.emplace_back(S.Offset, S.Offset + S.Length);
    return Spans;
}

// Where A and B first differ, with what stands around it in each; empty
// when they are the same.
std::string FirstDifference(const std::string& A, const std::string& B) {
    // The comparison stops at the end of the shorter text, so when one text is the start of the
    // other, At is the shorter length and only the size check below tells them apart.
    const auto At = static_cast<size_t>(
        std::mismatch(A.begin(), A.end(), B.begin(), B.end()).first - A.begin());
    if (At == A.size() && At == B.size())
        return {};
    // Up to 40 bytes before the difference are shown, in a window of 80: a difference at 100 shows
    // bytes 60 to 139. From never exceeds At, which lies within both texts, so substr cannot
    // throw.
    const size_t From = At < 40 ? 0 : At - 40;
    return "at " + std::to_string(At) + ": " + A.substr(From, 80) +
           "\n  instead of: " + B.substr(From, 80);
}

// A rewrite of a script in which every address a string names is answered
// stored, below a folder of its own, so that each string taken for a file
// visibly changes.
struct TStoredRewrite {
    std::string Output;
    // Counts the addresses the rewriter asked about. ExpectOnlyStringsChange compares it with the
    // number of strings that changed.
    int Taken = 0;
};

TStoredRewrite RewriteEveryStringStored(TRewriterKind Kind, const std::string& Script,
                                        bool AsPageScript) {
    const auto Rewriter = MakeRewriter(Kind);
    TStripSite Site(*Rewriter);
    TStoredRewrite Result;
    // The callback holds references to Site and Result, which is sound because the rewriter is
    // local too and does not outlive this call.
    Rewriter->SetOnTranslateLink([&](TAbstractStripParser*, const std::string& URL,
                                     const std::string&, std::string& LocalName, bool& Downloaded) {
        Downloaded = true;
        // The count so far names the file: the first address gets store/0.html, the next
        // store/1.html. The "store/" in the name is what the check looks for in a changed string.
        LocalName = Site.Root + "store/" + std::to_string(Result.Taken) + ".html";
        ++Result.Taken;
        (void)URL;
    });
    // Both forms stand in the folder doc/, so relative names in the script resolve alike in a page
    // and in a script file.
    Result.Output = AsPageScript
                        ? ScriptOf(Site.Rewrite(AsPage(Script), "doc/x.html"))
                        : Site.Rewrite(Script, "doc/x.js", TAbstractStripParser::KindScript);
    return Result;
}

// Checks that, read by a JavaScript parser, each rewrite of each script
// (by both rewriters, as a script file and as a page's script when
// AsPageToo) parses and differs from the script only inside string
// literals, and that the lexer lists exactly the parser's string literals.
void ExpectOnlyStringsChange(const std::vector<std::pair<std::string, std::string>>& Scripts,
                             bool AsPageToo, const std::string& Folder) {
    struct TRewritten {
        size_t Script;
        std::string What;
        TStoredRewrite Rewrite;
    };
    // Texts holds the scripts first and then their rewrites in the order of Rewrites. With two
    // scripts and four rewrites each, Rewrites[3] is Texts[5]. Each rewrite must be added to both
    // lists together, since the check below finds its parse result by this offset.
    std::vector<std::string> Texts;
    for (const auto& [Name, Script] : Scripts)
        Texts.push_back(Script);
    std::vector<TRewritten> Rewrites;
    for (size_t I = 0; I < Scripts.size(); ++I)
        for (const TRewriterKind Kind : {TRewriterKind::Fast, TRewriterKind::Older})
            for (const bool Page : {false, true}) {
                if (Page && !AsPageToo)
                    continue;
                std::string What = Kind == TRewriterKind::Fast ? "fast rewriter" : "older rewriter";
                What += Page ? ", as a page's script" : ", as a script file";
                Rewrites.push_back(
                    {I, What, RewriteEveryStringStored(Kind, Scripts[I].second, Page)});
                Texts.push_back(Rewrites.back().Rewrite.Output);
            }
    // Scripts and rewrites are parsed in one call, so node starts once however many texts there
    // are.
    const auto Parsed = TJavaScriptParser::StringsOf(Texts, Folder);
    for (size_t I = 0; I < Scripts.size(); ++I) {
        SCOPED_TRACE(Scripts[I].first);
        // A script the parser rejects cannot serve as a measure. The assertion leaves this whole
        // function, so no rewrite is checked after it.
        ASSERT_TRUE(Parsed[I].has_value()) << "the parser does not accept the script";
        EXPECT_EQ(LexedStrings(Scripts[I].second), *Parsed[I]);
    }
    for (size_t R = 0; R < Rewrites.size(); ++R) {
        const TRewritten& Rewritten = Rewrites[R];
        SCOPED_TRACE(Scripts[Rewritten.Script].first + ", " + Rewritten.What);
        const auto& InSpans = Parsed[Rewritten.Script];
        const auto& OutSpans = Parsed[Scripts.size() + R];
        if (!InSpans)
            continue;
        ASSERT_TRUE(OutSpans.has_value()) << "the rewrite does not parse";
        std::vector<std::string> InStrings;
        std::vector<std::string> OutStrings;
        const std::string& Input = Scripts[Rewritten.Script].second;
        // Equal skeletons mean that the rewrite touched nothing outside string contents. The two
        // calls also fill OutStrings and InStrings, which the checks below need.
        EXPECT_EQ(FirstDifference(Skeleton(Rewritten.Rewrite.Output, *OutSpans, OutStrings),
                                  Skeleton(Input, *InSpans, InStrings)),
                  "");
        // The loop indexes both lists with one counter, so it must not run when their lengths
        // differ.
        ASSERT_EQ(OutStrings.size(), InStrings.size());
        int Changed = 0;
        for (size_t I = 0; I < InStrings.size(); ++I) {
            if (OutStrings[I] == InStrings[I])
                continue;
            ++Changed;
            // A changed string must hold the folder the callback answered with; a change of any
            // other kind, such as a lost escape, fails here.
            EXPECT_NE(OutStrings[I].find("store/"), std::string::npos)
                << InStrings[I] << " became " << OutStrings[I];
        }
        // Each address asked about must have changed exactly one string. An answer that was not
        // written, or a string changed without asking, makes the counts differ.
        EXPECT_EQ(Changed, Rewritten.Rewrite.Taken);
    }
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

// Downloaded stays empty, so no string names a stored file and both rewriters must return real
// scripts byte for byte. This needs neither node nor acorn.
TEST_P(ScriptRewrite, ShippedScriptsChangeNothingWhenNothingIsStored) {
    int Read = 0;
    for (const std::string& Path : ShippedScripts) {
        // Packages that are not installed are passed over one by one; the test is skipped only
        // when none of the files was there.
        if (!std::filesystem::is_regular_file(Path))
            continue;
        ++Read;
        SCOPED_TRACE(Path);
        const std::string Input = testsupport::ReadFileText(Path);
        const auto Rewriter = NewRewriter();
        TStripSite Site(*Rewriter);
        EXPECT_EQ(FirstDifference(Site.Rewrite(Input, "doc/x.js", TAbstractStripParser::KindScript),
                                  Input),
                  "");
    }
    if (Read == 0)
        GTEST_SKIP() << "none of the shipped scripts is installed";
}

TEST(ScriptStrings, ShippedScriptsChangeOnlyInsideTheStringsAParserReads) {
    if (const std::string Missing = TJavaScriptParser::Missing(); !Missing.empty())
        GTEST_SKIP() << Missing;
    std::vector<std::pair<std::string, std::string>> Scripts;
    for (const std::string& Path : ShippedScripts)
        if (std::filesystem::is_regular_file(Path))
            Scripts.emplace_back(Path, testsupport::ReadFileText(Path));
    if (Scripts.empty())
        GTEST_SKIP() << "none of the shipped scripts is installed";
    const auto Rewriter = std::make_unique<TFastStripParser>();
    // The site is made only for its temporary Root, where the script files for node are written.
    // It must live until the check returns.
    TStripSite Folder(*Rewriter);
    ExpectOnlyStringsChange(Scripts, true, Folder.Root);
}

// The cases turn on how the lexer reads "-->" and "/". "-->" opens a comment only when nothing but
// blanks and comments precede it on its line, so in x-->'a?b' the string is real. A slash after
// the head of if, while, for or with starts a regular expression, while after (a) or f(x) it
// divides. The byte escapes are UTF-8 blanks, and the line separator E2 80 A8, which ends a line
// comment.
TEST(ScriptStrings, CommentsRegularExpressionsAndBlanksReadAsAParserReadsThem) {
    if (const std::string Missing = TJavaScriptParser::Missing(); !Missing.empty())
        GTEST_SKIP() << Missing;
    // Each script holds strings a rewrite would change (every string is
    // answered stored) where a parser reads none.
    const std::vector<std::pair<std::string, std::string>> Scripts = {
        {"an HTML comment opened in code", "x = 1; <!-- 'http://site.test/a.html'\ny = 'b.png';"},
        {"an HTML comment opened after code on its line",
         "x = a <!-- b; 'http://site.test/a.html'\ny = 'b.png';"},
        {"an HTML comment closed first on a line",
         "x = 1;\n--> 'http://site.test/a.html'\n  /* c */ --> 'a?b'\ny = 'b.png';"},
        {"an HTML comment closed after a block comment with a line break",
         "x = 1; /*\n*/ --> 'a?b'\ny = 'b.png';"},
        {"a decrement and a comparison are no comment", "x = 1; x-->'a?b'; y = 'b.png';"},
        {"a regular expression after the head of if", "if(x)/'a?b'/.test(s); y = 'b.png';"},
        {"a regular expression after the heads of while, for and with",
         "while (f(x)) /'a?b'/g.exec(s);\nfor (;g();) /'c?d'/.exec(s);\n"
         "for (const k in o) /'e?f'/.exec(k);\nwith (o) /'g?h'/.exec(s);\n"
         "async function h() { for await (const v of o) /'i?j'/.exec(v); }"},
        {"a division after other parentheses", "y = (a) / 'a?b' / (c); z = f(x) / 'c?d';"},
        {"return with a no-break space before a regular expression",
         "function f(s) { return\xC2\xA0/'a?b'/.test(s); }"},
        {"other blanks beyond ASCII before a regular expression",
         "function f(s) { return\xE2\x80\x83/'a?b'/.test(s) || typeof\xEF\xBB\xBF/'c?d'/; }"},
        {"a line separator ends a line comment",
         "x = 1; // c\xE2\x80\xA8y = 'http://site.test/a.html';"},
    };
    const auto Rewriter = std::make_unique<TFastStripParser>();
    TStripSite Folder(*Rewriter);
    // Every script here is also tried inside a page, where HTML comment marks within the section
    // must be read as they are in a script file.
    ExpectOnlyStringsChange(Scripts, true, Folder.Root);
    // A hashbang stands only at the start of a script file.
    ExpectOnlyStringsChange({{"a hashbang line", "#!/usr/bin/env node 'http://site.test/a.html'\n"
                                                 "x = 'b.png';"}},
                            false, Folder.Root);
}

} // namespace
