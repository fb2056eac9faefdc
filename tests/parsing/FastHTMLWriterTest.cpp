/*
 * Checks how a parsed page, script or style sheet is written back after edits: text nobody changed
 * is expected to come out as it was read, and changed parameters in an exact form, down to the
 * blanks. A table row supplies a text, an edit and the expected result, and Rewritten takes it
 * through read, change and write in that order, since the records being edited exist only after
 * the read. The tests for streams and for errors drive the parser directly, because they look at
 * what is already in the output or what is left there after a throw.
 */
#include "parsing/FastHTMLParser.h"
#include "parsing/ParseFactory.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TChange = std::function<void(TFastHTMLParser&)>;

// The document written whole; written in pieces (of one byte and more:
// a piece after every changed tag) it must come out the same.
std::string Rewritten(const std::string& Text, TDocumentKind Kind, const TChange& Change) {
    // A new parser for each call keeps the edits of one row out of the next.
    TFastHTMLParser Parser;
    Parser.ReadHTMLString(Text, Kind);
    Change(Parser);
    std::string Out;
    Parser.WriteHTMLString(Out);
    // The same parser is written again after WriteHTMLString, once per piece size, so writing must
    // leave the records fit to be written again with the same result. Size 1 asks for the smallest
    // pieces, while 12 lets some text gather first.
    for (size_t Piece : {size_t{1}, size_t{12}}) {
        std::string Joined;
        Parser.WriteHTMLPieces([&Joined](std::string_view P) { Joined += P; }, Piece);
        EXPECT_EQ(Joined, Out) << "in pieces of " << Piece;
    }
    return Out;
}

// Gives the first parameter whose name matches, or nullptr. The callers here use the result
// unchecked, so the name must occur in that tag. Matching has to go by the name as read: one row
// renames x to y and then looks up x again to give it a value.
TParamData* ParamNamed(TFastHTMLParser& Parser, int TagIndex, std::string_view Name) {
    for (TParamData* P : Parser.Tags.Items(TagIndex)->Params)
        if (P->NameEquals(Name))
            return P;
    return nullptr;
}

// Index is the place the new parameter takes: 0 puts it before the first, and the parameter count
// puts it after the last, which for a tag without parameters is also 0.
TParamData* Inserted(TFastHTMLParser& Parser, int TagIndex, int Index, const std::string& Name,
                     const std::string& Value, char Quote) {
    TParamData* P = Parser.Tags.Items(TagIndex)->InsertParam(Index);
    P->SetNewName(Name);
    // An empty value normally leaves just the name, as in "href  siteloomwas name=upgrade". Where
    // an equals sign follows in the text, the expected form is m="" so that the sign is not taken
    // as belonging to m.
    P->SetValue(Value);
    // With NoQuote the setter is not called at all, and the value is expected bare, as in
    // new=blah.
    if (Quote != NoQuote)
        P->SetNewQuoteChar(Quote);
    return P;
}

// The string or address Index of the list under the parameter Name.
TParamData* SubParam(TFastHTMLParser& Parser, int TagIndex, std::string_view Name, int Index) {
    // Works only for a parameter that has a list of its own, such as onclick with its strings or
    // style with its addresses. Index counts from 0 within that list, not within the tag.
    return ParamNamed(Parser, TagIndex, Name)->SubParams->Param(Index);
}

// One row of a table. Change runs between reading and writing, Expected is the whole output and
// not just the changed tag, and What is printed on failure to tell the rows apart.
struct Case {
    const char* What;
    std::string Text;
    TDocumentKind Kind;
    TChange Change;
    std::string Expected;
};

// Has text on both sides of the tag and one bare and one quoted value. The opening tag is still
// item 0 of Tags, so the text before it takes up no item.
const std::string Sample = "My test <tag data=hello value=\"test\">more</tag>the end";
constexpr TDocumentKind Page = TDocumentKind::Page;

