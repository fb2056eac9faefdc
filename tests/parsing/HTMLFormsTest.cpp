/*
 * Parses small pages and checks what the forms plug-in makes of them: the fields it gathers, the
 * query and address a submit yields, how forms are found, and when login data are filled in or
 * held back. These tests mostly go through TFormsPage, which sets the page address, reads the HTML
 * and then attaches the plug-in; the results are read from Forms->Forms, in page order. The
 * plug-in belongs to the parser, so forms and fields are looked at only while the parser lives.
 * The last two tests call the encoding and origin functions directly.
 */
#include "parsing/HTMLForms.h"
#include "foundation/Logging.h"
#include "parsing/FastHTMLParser.h"
#include "parsing/FormEncoding.h"
#include "parsing/FormOrigin.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr TDocumentKind Page = TFastHTMLParser::KindPage;

// A parser holding one page at Address, with the forms plug-in on it (owned
// by the parser).
struct TFormsPage {
    // The plug-in comes after the read, so it has to collect from tags that are already there;
    // PlugInFollowsItsParserUntilRemoved covers a page read while it is attached.
    explicit TFormsPage(const std::string& Html, const std::string& Address = "") {
        Parser.PageURL = Address;
        Parser.ReadHTMLString(Html, Page);
        Forms = new TFormsParser(&Parser);
    }
    TFastHTMLParser Parser;
    TFormsParser* Forms;
};

std::vector<std::string> FieldNames(const TFormData& Form) {
    std::vector<std::string> Names;
    for (const auto& Field : Form.Fields.List())
        Names.push_back(Field->Name);
    return Names;
}

TEST(HTMLForms, CollectsFormsFieldsAndOptions) {
    TFormsPage One("<form action=1 method=get><input type=text name=user value=test></form>");
    ASSERT_EQ(One.Forms->FormCount(), 1);
    const TFormData& Form = *One.Forms->Forms[0];
    // With no page address to resolve against, the action 1 becomes a path from the root.
    EXPECT_EQ(Form.Action, "/1");
    EXPECT_EQ(Form.Method, TFormData::MethodGet);
    ASSERT_EQ(Form.FieldCount(), 1);
    EXPECT_EQ(Form.Fields[0]->Name, "user");
    EXPECT_EQ(Form.Fields[0]->Value, "test");
    EXPECT_TRUE(Form.Fields[0]->HasValue);
    // The field refers to the parser's own tag: index 0 is the form, index 1 its input.
    EXPECT_EQ(Form.Fields[0]->Tag, One.Parser.Tags[1]);

    TFormsPage Two("<form action=1 method=get><input type=text name=user value=test></form>"
                   "<form action=2 method=POST><input type=text name=user value=test></form>");
    ASSERT_EQ(Two.Forms->FormCount(), 2);
    EXPECT_EQ(Two.Forms->Forms[1]->FieldCount(), 1);
    EXPECT_EQ(Two.Forms->Forms[1]->Method, TFormData::MethodPost);

    TFormsPage Select("<form action=1 method=get><select name=url><option value=\"1=2\" "
                      "selected=selected><option value=\"2=3\"></select></form>");
    ASSERT_EQ(Select.Forms->FormCount(), 1);
    ASSERT_EQ(Select.Forms->Forms[0]->FieldCount(), 1);
    const TFormField& Url = *Select.Forms->Forms[0]->Fields[0];
    EXPECT_EQ(Url.Name, "url");
    EXPECT_EQ(Url.FieldType, "select");
    EXPECT_EQ(Url.Options, (std::vector<std::string>{"1=2", "2=3"}));
    EXPECT_EQ(Url.Value, "1=2");

    // Inputs and selects outside a form, and a select never closed.
    TFormsPage Loose("<input name=a><select name=s><option value=1></select>"
                     "<form><select name=t><option value=x><option value=y>");
    ASSERT_EQ(Loose.Forms->FormCount(), 1);
    // The controls a and s stand before the form and belong to none. The page ends with both form
    // and select open, yet t is kept with its two options.
    EXPECT_EQ(FieldNames(*Loose.Forms->Forms[0]), (std::vector<std::string>{"t"}));
    EXPECT_EQ(Loose.Forms->Forms[0]->Fields[0]->Options, (std::vector<std::string>{"x", "y"}));
}

