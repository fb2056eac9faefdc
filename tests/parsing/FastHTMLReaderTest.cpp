/*
 * Pins down how the page reader turns text into records: first the scanning primitives, then the
 * single reading steps through a subclass that exposes them, then whole pages, style sheets and
 * script files. Reading a text fills Tags with one record per tag plus one per list of strings or
 * addresses found in a section, while lists found in attributes hang under their parameter. Most
 * tests run a table of inputs through one parser, which also shows that each load starts with an
 * empty record list. The last tests cover text extraction, input sources, plug-ins and the dump.
 */
#include "foundation/FileUtil.h"
#include "parsing/FastHTMLParser.h"
#include "parsing/FastHTMLPlugIn.h"
#include "parsing/FastHTMLScan.h"
#include "parsing/ParseFactory.h"
#include "platform/ByteText.h"
#include "tests/support/TempHome.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

// Positions in these tests are 0-based: a position N of the 1-based examples
// of the page format is N - 1 here, and "the end of the text + 1" is the
// text's length.

namespace {

// Reaches the single reading steps.
class TStepParser : public TFastHTMLParser {
public:
    using TFastHTMLParser::LoadText;
    using TFastHTMLParser::ReadGenericCSS;
    using TFastHTMLParser::ReadGenericScript;
    using TFastHTMLParser::ReadHTMLParam;
    using TFastHTMLParser::ReadHTMLTag;
};

// A null list gives an empty result, so callers can pass the SubParams of a parameter that has
// none, or the list of a section in which nothing was found.
std::vector<std::string> Values(const TTagData* List) {
    std::vector<std::string> Result;
    if (List != nullptr)
        for (const TParamData* P : List->Params)
            Result.push_back(P->GetValue());
    return Result;
}

TEST(FastHTMLScan, PrimitivesStopWhereTheyShould) {
    using namespace fasthtml;
    // Each row names a primitive, a text, and pairs of start position and expected stop.
    struct Case {
        int64_t (*Step)(std::string_view, int64_t);
        std::string_view Text;
        std::vector<std::pair<int64_t, int64_t>> FromTo;
    };
    // The readers stop on the character that ends the run: a parameter name started at 0 stops at
    // 4, on the "=", and one started at 11 stops at 16, on the ">". SkipToTagEnd instead goes one
    // past the ">", from 0 to 14. Where nothing ends the run, the result is the length of the
    // text.
    const Case Cases[] = {
        {ReadParamName, "NAME=NAME2 NAME3>NAME4", {{0, 4}, {5, 10}, {11, 16}, {17, 22}}},
        {ReadTagName, "name name/ name> name", {{0, 4}, {5, 9}, {11, 15}, {17, 21}}},
        {ReadUnquotedValue, "abc abc>abc", {{0, 3}, {4, 7}, {8, 11}}},
        {SkipSpaces, "   w   ", {{0, 3}, {4, 7}}},
        {SkipToTagEnd, "<!-- comment >  ", {{0, 14}, {15, 16}}},
    };
    for (const Case& C : Cases)
        for (auto [From, To] : C.FromTo)
            EXPECT_EQ(C.Step(C.Text, From), To) << C.Text << " from " << From;
    // A character that is not found gives the text's length, here 7, rather than a negative value,
    // so the result can serve as an end position without a check.
    EXPECT_EQ(FindChar("abc\"   ", 0, '"'), 3);
    EXPECT_EQ(FindChar("abc\"   ", 4, '"'), 7);
    EXPECT_EQ(FindCharInSet("abc(d", 0, TCharSet("(/")), 3);
}

TEST(FastHTMLReader, ReadsATagAndReturnsThePositionAfterIt) {
    // Returns is the position after the tag, and Length is the span of its record. They agree here
    // because each tag starts at 0.
    struct Case {
        std::string Text;
        int64_t Returns;
        TTagKind Kind;
        int Params;
        int64_t NameOffset, NameLength, Length;
    };
    // In "<//tag>" the name would start at 2, but the second slash ends it at once. The name is
    // therefore empty, "tag" becomes the single parameter, and the kind is Closed instead of
    // Closing. Blanks after the ">" belong to no tag: "<tag>  " returns 5.
    const Case Cases[] = {
        {"<tag>  ", 5, TTagKind::Opening, 0, 1, 3, 5},
        {"</tag>  ", 6, TTagKind::Closing, 0, 2, 3, 6},
        {"<TAG/>  ", 6, TTagKind::Closed, 0, 1, 3, 6},
        {"<tagtest p=1>  ", 13, TTagKind::Opening, 1, 1, 7, 13},
        {"<tag p=1 q=2 >  ", 14, TTagKind::Opening, 2, 1, 3, 14},
        {"<//tag>", 7, TTagKind::Closed, 1, 2, 0, 7},
        {"<tag p=1", 8, TTagKind::Opening, 1, 1, 3, 8}, // runs to the end
    };
    TStepParser Parser;
    for (const Case& C : Cases) {
        // Loading a text also drops the records of the one before, which is why the count is 1 in
        // each round.
        Parser.LoadText(C.Text);
        EXPECT_EQ(Parser.ReadHTMLTag(0), C.Returns) << C.Text;
        ASSERT_EQ(Parser.Tags.Count(), 1) << C.Text;
        const TTagData* Tag = Parser.Tags.Items(0);
        EXPECT_EQ(Tag->Offset, 0) << C.Text;
        EXPECT_EQ(Tag->Kind, C.Kind) << C.Text;
        EXPECT_EQ(Tag->ParamCount(), C.Params) << C.Text;
        EXPECT_EQ(Tag->NameOffset, C.NameOffset) << C.Text;
        EXPECT_EQ(Tag->NameLength, C.NameLength) << C.Text;
        EXPECT_EQ(Tag->Length, C.Length) << C.Text;
        // A record as read from the text is in state msOld; the dump test at the end shows a
        // parameter turning Modified once a value is set.
        EXPECT_EQ(Tag->State, msOld);
    }
    Parser.LoadText("</tag>");
    Parser.ReadHTMLTag(0);
    // Names match without regard to case, and Ident is the name's index in the identifier table of
    // the shared ParseFactory.
    EXPECT_TRUE(Parser.Tags.Items(0)->NameEquals("TAG"));
    EXPECT_EQ(Parser.Tags.Items(0)->Ident, ParseFactory().Identifiers.IndexOf("tag"));
}

// What a reader keeps of a page: each record with its place, kind, name and
// parameter values (sub-parameters included), one line each.
std::vector<std::string> RecordLines(const TFastHTMLParser& Parser, bool SkipBare) {
    std::vector<std::string> Lines;
    for (const TTagData* Tag : Parser.Tags) {
        // Opening script and style tags are kept even when bare, so they must not be filtered out
        // below.
        const bool Section = Tag->NameEquals("script") || Tag->NameEquals("style");
        // Leaves out what a reader with KeepBareTags off should not have recorded: closing tags
        // and ordinary opening tags without parameters. Closed tags such as "<br/>" and the script
        // and style lists stay, whatever their parameter count.
        if (SkipBare && Tag->ParamCount() == 0 &&
            (Tag->Kind == TTagKind::Closing || (Tag->Kind == TTagKind::Opening && !Section)))
            continue;
        // The line starts with offset+length, so two readers agree only if they place a record at
        // the same position, not merely if they find the same tags.
        std::string Line = std::to_string(Tag->Offset) + "+" + std::to_string(Tag->Length) + " " +
                           TagKindName(Tag->Kind) + " " + std::to_string(Tag->Ident);
        for (const TParamData* P : Tag->Params) {
            Line += " [" + P->GetValue();
            // Strings or addresses found inside an attribute's value follow that value in braces.
            for (const std::string& Sub : Values(P->SubParams))
                Line += " {" + Sub + "}";
            Line += "]";
        }
        Lines.push_back(Line);
    }
    return Lines;
}

TEST(FastHTMLReader, BareTagsAreDroppedOnlyWhenAskedAndNothingElseChanges) {
    struct Case {
        std::string Page;
        int Kept; // records left without bare tags
    };
    // The counts are worked out by hand: "</a/><br/><p>" keeps the two tags with a slash and loses
    // "<p>", and the script with 'a.html' keeps its opening tag, its string list and the image,
    // but neither closing tag.
    const Case Cases[] = {
        {"<p>a</p>", 0},
        {"<P>a</P  >b</p\n><li >", 0},
        {"</a", 0},
        {"<p", 0},
        // A tag with attributes or a slash stays a record.
        {"</a href=\"x.html\">", 1},
        {"</a/><br/><p>", 2},
        {"<SCRIPT >'a.html'</script>", 2},
        // Script and style sections without strings or addresses, then a
        // dropped closing tag: what follows is read as tags again.
        {"<script></script></p><a href=\"x.html\">b</a>", 2},
        {"<style></style></div><a href=x.css>", 2},
        {"<script>var a = 'a.html';</script></p><img src=b.gif>", 3},
        {"<div onclick=\"go('a.html')\" style=\"background: url(c.gif)\"></div></body>", 1},
    };
    for (const Case& C : Cases) {
        TFastHTMLParser Keeping;
        Keeping.ReadHTMLString(C.Page, TDocumentKind::Page);
        TFastHTMLParser Dropping;
        // Has to be set before the read, as it decides which records are made.
        Dropping.KeepBareTags = false;
        Dropping.ReadHTMLString(C.Page, TDocumentKind::Page);
        // The dropping reader's full list must equal the keeping reader's filtered one. The fixed
        // count after it catches the case where both sides lose the same record.
        EXPECT_EQ(RecordLines(Dropping, false), RecordLines(Keeping, true)) << C.Page;
        EXPECT_EQ(Dropping.Tags.Count(), C.Kept) << C.Page;
    }
}

TEST(FastHTMLReader, TextThatOnlyLooksLikeATagRecordsNothing) {
    struct Case {
        std::string Text;
        int64_t Returns;
    };
    TStepParser Parser;
    // The return value tells where reading resumes. "<>" gives 1, so the ">" is left as text, and
    // "<!-- a > b -->x" gives 8, just after the first ">", because this step does not look for the
    // end of a comment.
    for (const Case& C : {Case{"<", 1}, Case{"<>", 1}, Case{"</>", 2}, Case{"<!", 2},
                          Case{"<!-- a > b -->x", 8}, Case{"<! x>y", 5}, Case{"< ", 2}}) {
        Parser.LoadText(C.Text);
        EXPECT_EQ(Parser.ReadHTMLTag(0), C.Returns) << C.Text;
        EXPECT_EQ(Parser.Tags.Count(), 0) << C.Text;
    }
    // With a name directly after the "!", the declaration is recorded, and the "!" counts as part
    // of its name.
    Parser.LoadText("<!DOCTYPE html>");
    Parser.ReadHTMLTag(0);
    ASSERT_EQ(Parser.Tags.Count(), 1);
    EXPECT_TRUE(Parser.Tags.Items(0)->NameEquals("!DOCTYPE"));
}

TEST(FastHTMLReader, ReadsAParameterWithItsSpanAndValue) {
    // ValueOffset is counted from the start of the text, not of the parameter; -1 means that there
    // is no value.
    struct Case {
        std::string Text;
        int64_t Returns, Length, NameLength, ValueOffset, ValueLength;
        char Quote;
    };
    // The span takes in the blank after the parameter: "Param1 Param2" gives 7, six letters and a
    // space, so the next parameter starts right there. A ">" is not taken in. A quoted value
    // starts after its quote, at 7 in the second row. If the closing quote is missing, the value
    // runs to the end of the text and QuoteChar stays NoQuote, and "p=" counts as having no value.
    const Case Cases[] = {
        {"Param=Value>", 11, 11, 5, 6, 5, NoQuote},
        {"Param=\"Value\" param2=value2", 14, 14, 5, 7, 5, '"'},
        {"Param1 Param2", 7, 7, 6, -1, 0, NoQuote},
        {"Param='s'\" >", 11, 11, 5, 7, 1, '\''}, // the glued quote is skipped
        {"p=data p2=data", 7, 7, 1, 2, 4, NoQuote},
        {"p = 'x' q", 8, 8, 1, 5, 1, '\''},
        {"p=\"open to the end", 18, 18, 1, 3, 15, NoQuote},
        {"p=", 2, 2, 1, -1, 0, NoQuote},
    };
    TStepParser Parser;
    for (const Case& C : Cases) {
        Parser.LoadText(C.Text);
        // ReadHTMLParam adds to a tag it is given, so each row gets an empty one, and the
        // parameter read is its number 0.
        TTagData* Tag = Parser.Tags.Add(&Parser);
        EXPECT_EQ(Parser.ReadHTMLParam(0, Tag), C.Returns) << C.Text;
        const TParamData* P = Tag->Param(0);
        EXPECT_EQ(P->Offset, 0) << C.Text;
        EXPECT_EQ(P->Length, C.Length) << C.Text;
        EXPECT_EQ(P->NameLength, C.NameLength) << C.Text;
        EXPECT_EQ(P->ValueOffset, C.ValueOffset) << C.Text;
        EXPECT_EQ(P->ValueLength, C.ValueLength) << C.Text;
        EXPECT_EQ(P->QuoteChar, C.Quote) << C.Text;
        // A name keeps the spelling under which the process met it first,
        // which may be in another test.
        EXPECT_TRUE(platform::AsciiSameText(P->GetName(),
                                            C.Text.substr(0, static_cast<size_t>(C.NameLength))))
            << C.Text;
    }
}

TEST(FastHTMLReader, ScriptSectionsGiveTheirStringsAndEndAtTheClosingTag) {
    TStepParser Parser;
    // The reader hands its list back through this variable. It starts as null and is set once a
    // string has been found.
    TTagData* List = nullptr;

    Parser.LoadText("123\"abc\"xyz");
    // Without a closing tag the section runs to the end of the text, position 11.
    EXPECT_EQ(Parser.ReadGenericScript(0, List, TScriptEnd::Section), 11);
    ASSERT_EQ(Parser.Tags.Count(), 1);
    EXPECT_EQ(Parser.Tags.Items(0)->Kind, TTagKind::Script);
    EXPECT_EQ(Values(List), std::vector<std::string>{"abc"});

    // Reset before each load, since loading a new text drops the record that the pointer refers
    // to.
    List = nullptr;
    Parser.LoadText("123\"ab\\\"c\"xyz</script>abcd");
    // The escaped quote does not end the string, and the backslash stays in the value. The
    // position returned, 22, is just after "</script>", and the closing tag gets a record of its
    // own behind the list.
    EXPECT_EQ(Parser.ReadGenericScript(0, List, TScriptEnd::Section), 22);
    EXPECT_EQ(Values(List), std::vector<std::string>{"ab\\\"c"});
    ASSERT_EQ(Parser.Tags.Count(), 2);
    EXPECT_EQ(Parser.Tags.Items(1)->Kind, TTagKind::Closing);

    List = nullptr;
    Parser.LoadText("123<script>xyz</script>abcd");
    // Tags inside a script are plain text, even another "<script>". Without a string no list is
    // made, so the closing tag is the only record.
    EXPECT_EQ(Parser.ReadGenericScript(0, List, TScriptEnd::Section), 23);
    ASSERT_EQ(Parser.Tags.Count(), 1);
    EXPECT_EQ(Parser.Tags.Items(0)->Kind, TTagKind::Closing);

    List = nullptr;
    Parser.LoadText("123<script>xyz<>t<ignore>ext</script>abcd");
    EXPECT_EQ(Parser.ReadGenericScript(0, List, TScriptEnd::Section), 37);
    EXPECT_EQ(Parser.Tags.Count(), 1);

    // The message is checked inside and the exception thrown on, so that the macro can still check
    // its type.
    EXPECT_THROW(
        try {
            Parser.ReadGenericScript(0, List, static_cast<TScriptEnd>(4));
        } catch (const EFastHTMLParser& E) {
            EXPECT_EQ(E.Message(), "ReadGenericScript: unknown script terminator type");
            throw;
        },
        EFastHTMLParser);
}

TEST(FastHTMLReader, PagesRecordTagsScriptListsAndStyleLists) {
    struct Case {
        std::string Page;
        std::vector<TTagKind> Kinds;
    };
    using K = TTagKind;
    // A section without strings or addresses adds no list between its tags, and its closing tag is
    // found in either case, as "</SCRIPT>" shows. An address or script string cut off by the
    // closing tag still counts, whereas an unfinished string after @import does not.
    const Case Cases[] = {
        {"text<tag>text</tag>text", {K::Opening, K::Closing}},
        {"text<script>text<nontag>test</SCRIPT>text", {K::Opening, K::Closing}},
        {"text<style><!-- url(text.txt)--></style>text", {K::Opening, K::CSS, K::Closing}},
        // The comment marks of HTML hide the rest of their line only.
        {"<script><!--\n\"abc'def\\\"ghi\"\n--></script>", {K::Opening, K::Script, K::Closing}},
        {"<script><!--\"abc'def\\\"ghi\"--></script>", {K::Opening, K::Closing}},
        {"<script>\"a\"</script><p>\"b\"", {K::Opening, K::Script, K::Closing, K::Opening}},
        {"<script>\"never closed", {K::Opening, K::Script}},
        {"<br/><img src=a />", {K::Closed, K::Closed}},
        // A section ends at its closing tag, also inside an address, string
        // or comment still open there.
        {"<style>a{b:url(x.png</style><p>", {K::Opening, K::CSS, K::Closing, K::Opening}},
        {"<style>/* open </style><p>", {K::Opening, K::Closing, K::Opening}},
        {"<style>@import \"a</style><p>", {K::Opening, K::Closing, K::Opening}},
        {"<script>a(\"x.gif</script><p>", {K::Opening, K::Script, K::Closing, K::Opening}},
    };
    TFastHTMLParser Parser;
    for (const Case& C : Cases) {
        Parser.ReadHTMLString(C.Page, TFastHTMLParser::KindPage);
        std::vector<TTagKind> Kinds;
        for (const TTagData* Tag : Parser.Tags)
            Kinds.push_back(Tag->Kind);
        EXPECT_EQ(Kinds, C.Kinds) << C.Page;
    }
    Parser.ReadHTMLString("text<style><!-- url(text.txt)--></style>", TFastHTMLParser::KindPage);
    // Item 0 is the opening tag, so the list of the section is item 1.
    EXPECT_EQ(Values(Parser.Tags.Items(1)), std::vector<std::string>{"text.txt"});
    Parser.ReadHTMLString("<script><!--\n\"abc'def\\\"ghi\"\n--></script>",
                          TFastHTMLParser::KindPage);
    EXPECT_EQ(Values(Parser.Tags.Items(1)), std::vector<std::string>{"abc'def\\\"ghi"});
    // The blank before the closing tag is cut from the unfinished address.
    Parser.ReadHTMLString("<style>a{b:url(x.png </style>", TFastHTMLParser::KindPage);
    EXPECT_EQ(Values(Parser.Tags.Items(1)), std::vector<std::string>{"x.png"});
    Parser.ReadHTMLString("<script>a(\"x.gif</script>", TFastHTMLParser::KindPage);
    EXPECT_EQ(Values(Parser.Tags.Items(1)), std::vector<std::string>{"x.gif"});
}

TEST(FastHTMLReader, StyleSheetsGiveTheirAddresses) {
    struct Case {
        std::string Sheet;
        std::vector<std::string> Addresses;
    };
    const Case Cases[] = {
        {"url(file.txt)", {"file.txt"}},
        {"a () url( \"file\\\".txt\" )gsd\"dfgh\" url(test2.txt)", {"file\".txt", "test2.txt"}},
        {"\"\"url( hello.txt )", {"hello.txt"}},
        {"@import \"hello.txt\"; @import \"b\"", {"hello.txt", "b"}},
        {"/* ( */ url(hello.txt)", {"hello.txt"}},
        {"@import url(hello.css); url(b.txt)", {"hello.css", "b.txt"}},
        {"@import url(\"hello.css\"); url(b.txt)", {"hello.css", "b.txt"}},
        {"URL('a.gif') xurl(b.gif) (url(c.gif)", {"a.gif", "b.gif", "c.gif"}},
        {"@IMPORT \"a.css\"; @media print {}", {}},
        {"@import 'cut\nby a line end; url(x)", {"x"}},
        {"url(a\\)b.gif)", {"a)b.gif"}},
        {"/*/ url(hidden) */url(shown)", {"shown"}},
        {"url(\"unclosed", {"unclosed"}},
        // Blanks around the address of an @import are not part of it.
        {"@import url( \"spaced.css\" );@import url( plain.css );", {"spaced.css", "plain.css"}},
        // An empty url() names nothing, and the next address is read as it stands.
        {"a{b:url()}c{d:url(x.png)}", {"x.png"}},
        {"a{b:url( )}c{d:url(x.png)}", {"x.png"}},
    };
    TFastHTMLParser Parser;
    for (const Case& C : Cases) {
        Parser.ReadHTMLString(C.Sheet, TFastHTMLParser::KindStyleSheet);
        // All the addresses of a sheet share one list, so there is at most one record, and Last()
        // is that list.
        ASSERT_LE(Parser.Tags.Count(), 1) << C.Sheet;
        EXPECT_EQ(Values(Parser.Tags.Last()), C.Addresses) << C.Sheet;
    }
    TStepParser Steps;
    TTagData* List = nullptr;
    Steps.LoadText("x");
    EXPECT_THROW(
        try {
            // A value outside the known terminators must be refused with this message; as above,
            // it is thrown on for the macro.
            Steps.ReadGenericCSS(0, List, static_cast<TStyleEnd>(5));
        } catch (const EFastHTMLParser& E) {
            EXPECT_EQ(E.Message(), "ReadGenericCSS: unknown CSS terminator type");
            throw;
        },
        EFastHTMLParser);
}

TEST(FastHTMLReader, ScriptFilesGiveOneListOfStrings) {
    TFastHTMLParser Parser;
    // Only quoted parts are collected; the words between them leave nothing behind.
    Parser.ReadHTMLString("script \"string\" more \"hello\" goodbye", TFastHTMLParser::KindScript);
    ASSERT_EQ(Parser.Tags.Count(), 1);
    EXPECT_EQ(Values(Parser.Tags.Items(0)), (std::vector<std::string>{"string", "hello"}));
    // No "<" handling in a script file: markup in it is just text.
    Parser.ReadHTMLString("'a' </script>\n\"b\"", TFastHTMLParser::KindScript);
    // The "b" after "</script>" is still in the list, which shows that the closing tag did not end
    // the reading.
    EXPECT_EQ(Values(Parser.Tags.Items(0)), (std::vector<std::string>{"a", "b"}));
}

TEST(FastHTMLReader, EventAndStyleAttributesGetTheirOwnListsInsideTheirValue) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<tag><tag2 value=a onclick='hello\"one\"to\"two\"' b=b>"
                          "<tag3 onvalue='a\"b\"'>",
                          TFastHTMLParser::KindPage);
    ASSERT_EQ(Parser.Tags.Count(), 3); // the lists hang under their parameters
    const TTagData* Tag2 = Parser.Tags.Items(1);
    // An ordinary attribute such as value=a is not scanned, so it has no list.
    EXPECT_EQ(Tag2->Param(0)->SubParams, nullptr);
    // Only the quoted parts of the handler are kept: hello"one"to"two" gives one and two.
    EXPECT_EQ(Values(Tag2->Param(1)->SubParams), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(Tag2->Param(1)->SubParams->Kind, TTagKind::Script);
    EXPECT_EQ(Values(Parser.Tags.Items(2)->Param(0)->SubParams), std::vector<std::string>{"b"});

    // Each scan stops at the end of its attribute's value.
    for (const char* Page :
         {"<a style=\"hello\">\"url(test.txt)<img>", "<a style=hello>url(test.txt)</img>",
          "<a style='hello'>'url(test.txt)</img>",
          "<a style=\"background:url('x.gif\">text')<img>"}) {
        Parser.ReadHTMLString(Page, TFastHTMLParser::KindPage);
        // Two records mean that the text between the tags was neither swallowed by the style value
        // nor read as an address of it.
        ASSERT_EQ(Parser.Tags.Count(), 2) << Page;
        EXPECT_TRUE(Parser.Tags.Items(1)->NameEquals("img")) << Page;
        const TParamData* Style = Parser.Tags.Items(0)->Param(0);
        // Values such as "hello" contain no address and may have no list, so the limit is checked
        // only where there is one.
        if (Style->SubParams != nullptr) {
            for (const TParamData* E : Style->SubParams->Params) {
                // An address must end no later than the style value that holds it, even when its
                // own quote is still open there, as in the last page.
                EXPECT_LE(E->ValueOffset + E->ValueLength, Style->ValueOffset + Style->ValueLength);
            }
        }
    }

    Parser.ReadHTMLString("<td style=\"background: url(a.gif)\" onclick=\"go('b.html')\" "
                          "on=\"'c'\" ONMOUSEOVER=f(\"d\")>",
                          TFastHTMLParser::KindPage);
    const TTagData* Td = Parser.Tags.Items(0);
    EXPECT_EQ(Td->Param(0)->SubParams->Kind, TTagKind::CSS);
    EXPECT_EQ(Values(Td->Param(0)->SubParams), std::vector<std::string>{"a.gif"});
    EXPECT_EQ(Values(Td->Param(1)->SubParams), std::vector<std::string>{"b.html"});
    EXPECT_EQ(Td->Param(2)->SubParams, nullptr); // "on" is too short for an event
    // The handler is recognised in capitals and without quotes around its value.
    EXPECT_EQ(Values(Td->Param(3)->SubParams), std::vector<std::string>{"d"});
}

