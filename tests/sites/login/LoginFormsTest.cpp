// Real-looking login pages served by the test server: their forms are found,
// the login form is filled and its request goes out as a browser would send
// it, byte for byte as the server receives it.

#include "foundation/Logging.h"
#include "foundation/TagTokenizer.h"
#include "parsing/FastStripParser.h"
#include "parsing/HTMLForms.h"
#include "platform/http/HttpClient.h"
#include "sites/DiskFileList.h"
#include "sites/StoredValue.h"
#include "sites/WebActionList.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using testsupport::HttpTestRequest;
using testsupport::HttpTestResponse;
using testsupport::HttpTestServer;

// The folder comes from an environment variable. If it is not set, the test is marked as failed
// and "." is used, since a std::string cannot be built from a null pointer. An empty text fails
// too, so a missing page is reported here and not as a puzzling form count later.
std::string FixtureText(const std::string& Name) {
    const char* Data = std::getenv("TARNWICK_TEST_DATA");
    EXPECT_NE(Data, nullptr);
    const std::string Text =
        testsupport::ReadFileText(std::string(Data != nullptr ? Data : ".") + "/login/" + Name);
    EXPECT_FALSE(Text.empty()) << Name;
    return Text;
}

// A request as the server received it, in the parts a form decides.
struct TReceived {
    // Other headers are left out of the comparison because they depend on the HTTP client and not
    // on the form.
    std::string Method;
    std::string Target;
    std::string ContentType;
    std::string Body;
    bool operator==(const TReceived&) const = default;
};

void PrintTo(const TReceived& R, std::ostream* Out) {
    *Out << R.Method << " " << R.Target << " [" << R.ContentType << "] " << R.Body;
}

// A test first routes its pages with Serve, then calls Open, fills a form and passes the result to
// Send. The forms that Open gives work on the parser held in Parser, so they must not be used
// after a further Open has replaced it.
class LoginForms : public testing::Test {
protected:
    // Fetches Path from the server and reads it as a page with its forms.
    TFormsParser& Open(const std::string& Path) {
        PageURL = Server.Url(Path);
        Page = Fetch(PageURL, false, "");
        Parser = std::make_unique<TFastHTMLParser>();
        // The parser gets the text alone and cannot know where it came from. A form without an
        // action is sent to this address, query included.
        Parser->PageURL = PageURL;
        Parser->ReadHTMLString(Page, TFastHTMLParser::KindPage);
        return *new TFormsParser(Parser.get());
    }

    // Sends the request and gives what the server received.
    TReceived Send(bool IsGet, const std::string& URL, const std::string& PostData) {
        // The count is taken before sending so that exactly one new request can be proved; the
        // last one recorded is then surely the one sent here.
        const size_t Before = Server.RequestCount();
        Fetch(URL, IsGet, PostData);
        EXPECT_EQ(Server.RequestCount(), Before + 1);
        const HttpTestRequest Request = Server.Requests().back();
        return {Request.Method, Request.Target, Request.Header("Content-Type"), Request.Body};
    }

    std::string Fetch(const std::string& URL, bool IsGet, const std::string& PostData) {
        platform::HttpClient Client;
        Client.Settings.Url = URL;
        std::string Body;
        bool Done = false;
        // The body may arrive in several pieces, so they are joined.
        Client.OnData = [&](std::string_view Data) { Body += Data; };
        Client.OnRequestDone = [&] { Done = true; };
        if (IsGet)
            Client.Get();
        else
            Client.Post(PostData);
        // The transfer needs the event loop to run in this thread. The loop turns until
        // OnRequestDone has set Done or the time limit is reached, and a timeout fails the test.
        EXPECT_TRUE(testsupport::RunEventLoopUntil([&] { return Done; }));
        // Addresses that forms are sent to need a reply with status 200 as well, which is why the
        // tests also route short texts for them.
        EXPECT_EQ(Client.StatusCode(), 200) << URL;
        return Body;
    }

    void Serve(const std::string& Path, const std::string& Html) {
        // Path is given without a query: the page routed as /forum/ucp.php also answers
        // /forum/ucp.php?mode=login.
        Server.Route(Path, HttpTestResponse::Text(Html, "text/html; charset=utf-8"));
    }

    HttpTestServer Server;
    std::string PageURL;
    std::string Page;
    std::unique_ptr<TFastHTMLParser> Parser;
};

const std::string FormType = "application/x-www-form-urlencoded";