TEST(HTMLForms, FieldTypesAsABrowserReadsThem) {
    TFormsPage P("<form><input name=a><input type=\"\" name=b><input type=PassWord name=c>"
                 "<button name=d value=1>Go</button><button type=reset name=e>"
                 "<input type=checkbox name=f checked disabled></form>");
    const TFormData& Form = *P.Forms->Forms[0];
    std::vector<std::string> Types;
    for (const auto& Field : Form.Fields.List())
        Types.push_back(Field->FieldType);
    // A missing and an empty type both mean text, letter case is dropped, and a button element
    // without a type is a submit button.
    EXPECT_EQ(Types, (std::vector<std::string>{"text", "text", "password", "submit", "reset",
                                               "checkbox"}));
    EXPECT_TRUE(Form.Fields[5]->Checked);
    EXPECT_TRUE(Form.Fields[5]->Disabled);
    // Types and names are looked up in any letter case: a and b count as text, and "C" finds c.
    EXPECT_EQ(Form.CountFields("TEXT"), 2);
    EXPECT_EQ(Form.FindField("C"), Form.Fields[2]);
    EXPECT_EQ(Form.FindField("zz"), nullptr);
}

// The query a browser sends for the first form of Html when submit button
// Index is pressed.
struct TQueryCase {
    const char* Html;
    // Counts from 0 over submit and image buttons together, in page order: with a, go and b, index
    // 1 is the image go and 2 is b. Forms without such a button are given 0 and send just their
    // other fields.
    int SubmitIndex;
    const char* Query;
};

TEST(HTMLForms, BuildsTheQueryABrowserSends) {
    // An image button sends a click point of 1,1 as go.x and go.y, or as bare x and y when it has
    // no name. Option text loses its outer blanks and its inner runs shrink to one, so " Two
    // words " is sent as Two+words; a select without options sends nothing. Values are encoded as
    // they stand: the percent sign of %41 becomes %25, giving %2541, while &amp; is first read as
    // & and then sent as %26.
    const TQueryCase Cases[] = {
        // Checked boxes without value send "on"; unchecked ones nothing.
        {"<form method=post><input name=text type=text value=test><input type=radio name=rad "
         "checked><input type=checkbox name=check value=1></form>",
         0, "text=test&rad=on"},
        // Only the pressed submit button is sent; image buttons count too.
        {"<form><input name=q value=1><input type=submit name=a value=A><input type=image "
         "name=go src=x.gif><input type=submit name=b value=B></form>",
         0, "q=1&a=A"},
        {"<form><input name=q value=1><input type=submit name=a value=A><input type=image "
         "name=go src=x.gif><input type=submit name=b value=B></form>",
         1, "q=1&go.x=1&go.y=1"},
        {"<form><input name=q value=1><input type=submit name=a value=A><input type=image "
         "name=go src=x.gif><input type=submit name=b value=B></form>",
         2, "q=1&b=B"},
        {"<form><input type=image src=x.gif></form>", 0, "x=1&y=1"},
        // Nameless, reset, plain and disabled controls are never sent.
        {"<form><input value=x><input type=submit value=Go><input type=reset name=r>"
         "<input type=button name=b value=1><input name=d value=1 disabled>"
         "<button type=button name=c>c</button><input name=k value=v></form>",
         0, "k=v"},
        // A select sends its (last) selected option, else its first one that is
        // not disabled; an option without value sends its text.
        {"<form><select name=s><option value=1>One<option value=2>Two</select></form>", 0, "s=1"},
        {"<form><select name=s><option value=1 selected><option value=2 selected></select>"
         "</form>",
         0, "s=2"},
        {"<form><select name=s><option disabled>  No\n  way </option><option> Two   words "
         "</option></select></form>",
         0, "s=Two+words"},
        {"<form><select name=s></select><input name=t value=1></form>", 0, "t=1"},
        // The full form encoding, after character references are decoded.
        {"<form><input name=p value=%41><input name=q value=\"a;b c+d&amp;e=f\">"
         "<input name=\"\xC3\xA4\" value=\"\xE2\x82\xAC/~*-._\"></form>",
         0, "p=%2541&q=a%3Bb+c%2Bd%26e%3Df&%C3%A4=%E2%82%AC%2F%7E*-._"},
    };
    for (const TQueryCase& Case : Cases) {
        SCOPED_TRACE(Case.Html);
        TFormsPage P(Case.Html, "http://site.test/");
        ASSERT_EQ(P.Forms->FormCount(), 1);
        EXPECT_EQ(P.Forms->Forms[0]->BuildQuery(Case.SubmitIndex), Case.Query);
    }
}

// One form and what it must request: GET puts the pairs into the URL and leaves PostData empty,
// POST leaves the URL without them and sends them as PostData.
struct TURLCase {
    const char* Html;
    const char* URL;
    const char* PostData;
};