TEST(FastHTMLReader, ExtractsTextByPosition) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("0123456789", TFastHTMLParser::KindPage);
    // Arguments are a start and a length. The length is cut at the end of the text, so 5
    // characters from position 8 of 10 give "89"; a start at the end, a negative start or a length
    // of 0 gives an empty text.
    EXPECT_EQ(Parser.ExtractString(0, 5), "01234");
    EXPECT_EQ(Parser.ExtractString(8, 5), "89");
    EXPECT_EQ(Parser.ExtractString(9, 1), "9");
    EXPECT_EQ(Parser.ExtractString(10, 2), "");
    EXPECT_EQ(Parser.ExtractString(3, 0), "");
    EXPECT_EQ(Parser.ExtractString(-1, 3), "");
    Parser.ReadHTMLString("1234567890", TFastHTMLParser::KindPage);
    // Arguments are a position and the number of characters wanted before it. Position 8 with 4
    // gives "5678"; position 3 has only three characters in front of it, and a position past the
    // end counts as the end, so 20 with 2 gives "90".
    EXPECT_EQ(Parser.ExtractCharsBefore(0, 10), "");
    EXPECT_EQ(Parser.ExtractCharsBefore(3, 5), "123");
    EXPECT_EQ(Parser.ExtractCharsBefore(8, 4), "5678");
    EXPECT_EQ(Parser.ExtractCharsBefore(20, 2), "90");
}