// The blanks are part of what is expected. A new value at the end of a tag is followed by a blank,
// as in value="newvalue" and then the closing bracket, and a parameter inserted before data leaves
// two blanks between them.
TEST(FastHTMLWriter, RewritesOnlyWhatChanged) {
    const Case Cases[] = {
        {"no change", Sample, Page, [](TFastHTMLParser&) {}, Sample},
        {"delete", Sample, Page, [](TFastHTMLParser& P) { ParamNamed(P, 0, "data")->Delete(); },
         "My test <tag value=\"test\">more</tag>the end"},
        {"insert first", Sample, Page,
         [](TFastHTMLParser& P) { Inserted(P, 0, 0, "new", "test", '\''); },
         "My test <tag new='test'  data=hello value=\"test\">more</tag>the end"},
        {"rename and new value", Sample, Page,
         [](TFastHTMLParser& P) {
             // A rename alone keeps the value, so data=hello becomes newname=hello. A new value
             // alone keeps the name and the double quotes.
             ParamNamed(P, 0, "data")->SetNewName("newname");
             ParamNamed(P, 0, "value")->SetValue("newvalue");
         },
         "My test <tag newname=hello value=\"newvalue\" >more</tag>the end"},
        {"rename with value and quote", Sample, Page,
         [](TFastHTMLParser& P) {
             // The setters work on one record and add up: data=hello gets a new name, a new value
             // and quotes it did not have, giving newname="newvalue".
             TParamData* Data = ParamNamed(P, 0, "data");
             Data->SetNewName("newname");
             Data->SetValue("newvalue");
             Data->SetNewQuoteChar('"');
         },
         "My test <tag newname=\"newvalue\" value=\"test\">more</tag>the end"},
        {"insert unquoted first", "<tag param=value>", Page,
         [](TFastHTMLParser& P) { Inserted(P, 0, 0, "new", "blah", NoQuote); },
         "<tag new=blah  param=value>"},
        {"insert after last", "<tag param=value>", Page,
         [](TFastHTMLParser& P) {
             // Index 1 equals the parameter count here, so this appends. The value is copied from
             // param, which shows that a value that was read can be handed on as a new one.
             Inserted(P, 0, 1, "new", ParamNamed(P, 0, "param")->GetValue(), NoQuote);
         },
         "<tag param=value new=value >"},
        {"rename keeps quotes", "<a x=\"v\">", Page,
         [](TFastHTMLParser& P) { ParamNamed(P, 0, "x")->SetNewName("y"); }, "<a y=\"v\">"},
        {"rename by identifier", "<a x='v' b>", Page,
         [](TFastHTMLParser& P) {
             // Names the parameter through an entry of the shared identifier table instead of a
             // string. The result is the same as for a rename by string: the quotes around v stay.
             ParamNamed(P, 0, "x")->SetNewIdent(ParseFactory().Identifiers.Add("src"));
         },
         "<a src='v' b>"},
        {"value for a parameter without one", "<a href name=upgrade>", Page,
         [](TFastHTMLParser& P) { ParamNamed(P, 0, "href")->SetValue("x"); },
         "<a href =x name=upgrade>"},
        {"inserted without value", "<a href name=upgrade>", Page,
         [](TFastHTMLParser& P) { Inserted(P, 0, 1, "siteloomwas", "", NoQuote); },
         "<a href  siteloomwas name=upgrade>"},
        {"marker after a changed value", "<img src=http://site.test/image.jpg></body>", Page,
         [](TFastHTMLParser& P) {
             // The marker takes the address as read, so it must be inserted before Src is given
             // image.jpg. Src is used again after the insertion, which relies on the insertion
             // leaving existing records where they are.
             TParamData* Src = ParamNamed(P, 0, "src");
             Inserted(P, 0, 1, "siteloomwas", Src->GetValue(), '"');
             Src->SetNewQuoteChar('"');
             Src->SetValue("image.jpg");
         },
         "<img src=\"image.jpg\"  siteloomwas=\"http://site.test/image.jpg\" ></body>"},
        {"new quote without a new value keeps the old text", "<a x=v>", Page,
         [](TFastHTMLParser& P) { ParamNamed(P, 0, "x")->SetNewQuoteChar('"'); }, "<a x=v>"},
        {"markers behind bare equals signs in tag after tag", "<a x= y=1><b x=>t<c x= z>", Page,
         [](TFastHTMLParser& P) {
             // Index 1 is behind x in each tag. In the first, y=1 is the value of x despite the
             // blank, so m goes after it. In the second, x has no value and is written as x="", or
             // else m would be read as its value.
             for (int Tag : {0, 1, 2})
                 Inserted(P, Tag, 1, "m", "v", '"');
         },
         "<a x= y=1 m=\"v\" ><b x=\"\" m=\"v\" >t<c x= z m=\"v\" >"},
        {"deleted and inserted in one tag", "<a b=1 c=2 d=3>", Page,
         [](TFastHTMLParser& P) {
             ParamNamed(P, 0, "c")->Delete();
             // Deleting only marks c, which still counts as a position: b is 0, c is 1, and index
             // 2 falls between c and d. Were c already gone from the list, e would land after d.
             Inserted(P, 0, 2, "e", "5", '"');
         },
         "<a b=1  e=\"5\" d=3>"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Rewritten(C.Text, C.Kind, C.Change), C.Expected) << C.What;
}

// Strings and addresses are parameters too. The content of a script or style section is item 1,
// after its opening tag, while a script file or style sheet read as such is item 0. Only the text
// between the delimiters is replaced, so the code around it and the other strings must stay.
TEST(FastHTMLWriter, ReplacesScriptStringsAndStyleAddressesInPlace) {
    const Case Cases[] = {
        {"script section", "<script>abc\"def\"ghi\"jkl\"m</script>xyz", Page,
         [](TFastHTMLParser& P) { P.Tags.Items(1)->Param(0)->SetValue("changed"); },
         "<script>abc\"changed\"ghi\"jkl\"m</script>xyz"},
        {"event attribute", "<tag onclick=\"text'string'more\">", Page,
         [](TFastHTMLParser& P) { SubParam(P, 0, "onclick", 0)->SetValue("new"); },
         "<tag onclick=\"text'new'more\" >"},
        {"second string of an event attribute", "<tag onclick='abc\"link.html\",\"2\",\"3\"def'>",
         Page, [](TFastHTMLParser& P) { SubParam(P, 0, "onclick", 1)->SetValue("new.html"); },
         "<tag onclick='abc\"link.html\",\"new.html\",\"3\"def' >"},
        {"script file", "script \"string\" more \"hello\" goodbye", TFastHTMLParser::KindScript,
         [](TFastHTMLParser& P) { P.Tags.Items(0)->Param(0)->SetValue("new"); },
         "script \"new\" more \"hello\" goodbye"},
        {"style section",
         "<style>background: url(\"http://site.test/script.html\") there "
         "url(http://site.test/script.html)</script>",
         Page,
         [](TFastHTMLParser& P) {
             // Changes both addresses, the quoted and the bare one. Each must keep its own form:
             // url("script.html") and url(script.html).
             for (TParamData* A : P.Tags.Items(1)->Params)
                 A->SetValue("script.html");
         },
         "<style>background: url(\"script.html\") there url(script.html)</script>"},
        {"style attribute", "<body style='text: url(\"http://site.test/script.html\") end'>", Page,
         [](TFastHTMLParser& P) { SubParam(P, 0, "style", 0)->SetValue("script.html"); },
         "<body style='text: url(\"script.html\") end' >"},
        {"style sheet", "a { b: url(x.gif) }", TFastHTMLParser::KindStyleSheet,
         [](TFastHTMLParser& P) { P.Tags.Items(0)->Param(0)->SetValue("y z.gif"); },
         "a { b: url(y%20z.gif) }"},
        {"deleting a string changes nothing", "<script>\"a\"</script>", Page,
         [](TFastHTMLParser& P) { P.Tags.Items(1)->Param(0)->Delete(); }, "<script>\"a\"</script>"},
        {"a new value replaces a whole event attribute", "<a onclick=\"go('x')\">", Page,
         [](TFastHTMLParser& P) { ParamNamed(P, 0, "onclick")->SetValue("stop()"); },
         "<a onclick=\"stop()\" >"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Rewritten(C.Text, C.Kind, C.Change), C.Expected) << C.What;
}

// A written value never ends its quotes, tag, string or address early: the
// characters that would are percent-encoded.
TEST(FastHTMLWriter, ValuesThatHoldTheirOwnDelimitersStayInside) {
    // Which characters are encoded depends on what surrounds the value. In double quotes a"b'c
    // becomes a%22b'c, since only the double quote would end it. In a string in single quotes
    // inside an attribute in double quotes, both would, giving a%22b%27c. A bare value also loses
    // its blanks and angle brackets: "a b" becomes a%20b.
    const Case Cases[] = {
        {"double quote in double quotes", "<a href=\"x\">", Page,
         [](TFastHTMLParser& P) { ParamNamed(P, 0, "href")->SetValue("a\"b'c"); },
         "<a href=\"a%22b'c\" >"},
        {"single quote in single quotes", "<a href='x'>", Page,
         [](TFastHTMLParser& P) { ParamNamed(P, 0, "href")->SetValue("it's \"q\""); },
         "<a href='it%27s \"q\"' >"},
        {"blank and angle brackets bare", "<a href=x b=1>", Page,
         [](TFastHTMLParser& P) { ParamNamed(P, 0, "href")->SetValue("a b>c<d\"e"); },
         "<a href=a%20b%3Ec%3Cd%22e b=1>"},
        {"inserted parameter", "<a>", Page,
         [](TFastHTMLParser& P) { Inserted(P, 0, 0, "siteloomwas", "x\"y", '"'); },
         "<a siteloomwas=\"x%22y\" >"},
        {"new name with blanks", "<a x=1>", Page,
         [](TFastHTMLParser& P) { ParamNamed(P, 0, "x")->SetNewName("a b=c>"); },
         "<a a%20b%3Dc%3E=1>"},
        {"string quote in a script string", "<script>f(\"x\")</script>", Page,
         [](TFastHTMLParser& P) { P.Tags.Items(1)->Param(0)->SetValue("a\"b</script>"); },
         "<script>f(\"a%22b%3C/script%3E\")</script>"},
        {"attribute quote in an event string", "<a onclick=\"go('x')\">", Page,
         [](TFastHTMLParser& P) { SubParam(P, 0, "onclick", 0)->SetValue("a\"b'c"); },
         "<a onclick=\"go('a%22b%27c')\" >"},
        {"attribute quote in a style address", "<p style=\"background:url(x.gif)\">", Page,
         [](TFastHTMLParser& P) { SubParam(P, 0, "style", 0)->SetValue("a\"b.gif"); },
         "<p style=\"background:url(a%22b.gif)\" >"},
        {"blank in a bare style attribute", "<p style=background:url(x.gif)>", Page,
         [](TFastHTMLParser& P) { SubParam(P, 0, "style", 0)->SetValue("a b.gif"); },
         "<p style=background:url(a%20b.gif) >"},
        // A backslash would escape what follows it; a style address keeps no
        // backslash of its own escaping (the reader drops them).
        {"backslash in a script string", "<script>f(\"x\")</script>", Page,
         [](TFastHTMLParser& P) { P.Tags.Items(1)->Param(0)->SetValue("a\\"); },
         "<script>f(\"a%5C\")</script>"},
        {"parenthesis in a bare style address", "a{b:url(x.gif)}", TFastHTMLParser::KindStyleSheet,
         [](TFastHTMLParser& P) { P.Tags.Items(0)->Param(0)->SetValue("a(1),b.gif"); },
         "a{b:url(a%281%29,b.gif)}"},
        // An inserted parameter is never read as the value of the one before.
        {"inserted after an equals sign without value", "<a href=", Page,
         [](TFastHTMLParser& P) { Inserted(P, 0, 1, "m", "v", '"'); }, "<a href=\"\" m=\"v\" "},
        {"inserted after a quote never closed", "<a href=\"x", Page,
         [](TFastHTMLParser& P) { Inserted(P, 0, 1, "m", "v", '"'); }, "<a href=\"x\" m=\"v\" "},
        {"inserted without value before an equals sign", "<a href=\"\" =x>", Page,
         [](TFastHTMLParser& P) { Inserted(P, 0, 1, "m", "", NoQuote); },
         "<a href=\"\"  m=\"\" =x>"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Rewritten(C.Text, C.Kind, C.Change), C.Expected) << C.What;

    // Read again, each tag has the same parameters, and the address is intact.
    TFastHTMLParser Again;
    // Rows are picked by position, so adding or moving rows above shifts these numbers. Row 2 is
    // the bare address with a blank and brackets. Reading the expected text stands for reading the
    // output, as the loop has just compared the two.
    Again.ReadHTMLString(Cases[2].Expected, Page);
    // Stops the test if the count is wrong, because item 0 is used next. An unencoded closing
    // bracket in the address would have ended the tag early, and an unencoded blank would have
    // split off further parameters.
    ASSERT_EQ(Again.Tags.Count(), 1);
    EXPECT_EQ(Again.Tags.Items(0)->ParamCount(), 2);
    // Row 7 is the style address with a quote in it. The same parser reads a second text, and item
    // 0 must then be the tag of the new text.
    Again.ReadHTMLString(Cases[7].Expected, Page);
    // The address comes back still encoded: reading does not turn %22 into a quote again.
    EXPECT_EQ(Again.Tags.Items(0)->Param(0)->SubParams->Param(0)->GetValue(), "a%22b.gif");
}

TEST(FastHTMLWriter, RenamedParameterWithoutValueGainsNoEqualsSign) {
    const Case Cases[] = {
        {"before another", "<a x b=1>", Page,
         [](TFastHTMLParser& P) { ParamNamed(P, 0, "x")->SetNewName("y"); }, "<a y b=1>"},
        {"last", "<a x>", Page, [](TFastHTMLParser& P) { ParamNamed(P, 0, "x")->SetNewName("y"); },
         "<a y>"},
        {"with a new value", "<a x b=1>", Page,
         [](TFastHTMLParser& P) {
             // The second lookup still uses x, as the new name does not replace the one that was
             // read. Only together with a value does the equals sign appear: y=v.
             ParamNamed(P, 0, "x")->SetNewName("y");
             ParamNamed(P, 0, "x")->SetValue("v");
         },
         "<a y=v b=1>"},
        {"equals sign at the end of the text", "<a x=", Page,
         [](TFastHTMLParser& P) { ParamNamed(P, 0, "x")->SetValue("v"); }, "<a x=v "},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Rewritten(C.Text, C.Kind, C.Change), C.Expected) << C.What;
}

// The text ends inside the quotes. The rewritten value gets its closing quote and a blank, but no
// closing bracket is added, since the text had none.
TEST(FastHTMLWriter, UnterminatedValueIsClosedWhenRewritten) {
    EXPECT_EQ(Rewritten("<a href=\"x y", Page,
                        [](TFastHTMLParser& P) { ParamNamed(P, 0, "href")->SetValue("z"); }),
              "<a href=\"z\" ");
}

TEST(FastHTMLWriter, WritesToAStreamAtItsPosition) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<a x=1>", Page);
    ParamNamed(Parser, 0, "x")->SetValue("2");
    std::ostringstream Stream;
    // Text already in the stream shows that writing goes on from the current position and neither
    // rewinds nor clears.
    Stream << "head:";
    Parser.WriteHTMLStream(Stream);
    EXPECT_EQ(Stream.str(), "head:<a x=2 >");
}

TEST(FastHTMLWriter, RefusesRecordsItCannotWriteAndKeepsWhatItWrote) {
    // Break spoils a record of the second tag after a proper change to the first. Message is
    // compared as a whole, so it must match the parser's text letter by letter, spelling included.
    struct ErrorCase {
        std::function<void(TFastHTMLParser&)> Break;
        std::string Message;
    };
    const ErrorCase Cases[] = {
        {[](TFastHTMLParser& P) {
             // Fields are set directly here and no setter runs on this tag, so Changed has to be
             // set by hand as well.
             P.Tags.Items(1)->State = msNew;
             P.Tags.Items(1)->Changed = true;
         },
         "TFastHTMLParser.WriteHTMLTag: We can only handle tags which are State=msOld"},
        {[](TFastHTMLParser& P) {
             // State stays as it was read, so it is the kind that gets refused and not the state.
             P.Tags.Items(1)->Kind = static_cast<TTagKind>(9);
             P.Tags.Items(1)->Changed = true;
         },
         "TFastHTMLParser.WriteHTMLTag: Unkown tag type"},
        {[](TFastHTMLParser& P) {
             // Here the tag itself is in order and the error comes from one level down, from
             // writing its parameter y.
             P.Tags.Items(1)->Param(0)->State = static_cast<TModifiedState>(7);
             P.Tags.Items(1)->Changed = true;
         },
         "TFastHTMLParser.WriteHTMLParam: Unknown State"},
    };
    for (const ErrorCase& C : Cases) {
        TFastHTMLParser Parser;
        Parser.ReadHTMLString("<a x=1><b y=2>", Page);
        // Gives the writer something valid to put out before it reaches the spoiled tag.
        ParamNamed(Parser, 0, "x")->SetValue("3");
        C.Break(Parser);
        // Declared outside the try block so that its content can still be compared after the
        // throw.
        std::ostringstream Stream;
        try {
            Parser.WriteHTMLStream(Stream);
            // Reached only if nothing was thrown. It records a failure without leaving the test,
            // so the stream is compared as well.
            ADD_FAILURE() << C.Message;
        } catch (const EFastHTMLParser& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
        // The output ends right after the changed value and its blank. Not even the closing
        // bracket of the first tag is there, and what was written before the error is not taken
        // back.
        EXPECT_EQ(Stream.str(), "<a x=3 ") << C.Message;
    }
}

} // namespace