TEST(HTMLForms, RequestAddressOfGetAndPostForms) {
    // The joint depends on the action: "/s?lang=en&v=2" gets "&q=x", but "/s?" ends in its
    // question mark already and gets just "q=x". With no pairs to send, "/s?a=1" stays as it is,
    // while an action without a query still gains a bare "?", as in "/other/x?". A form without an
    // action keeps the page's own id=3, for GET and POST alike.
    const TURLCase Cases[] = {
        // No method, or any other than post, is GET.
        {"<form action=find><input name=q value=x></form>", "http://site.test/dir/find?q=x", ""},
        {"<form action=find method=dialog><input name=q value=x></form>",
         "http://site.test/dir/find?q=x", ""},
        {"<form action=find method=Post><input name=q value=x></form>", "http://site.test/dir/find",
         "q=x"},
        // An action with a query of its own gets the pairs joined by "&".
        {"<form action=\"/s?lang=en&amp;v=2\"><input name=q value=x></form>",
         "http://site.test/s?lang=en&v=2&q=x", ""},
        {"<form action=\"/s?\"><input name=q value=x></form>", "http://site.test/s?q=x", ""},
        {"<form action=\"/s?a=1\"></form>", "http://site.test/s?a=1", ""},
        // Without an action the form goes to its own page; the fragment is
        // never part of the request.
        {"<form method=post><input name=q value=x></form>", "http://site.test/dir/page?id=3",
         "q=x"},
        {"<form action=\"  \"><input name=q value=x></form>", "http://site.test/dir/page?id=3&q=x",
         ""},
        {"<form action=\"/a#top\"><input name=q value=x></form>", "http://site.test/a?q=x", ""},
        // A base element moves the forms after it.
        {"<base href=\"/other/\"><form action=x></form>", "http://site.test/other/x?", ""},
        {"<form action=https://elsewhere.test/x method=post></form>", "https://elsewhere.test/x",
         ""},
    };
    for (const TURLCase& Case : Cases) {
        SCOPED_TRACE(Case.Html);
        TFormsPage P(Case.Html, "http://site.test/dir/page?id=3#frag");
        ASSERT_EQ(P.Forms->FormCount(), 1);
        EXPECT_EQ(P.Forms->Forms[0]->GetURL(0), Case.URL);
        EXPECT_EQ(P.Forms->Forms[0]->GetPostData(0), Case.PostData);
    }
}

TEST(HTMLForms, FindsFormsByFieldsAndByExactAction) {
    TFormsPage P("<form action=/login-help><input name=email><input type=submit name=go></form>"
                 "<form action=/login?next=1 method=post><input name=user><input type=password "
                 "name=pass><input name=extra><input type=submit name=go></form>"
                 "<form action=/Login><input name=user><input type=password name=pass></form>",
                 "http://site.test/dir/");
    TFormsParser& Forms = *P.Forms;
    // The second and third form both have user and pass; the third wins because it holds two
    // fields against four.
    EXPECT_EQ(Forms.FindFormByFields({"user", "PASS"}), Forms.Forms[2]);
    // "go.x", the name an image button would send, finds the field go. The first two forms have
    // it, and the first is smaller.
    EXPECT_EQ(Forms.FindFormByFields({"go.x"}), Forms.Forms[0]);
    EXPECT_EQ(Forms.FindFormByFields({"user", "nothing"}), nullptr);
    // On a tie of field counts the earlier form wins.
    EXPECT_EQ(Forms.FindFormByFields({}), Forms.Forms[0]);

    // Exact (ignoring case and query), resolved against the page, the last
    // match; "/login" never matches "/login-help".
    EXPECT_EQ(Forms.FindFormByAction("http://site.test/login"), Forms.Forms[2]);
    EXPECT_EQ(Forms.FindFormByAction("/login-help?x=1"), Forms.Forms[0]);
    EXPECT_EQ(Forms.FindFormByAction("/login-"), nullptr);
    EXPECT_EQ(Forms.FindFormByAction("http://site.test/log"), nullptr);
    EXPECT_EQ(Forms.FindFormByAction(""), nullptr);
    EXPECT_EQ(Forms.FindFormByAction("http://other.test/login"), nullptr);
}