TEST(FastHTMLReader, ReadsFilesAndStreamsFromTheirStartAndRefusesUnknownKinds) {
    const std::string Name = testsupport::MakeTempFolder() + "page.html";
    std::ofstream(Name, std::ios::binary) << "<a href=x>\0<b>";
    TFastHTMLParser Parser;
    Parser.PageURL = "http://site.test/";
    Parser.ReadHTMLFile(Name, TFastHTMLParser::KindPage);
    EXPECT_EQ(Parser.Tags.Count(), 1);
    EXPECT_EQ(Parser.PageURL, "http://site.test/"); // kept across reads

    std::istringstream Stream("<p><q>");
    // Moves the stream off its start. The full text is still expected below, so the reader has to
    // go back to the beginning itself.
    Stream.get();
    Parser.ReadHTMLStream(Stream, TFastHTMLParser::KindPage);
    EXPECT_EQ(Parser.Text(), "<p><q>");
    EXPECT_EQ(Parser.Tags.Count(), 2);

    EXPECT_THROW(Parser.ReadHTMLFile(Name + ".missing", TDocumentKind::Page), EInOutError);
    try {
        // The value 3 is just past the three document kinds, so the read must throw instead of
        // picking one of them.
        Parser.ReadHTMLString("<p>", static_cast<TDocumentKind>(3));
        FAIL() << "kind 3 was read";
    } catch (const EFastHTMLParser& E) {
        EXPECT_EQ(E.Message(), "Unknown Data type for TFastHTMLParser.ReadHTMLStream");
    }
}