TEST_F(LoginForms, ForumFormWithoutActionPostsToItsOwnPage) {
    Serve("/forum/ucp.php", FixtureText("forum.html"));
    Serve("/forum/search.php", "results");
    Serve("/forum/poll.php", "voted");
    TFormsParser& Forms = Open("/forum/ucp.php?mode=login");
    ASSERT_EQ(Forms.FormCount(), 3);
    // The login form is the second of three, so simply taking the first form of the page would
    // fail here.
    EXPECT_EQ(Forms.FindLoginForm(), Forms.Forms[1]);
    EXPECT_EQ(Forms.Forms[1]->Action, PageURL);

    // Starts with the opposite of the expected value, which shows that FillLoginForm really sets
    // it.
    bool IsGet = true;
    std::string PostData;
    std::string URL;
    // Name and password are plain text and are encoded once: the space becomes +, % becomes %25,
    // and the two UTF-8 bytes of the last letter become %C3%BC. The remaining fields are sent with
    // the values the page gives them.
    Forms.FillLoginForm("angler one", "%41;b&c=d \xC3\xBC", IsGet, PostData, URL);
    EXPECT_FALSE(IsGet);
    EXPECT_EQ(Send(IsGet, URL, PostData),
              (TReceived{"POST", "/forum/ucp.php?mode=login", FormType,
                         "username=angler+one&password=%2541%3Bb%26c%3Dd+%C3%BC&lifetime=7&"
                         "autologin=on&sid=5f2c&redirect=.%2Fucp.php%3Fmode%3Dlogin%26redirect%"
                         "3Dindex.php&login=Login"}));

    // The search form keeps the query of its action and adds its own.
    TFormData& Search = *Forms.Forms[0];
    Search.FindField("keywords")->Value = "trout flies";
    EXPECT_EQ(
        Send(true, Search.GetURL(0), ""),
        (TReceived{"GET", "/forum/search.php?mode=quick&sr=topics&keywords=trout+flies&sid=5f2c",
                   "", ""}));

    // Of several submit buttons only the pressed one is sent.
    TFormData& Poll = *Forms.Forms[2];
    // The argument is the position of the pressed button, and both calls must get the same one.
    // Here 1 sends view=View+results. The query t=12 belongs to the action and stays in the
    // address, while the fields go into the body.
    EXPECT_EQ(Send(false, Poll.GetURL(1), Poll.GetPostData(1)),
              (TReceived{"POST", "/forum/poll.php?t=12", FormType,
                         "vote_id%5B%5D=2&view=View+results&creation_time=1712345678"}));
}

TEST_F(LoginForms, WebmailSignsInWithAnImageButton) {
    Serve("/mail/", FixtureText("webmail.html"));
    Serve("/auth/login.cgi", "inbox");
    TFormsParser& Forms = Open("/mail/");
    ASSERT_EQ(Forms.FormCount(), 2);
    ASSERT_EQ(Forms.FindLoginForm(), Forms.Forms[0]);
    // The language select stands outside any form and is never closed.
    EXPECT_EQ(Forms.Forms[0]->FindField("ui_lang"), nullptr);

    bool IsGet = true;
    std::string PostData;
    std::string URL;
    Forms.FillLoginForm("me@example.test", "pa ss\"word", IsGet, PostData, URL);
    // The image button is sent as signin.x and signin.y. The hidden state shows why encoding
    // matters: its space goes as + and its real plus as %2B, so the server can tell them apart.
    // The empty tz is sent with no value and not left out.
    EXPECT_EQ(Send(IsGet, URL, PostData),
              (TReceived{"POST", "/auth/login.cgi?v=3", FormType,
                         "state=a1b2+c3%2Bd4%2Fe5%3D&tz=&email=me%40example.test&pw=pa+ss%22word&"
                         "domain=mail.example.test&signin.x=1&signin.y=1"}));
}

TEST_F(LoginForms, PortalSendsItsLoginInTheQueryOfItsAction) {
    Serve("/portal/", FixtureText("portal.html"));
    Serve("/portal/login", "welcome");
    TFormsParser& Forms = Open("/portal/");
    ASSERT_EQ(Forms.FormCount(), 1);
    // IsGet and PostData both start with values that are wrong for this form, so the checks show
    // that a GET form sets the one and empties the other.
    bool IsGet = false;
    std::string PostData = "kept";
    std::string URL;
    Forms.FillLoginForm("0042", "12 34", IsGet, PostData, URL);
    EXPECT_TRUE(IsGet);
    EXPECT_EQ(PostData, "");
    // The login is treated as text, so 0042 keeps its leading zeros.
    EXPECT_EQ(
        Send(IsGet, URL, PostData),
        (TReceived{"GET", "/portal/login?service=timesheets&ver=2&staff=0042&pin=12+34&site=south",
                   "", ""}));
}

TEST_F(LoginForms, BankFormPostingToAnotherHostGetsNoLogin) {
    const std::string Other = Server.HasOtherHost()
                                  ? Server.OtherHostUrl("")
                                  : "http://localhost:" + std::to_string(Server.Port());
    std::string Html = FixtureText("bank.html");
    // The placeholder is 9 characters long. It has to be in the page: if find gave npos, replace
    // would throw.
    Html.replace(Html.find("{{OTHER}}"), 9, Other);
    Serve("/bank/", Html);
    Serve("/collect.php", "stolen");
    TFormsParser& Forms = Open("/bank/");
    ASSERT_EQ(Forms.FormCount(), 2);
    // The form is still recognised as the login form; it is the filling that is refused.
    EXPECT_EQ(Forms.FindLoginForm(), Forms.Forms[0]);
    EXPECT_EQ(Forms.Forms[1]->GetURL(0), Server.Url("/banking/branches?postcode="));

    // Counted after Open, so that fetching the page itself does not disturb the check that nothing
    // more was requested.
    const size_t Before = Server.RequestCount();
    bool IsGet = true;
    std::string PostData;
    std::string URL = "unchanged";
    Forms.FillLoginForm("customer", "secret", IsGet, PostData, URL);
    // An empty address tells the caller that there is nothing to send, and whatever it held before
    // must be gone.
    EXPECT_EQ(URL, "");
    EXPECT_EQ(PostData, "");
    EXPECT_EQ(Server.RequestCount(), Before);
    const std::string Logged = GetLog().LastMessage();
    EXPECT_NE(Logged.find("127.0.0.1:" + std::to_string(Server.Port())), std::string::npos);
    EXPECT_NE(Logged.find(Other.substr(7)), std::string::npos) << Logged;
    EXPECT_EQ(Logged.find("secret"), std::string::npos);
}