TEST(HTMLForms, FindsAndFillsTheLoginForm) {
    const std::string Html =
        "<form action=1></form>"
        "<form action=2 method=get><input type=text name=u><input type=password name=p>"
        "<input type=submit name=sub value=sub></form>"
        "<form action=3><input type=text><input type=text><input type=password>"
        "<input type=submit></form>";
    TFormsPage P(Html, "http://site.test/");
    ASSERT_NE(P.Forms->FindLoginForm(), nullptr);
    // The first form has no fields. The second, with one text box, a password box and a button, is
    // picked ahead of the third with its two text boxes.
    EXPECT_EQ(P.Forms->FindLoginForm()->Action, "http://site.test/2");
    // Both outputs start with values the call has to change, so one left unwritten fails the test.
    bool IsGet = false;
    std::string PostData = "unchanged";
    std::string URL;
    P.Forms->FillLoginForm("user", "p@ss word", IsGet, PostData, URL);
    EXPECT_TRUE(IsGet);
    // The two values go into u and p, and the form is then sent as if its button were pressed,
    // which adds sub=sub.
    EXPECT_EQ(URL, "http://site.test/2?u=user&p=p%40ss+word&sub=sub");
    EXPECT_EQ(PostData, "");

    // An input without type, an email field and a button element make a
    // login form too.
    TFormsPage Modern("<form method=post action=/session><input type=hidden name=t value=9>"
                      "<input type=email name=mail><input type=password name=pw>"
                      "<input type=checkbox name=keep checked><button>Sign in</button></form>"
                      "<form><input name=user><input type=password name=pw>"
                      "<input type=text name=code><input type=submit></form>",
                      "https://site.test:8443/account/");
    Modern.Forms->FillLoginForm("me@site.test", "a;b%41", IsGet, PostData, URL);
    EXPECT_FALSE(IsGet);
    EXPECT_EQ(URL, "https://site.test:8443/session");
    // The hidden t keeps its 9, the user name goes into the email field, the checked box without a
    // value sends "on", and the nameless button adds nothing.
    EXPECT_EQ(PostData, "t=9&mail=me%40site.test&pw=a%3Bb%2541&keep=on");

    // No login form: the address is emptied, the rest stays.
    TFormsPage None("<form><input name=q><input type=submit></form>", "http://site.test/");
    URL = "x";
    // The empty URL is the sign that no form was filled. PostData still holds the text of the
    // previous call, so a caller must look at URL first.
    None.Forms->FillLoginForm("u", "p", IsGet, PostData, URL);
    EXPECT_EQ(URL, "");
    EXPECT_EQ(PostData, "t=9&mail=me%40site.test&pw=a%3Bb%2541&keep=on");
}

TEST(HTMLForms, LoginDataStayWithTheOriginOfThePage) {
    const std::string Form = "<input name=u><input type=password name=p><input type=submit>";
    // The first six rows differ from the page in host, port or scheme; a host that merely begins
    // with the page's, a subdomain and a change from http to https count as different too. In the
    // last two the action is relative, but a page without an address or on ftp has no origin to
    // compare with.
    const struct {
        const char* Action;
        const char* PageURL;
    } Refused[] = {
        {"http://evil.test/login", "http://site.test/"},
        {"http://site.test.evil.test/login", "http://site.test/"},
        {"http://www.site.test/login", "http://site.test/"},
        {"http://site.test:81/login", "http://site.test/"},
        {"http://site.test/login", "https://site.test/"},
        {"https://site.test/login", "http://site.test/"},
        {"/login", ""},
        {"/login", "ftp://site.test/"},
    };
    for (const auto& Case : Refused) {
        SCOPED_TRACE(Case.Action + std::string(" from ") + Case.PageURL);
        TFormsPage P("<form method=post action=\"" + std::string(Case.Action) + "\">" + Form +
                         "</form>",
                     Case.PageURL);
        bool IsGet = true;
        std::string PostData;
        std::string URL = "x";
        // An empty entry comes last in the log, so the message of an earlier row cannot satisfy
        // the search below.
        GetLog().Add("");
        P.Forms->FillLoginForm("user", "secret", IsGet, PostData, URL);
        EXPECT_EQ(URL, "");
        EXPECT_EQ(PostData, "");
        // The refusal comes before the fields are touched or leaves them empty: the password is
        // not in the form either.
        EXPECT_EQ(P.Forms->Forms[0]->FindField("p")->Value, "");
        const std::string Logged = GetLog().LastMessage();
        EXPECT_NE(Logged.find("Login form not filled"), std::string::npos) << Logged;
        EXPECT_EQ(Logged.find("secret"), std::string::npos);
    }
    // The default port is the same origin as no port; case and user names do
    // not matter.
    TFormsPage Same("<form method=post action=\"HTTPS://Site.Test:443/login\">" + Form + "</form>",
                    "https://user@site.test/");
    bool IsGet = true;
    std::string PostData;
    std::string URL;
    Same.Forms->FillLoginForm("user", "secret", IsGet, PostData, URL);
    // The address keeps the spelling of the action; lower case and default port serve only the
    // comparison.
    EXPECT_EQ(URL, "HTTPS://Site.Test:443/login");
    EXPECT_EQ(PostData, "u=user&p=secret");
}