// Logs its name and the number of records at the moment it is run, which shows both the order of
// the plug-ins and that the page was complete by then.
class TRecordingPlugIn : public TFastHTMLPlugIn {
public:
    // The base constructor registers the plug-in with the parser, so creating it is enough for it
    // to run.
    TRecordingPlugIn(TFastHTMLParser* Parser, std::string Name, std::vector<std::string>& Log)
        : TFastHTMLPlugIn(Parser), FName(std::move(Name)), FLog(Log) {}
    void Execute(TFastHTMLParser& Parser) override {
        FLog.push_back(FName + ":" + std::to_string(Parser.Tags.Count()));
    }

private:
    std::string FName;
    // Held by reference, so the log must outlive the plug-in; the test declares it before the
    // parser for that reason.
    std::vector<std::string>& FLog;
};

TEST(FastHTMLReader, PlugInsRunAfterEveryReadInRegistrationOrder) {
    std::vector<std::string> Log;
    TFastHTMLParser Parser;
    // The pointer is kept only because this plug-in is deleted by hand before the parser goes.
    auto* First = new TRecordingPlugIn(&Parser, "first", Log);
    new TRecordingPlugIn(&Parser, "second", Log); // freed with the parser
    Parser.RegisterPlugIn(First);                 // already registered: ignored
    Parser.ReadHTMLString("<a><b>", TFastHTMLParser::KindPage);
    // Each plug-in ran once, despite the second registration, and each saw both tags.
    EXPECT_EQ(Log, (std::vector<std::string>{"first:2", "second:2"}));

    // If it stayed registered, the next read would run a deleted object and the parser would free
    // it again.
    delete First; // unregisters itself
    Log.clear();
    Parser.ReadHTMLString("<a>", TFastHTMLParser::KindPage);
    EXPECT_EQ(Log, std::vector<std::string>{"second:1"});
    EXPECT_EQ(Parser.PlugIns().size(), 1u);
}