// A form filler recorded from a browser's submission, stored with its site
// and read back, fills the page fetched again later: the page's new session
// token goes with the stored values.
TEST_F(LoginForms, RecordedFormFillerLogsInAgain) {
    const std::string Forum = FixtureText("forum.html");
    int Visits = 0;
    Server.Route("/forum/ucp.php", [&](const HttpTestRequest&) {
        std::string Html = Forum;
        // A fresh token for each visit: sid-1 for the first fetch, sid-2 for the next. The new
        // text does not contain 5f2c, so the search that goes on from the same place comes to an
        // end.
        const std::string Sid = "sid-" + std::to_string(++Visits);
        for (size_t At = Html.find("5f2c"); At != std::string::npos; At = Html.find("5f2c", At))
            Html.replace(At, 4, Sid);
        return HttpTestResponse::Text(Html, "text/html");
    });
    Open("/forum/ucp.php?mode=login");

    TWebActionList Recorded;
    auto Filler = std::make_unique<TWAFormFiller>();
    Filler->Name = "Forum login";
    // The recorded request carries the old sid-1 and a shorter redirect than the page has. Both
    // are there to show that for such hidden fields the page's current values win over the stored
    // ones.
    Filler->SetFromURL(PageURL, "username=angler+one&password=%2541%3Bb&lifetime=7&autologin=on&"
                                "sid=sid-1&redirect=.%2Fucp.php%3Fmode%3Dlogin&login=Login");
    Recorded.Add(std::move(Filler));

    // The site's stored text, read back as the site reader reads it.
    TWebActionList Stored;
    TParseHTML Reader;
    Reader.OnTagDone = [&](TCustomParseHTML*, TTag* Tag) {
        TWebAction* Current = nullptr;
        for (const auto& Attr : Tag->List()) {
            // The first attribute finds no current action and so starts one. Later, an attribute
            // the action does not take is read as the type of a new action, and CreateWebAction
            // raises an error if it is no known type.
            if (Current == nullptr || !Current->ReadAttribute(Attr->Name(), StoredValue(*Attr)))
                Current = Stored.Items(Stored.Add(CreateWebAction(StoredValue(*Attr))));
        }
    };
    Reader.ParseString("<site" + Recorded.GetAttributesText() + "></site>");
    ASSERT_EQ(Stored.Count(), 1);

    // The next run fetches the page again and parses it in find mode.
    const std::string Folder = testsupport::MakeTempFolder("site");
    // This is the second visit, so the saved page holds sid-2.
    testsupport::WriteFileText(Folder + "login.html", Fetch(PageURL, true, ""));
    TFastStripParser Rewriter;
    Rewriter.LocalRoot = Folder;
    Rewriter.RemoteRoot = Server.Url("/");
    std::string QueuedURL;
    std::string QueuedPost;
    Rewriter.Parse(TAbstractStripParser::ModeFind, Folder + "login.html", "", PageURL, 0,
                   TAbstractStripParser::KindPage);
    // Set after the parse on purpose: links reported while reading the page would otherwise end up
    // in the same two variables, which are meant for the submission Apply queues.
    Rewriter.OnFoundLink = [&](TAbstractStripParser*, const std::string& URL,
                               const std::string& PostData, const std::string&, int, bool, uint8_t,
                               const std::string&) {
        QueuedURL = URL;
        QueuedPost = PostData;
    };
    TDiskFileList Files("", testsupport::MakeTempFolder("list"));
    // The record carries the display name of the action, the same name under which FindByName gets
    // the action from the list that was read back.
    const int Position = Files.AddFile(PageURL, "", Folder + "login.html", 0, 0, 0, -1,
                                       Stored.Items(0)->DisplayName(), 0);
    Stored.FindByName("Forum login")->Apply(Files, Position, Rewriter);

    // User name and password come from the stored action, while sid-2 and the full redirect come
    // from the page fetched last.
    EXPECT_EQ(Send(false, QueuedURL, QueuedPost),
              (TReceived{"POST", "/forum/ucp.php?mode=login", FormType,
                         "username=angler+one&password=%2541%3Bb&lifetime=7&autologin=on&"
                         "sid=sid-2&redirect=.%2Fucp.php%3Fmode%3Dlogin%26redirect%3Dindex.php&"
                         "login=Login"}));
}

} // namespace