TEST(HTMLForms, PlugInFollowsItsParserUntilRemoved) {
    TFastHTMLParser Parser;
    Parser.PageURL = "http://site.test/";
    Parser.ReadHTMLString("<form><input name=a></form>", Page);
    auto* Forms = new TFormsParser(&Parser);
    EXPECT_EQ(Forms->FormCount(), 1);
    Parser.ReadHTMLString("<form></form><form action=b></form>", Page);
    // The second read replaces the collected forms: two are left, not three.
    ASSERT_EQ(Forms->FormCount(), 2);
    EXPECT_EQ(Forms->Forms[1]->Action, "http://site.test/b");
    EXPECT_EQ(Parser.Iterators().size(), 0u);

    // Deleting the plug-in also takes it off the parser's list, so the read below does not call a
    // freed object.
    delete Forms;
    EXPECT_TRUE(Parser.PlugIns().empty());
    Parser.ReadHTMLString("<form></form>", Page);

    // One left registered is freed with its parser.
    auto Other = std::make_unique<TFastHTMLParser>();
    // The constructor registers the plug-in, so the pointer can be dropped here: from now on the
    // parser owns it.
    new TFormsParser(Other.get());
    EXPECT_EQ(Other->PlugIns().size(), 1u);
    Other.reset();
}

TEST(FormEncoding, EncodesAndDecodesFormText) {
    const struct {
        const char* Plain;
        const char* Encoded;
    } Cases[] = {
        {"", ""},
        {"azAZ09*-._", "azAZ09*-._"},
        {"a b", "a+b"},
        {"%41", "%2541"},
        {"a;b&c=d+e", "a%3Bb%26c%3Dd%2Be"},
        {"\"'<>#?/\\~!", "%22%27%3C%3E%23%3F%2F%5C%7E%21"},
        {"\xC3\xA4\n\x01\x7F", "%C3%A4%0A%01%7F"},
    };
    // Each row is read in both directions, so the table may hold only pairs that survive the round
    // trip. A space becomes "+", which is why a real plus has to become %2B.
    for (const auto& Case : Cases) {
        EXPECT_EQ(FormURLEncode(Case.Plain), Case.Encoded);
        EXPECT_EQ(FormURLDecode(Case.Encoded), Case.Plain);
    }
    // Lower-case digits decode; a "%" without two digits stays.
    EXPECT_EQ(FormURLDecode("%c3%a4%%zz%4%"), "\xC3\xA4%%zz%4%");
}

TEST(FormOrigin, ReadsSchemeHostAndPort) {
    const struct {
        const char* URL;
        bool Valid;
        const char* Text;
    } Cases[] = {
        {"http://Site.Test/a", true, "http://site.test:80"},
        {"HTTPS://site.test", true, "https://site.test:443"},
        {"https://u:p@site.test:8443/x", true, "https://site.test:8443"},
        {"http://site.test?x=@evil.test/", true, "http://site.test:80"},
        {"http://site.test#@evil.test/", true, "http://site.test:80"},
        {"http://evil.test\\@site.test/", true, "http://evil.test:80"},
        {"http://[::1]:8080/", true, "http://::1:8080"},
        {"http://site.test:/", true, "http://site.test:80"},
        {"http://site.test:99999/", false, ""},
        {"http://site.test:8x/", false, ""},
        {"http://[::1/", false, ""},
        {"http:///path", false, ""},
        {"ftp://site.test/", false, ""},
        {"/relative", false, ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.URL);
        TURLOrigin Origin;
        ASSERT_EQ(ReadURLOrigin(Case.URL, Origin), Case.Valid);
        // After a failed read nothing is expected of Origin, so its text is compared only for
        // valid rows.
        if (Case.Valid) {
            EXPECT_EQ(Origin.Text(), Case.Text);
        }
    }
    EXPECT_TRUE(SameOrigin("http://a.test/x", "HTTP://A.TEST:80/y?z"));
    // Two addresses without an origin never count as the same, even when they are equal letter for
    // letter.
    EXPECT_FALSE(SameOrigin("/x", "/x"));
    // The text stops after the port, so a token in the query does not show up in it.
    EXPECT_EQ(OriginHostText("http://a.test/secret?token=1"), "http://a.test:80");
    EXPECT_EQ(OriginHostText("/x?token=1"), "(no web address)");
}

} // namespace