TEST(FastHTMLReader, DumpListsTextAndRecords) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<a href=\"x\" onclick='f(\"y\")'>", TFastHTMLParser::KindPage);
    // Sets a new value without touching the text that was read: the dump still shows "x" at offset
    // 9, with "z" as NewValue and the state Modified.
    Parser.Tags.Items(0)->Param(0)->SetValue("z");
    // The list under onclick has no place of its own in the page, so its offset and length are 0,
    // and its entry has offset -1. Only the string's value has a position, 24, which lies inside
    // the attribute's value of 6 characters from 21. Lines end in CR LF.
    const std::string Expected = "BEGINNING DUMP\r\n"
                                 "<a href=\"x\" onclick='f(\"y\")'>\r\n"
                                 "\r\n"
                                 "TAG: Old Type=Opening\r\n"
                                 "Offset: 0 Length: 29 =\"<a href=\"x\" onclick='f(\"y\")'>\"\r\n"
                                 "NameOffset: 1 NameLength: 1 =\"a\"\r\n"
                                 "ParamCount: 2\r\n"
                                 "\r\n"
                                 "0: PARAM: State: Modified\r\n"
                                 "Offset: 3 Length: 9 =\"href=\"x\" \"\r\n"
                                 "NameLength: 4 =\"href\"\r\n"
                                 "ValueOffset: 9 ValueLength: 1 =\"x\"\r\n"
                                 "QuoteChar=\" NewName: \"\" NewValue=\"z\"\r\n"
                                 "\r\n"
                                 "1: PARAM: State: Old\r\n"
                                 "Offset: 12 Length: 16 =\"onclick='f(\"y\")'\"\r\n"
                                 "NameLength: 7 =\"onclick\"\r\n"
                                 "ValueOffset: 21 ValueLength: 6 =\"f(\"y\")\"\r\n"
                                 "QuoteChar=' NewName: \"\" NewValue=\"\"\r\n"
                                 "\r\n"
                                 "SUBPARAMS\r\n"
                                 "TAG: Old Type=Script\r\n"
                                 "Offset: 0 Length: 0 =\"\"\r\n"
                                 "NameOffset: 0 NameLength: 0 =\"\"\r\n"
                                 "ParamCount: 1\r\n"
                                 "\r\n"
                                 "0: PARAM: State: Old\r\n"
                                 "Offset: -1 Length: 0 =\"\"\r\n"
                                 "NameLength: 0 =\"\"\r\n"
                                 "ValueOffset: 24 ValueLength: 1 =\"y\"\r\n"
                                 "No QuoteChar NewName: \"\" NewValue=\"\"\r\n"
                                 "\r\n"
                                 "END SUBPARAMS\r\n"
                                 "ENDING DUMP\r\n";
    EXPECT_EQ(Parser.DumpToString(), Expected);
}

} // namespace
