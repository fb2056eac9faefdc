/*
 * Runs whole site downloads against local servers to check that logins reach the right server and
 * are not left in files. The servers record the requests they get, and the tests compare these
 * with the run's records, its logs and its saved lists. Passwords and form values are looked for
 * both as typed and as encoded for sending. Tests with a second run save the list after the first,
 * because the later run starts from what was stored. A second server stands in for another origin
 * and often accepts the same login, so a login sent there by mistake would show.
 */
#include "platform/http/HttpSettings.h"
#include "sites/WebAction.h"
#include "tests/engine/SiteRunFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using testsupport::HttpTestRequest;
using testsupport::HttpTestResponse;
using testsupport::HttpTestServer;
using testsupport::SiteRunFixture;

namespace {

HttpTestResponse Page(const std::string& Body) {
    return HttpTestResponse::Text(Body, "text/html");
}

// Looks the address up without post data, so it finds a plain request and not a form sent to the
// same address. NewWaiting is also the answer for an address that is not in the list, so a check
// against another state proves that the record exists.
TDownloadState StateOf(SiteRunFixture& F, const std::string& URL) {
    TDownloadState State = TDownloadState::NewWaiting;
    const int Index = F.Run->FileList().IndexOfRequest(URL, "");
    if (Index >= 0)
        F.WithRecord(Index, [&](PFileData& R) { State = R.Status(); });
    return State;
}

} // namespace

TEST(ClientDataLogin, HttpLoginGoesOnlyToTheServerItWasGivenFor) {
    HttpTestServer Images;
    HttpTestResponse Locked = HttpTestResponse::Text("PNG", "image/png");
    // The other server would accept the very same login. If the run sent it, the picture would be
    // fetched and the Failed state below would not come about.
    Locked.User = "angler";
    Locked.Password = "s3cret";
    Images.Route("/pic.png", Locked);

    SiteRunFixture F;
    HttpTestResponse Home = Page("<img src=\"" + Images.Url("/pic.png") + "\">");
    Home.User = "angler";
    Home.Password = "s3cret";
    F.Server.Route("/", Home);
    F.Site.SetStartURL(F.Server.Url("/"));
    // No login page is set. The user name and password are there to answer the start page's own
    // HTTP login.
    F.Site.SetLogin(true);
    F.Site.SetUserName("angler");
    F.Site.SetPassword("s3cret");
    TClientData& Run = F.Start(TSiteAction::Strip);
    ASSERT_TRUE(F.WaitForEnd());

    EXPECT_EQ(Run.EndStatus, TEndStatus::CompleteWorking);
    EXPECT_EQ(StateOf(F, F.Server.Url("/")), TDownloadState::Success);
    // The other server asked for a login too, and got none.
    EXPECT_EQ(StateOf(F, Images.Url("/pic.png")), TDownloadState::Failed);
    // The picture must really have been asked for, or the loop below would check nothing.
    ASSERT_GE(Images.RequestCount(), 1u);
    for (const HttpTestRequest& R : Images.Requests())
        EXPECT_FALSE(R.HasHeader("Authorization"));
    // Set by any request for the start page that carries the header; the others need not have it.
    bool Answered = false;
    for (const HttpTestRequest& R : F.Server.Requests())
        Answered = Answered || (R.Path == "/" && R.HasHeader("Authorization"));
    EXPECT_TRUE(Answered);
    EXPECT_EQ(F.StripLog().find("s3cret"), std::string::npos);
}

TEST(ClientDataLogin, LoginFormIsSentAsItsMethodSaysAndItsCookieOpensTheSite) {
    struct Case {
        std::string Method;
        // The login page is the site's own login address, else the start
        // page, whose form's target is then fetched as a file of the site.
        bool UseLoginURL;
    };
    for (const Case& C :
         {Case{"post", true}, Case{"get", true}, Case{"post", false}, Case{"get", false}}) {
        SCOPED_TRACE(C.Method + (C.UseLoginURL ? " to the login address" : " from the site"));
        SiteRunFixture F;
        // A space and an ampersand both have to be encoded in form data. Sent raw, the ampersand
        // would end the value after "pa ss".
        const std::string Password = "pa ss&word";
        F.Server.Route(
            "/login.html",
            Page("<form method=\"" + C.Method +
                 "\" action=\"/check\"><input name=\"user\">"
                 "<input type=\"password\" name=\"pass\"><input type=\"submit\"></form>"));
        std::string Sent;
        F.Server.Route("/check", [&](const HttpTestRequest& R) {
            // Brings both methods into one form: a POST gives its body, a GET whatever follows the
            // path in the target. The GET case therefore keeps its question mark, as in "GET
            // ?user=angler".
            Sent = R.Method + " " + (R.Method == "POST" ? R.Body : R.Target.substr(R.Path.size()));
            HttpTestResponse Answer = Page("welcome");
            Answer.Headers.push_back({"Set-Cookie", "session=ok; Path=/"});
            return Answer;
        });
        // Stands for a members' area: without the session cookie, each of its pages redirects to
        // the login form. The run gets through just when the cookie from /check is sent along.
        const auto Members = [](const HttpTestRequest& R) {
            return R.Header("Cookie").find("session=ok") != std::string::npos
                       ? Page("<a href=\"a.html\">a</a>")
                       : HttpTestResponse::Redirect(302, "/login.html");
        };
        F.Server.Route("/", Members);
        F.Server.Route("/a.html", Members);
        F.Site.SetStartURL(F.Server.Url("/"));
        F.Site.SetLogin(true);
        F.Site.SetUseLoginURL(C.UseLoginURL);
        // The address is set in all four cases; UseLoginURL alone decides whether the run begins
        // there.
        F.Site.SetLoginURL(F.Server.Url("/login.html"));
        F.Site.SetUserName("angler");
        F.Site.SetPassword(Password);
        TClientData& Run = F.Start(TSiteAction::Strip);
        ASSERT_TRUE(F.WaitForEnd());

        EXPECT_EQ(Run.EndStatus, TEndStatus::CompleteWorking);
        // The user name goes into the text field and the password into the password field. In "pa
        // ss&word" the space becomes + and the ampersand %26, which gives "pa+ss%26word".
        EXPECT_EQ(Sent, (C.Method == "post" ? "POST " : "GET ?") +
                            std::string("user=angler&pass=pa+ss%26word"));
        EXPECT_EQ(StateOf(F, F.Server.Url("/")), TDownloadState::Success);
        EXPECT_EQ(StateOf(F, F.Server.Url("/a.html")), TDownloadState::Success);
        // No request of the site went out before the login.
        EXPECT_EQ(F.Server.Requests().front().Path, C.UseLoginURL ? "/login.html" : "/");
        // This log line is expected just when the form is filled on the login address.
        if (C.UseLoginURL) {
            EXPECT_NE(F.StripLog().find("Login: Filling form: " + F.Server.Url("/check")),
                      std::string::npos);
        }
        // The password is in none of the run's files, nor in the saved list.
        F.SaveList(false);
        // The encoded form is searched for as well as the typed one, since a logged address or
        // request would hold the password as it was sent.
        for (const std::string Name : {"Strip.log", "Recover.log", "FileList.dat"}) {
            const std::string Text = testsupport::ReadFileText(F.DataFolder() + Name);
            EXPECT_EQ(Text.find("pa+ss%26word"), std::string::npos) << Name << ": " << Text;
            EXPECT_EQ(Text.find(Password), std::string::npos) << Name;
        }
    }
}

TEST(ClientDataLogin, AStartPagesWebActionSendsItsFormAfterThePageWasRead) {
    SiteRunFixture F;
    F.Server.Route("/",
                   Page("<a href=\"about.html\">about</a>"
                        "<form method=\"post\" action=\"/search\"><input name=\"q\">"
                        "<input type=\"password\" name=\"key\"><input type=\"submit\"></form>"));
    F.Server.Route("/about.html", Page("about"));
    std::string Body;
    // Just a POST is recorded, so a plain fetch of the form's address cannot overwrite the body
    // being checked.
    F.Server.Route("/search", [&](const HttpTestRequest& R) {
        if (R.Method == "POST")
            Body = R.Method + " " + R.Body;
        return Page("found");
    });
    F.Site.SetStartURL(F.Server.Url("/"));
    auto Filler = std::make_unique<TWAFormFiller>();
    // The start address refers to the web action by this name, so it must equal the WebActionName
    // set below.
    Filler->Name = "search";
    Filler->Post = true;
    Filler->Add("q", "fish");
    Filler->Add("key", "hidden one");
    // The site's list takes over ownership; Filler is null from here on and must not be used
    // again.
    F.Site.WebActionList().Add(std::move(Filler));
    // Items(0) is the start address set above, so this has to come after SetStartURL.
    F.Site.StartURLs().Items(0)->WebActionName = "search";
    TClientData& Run = F.Start(TSiteAction::Strip);
    ASSERT_TRUE(F.WaitForEnd());

    EXPECT_EQ(Run.EndStatus, TEndStatus::CompleteWorking);
    EXPECT_EQ(Body.substr(0, 5), "POST ");
    // The fields are looked for one by one, which leaves their order and any further fields open.
    EXPECT_NE(Body.find("q=fish"), std::string::npos);
    EXPECT_NE(Body.find("key=hidden+one"), std::string::npos);
    EXPECT_EQ(StateOf(F, F.Server.Url("/about.html")), TDownloadState::Success);
    const std::string Log = F.StripLog();
    // One word is enough here: it is part of both "hidden one" and the encoded "hidden+one".
    EXPECT_EQ(Log.find("hidden"), std::string::npos);
}

TEST(ClientDataLogin, APostStartAddressStaysOnePostAfterItsListWasSavedAndRead) {
    SiteRunFixture F;
    // Collects the requests of both runs, so a missing one and a repeated one both show in the
    // final comparison.
    std::vector<std::string> Bodies;
    F.Server.Route("/form", [&](const HttpTestRequest& R) {
        Bodies.push_back(R.Method + " " + R.Body);
        return Page("answer");
    });
    F.Site.SetStartURL(F.Server.Url("/form"));
    // Post data turns the start address into a form request; it is set on the first entry after
    // SetStartURL has made it.
    F.Site.StartURLs().Items(0)->SetPostData("q=1&lang=en");
    F.Start(TSiteAction::Strip);
    ASSERT_TRUE(F.WaitForEnd());
    F.ParseFetched();
    // Written before the second run, so the update has a stored list that holds the POST.
    F.SaveList(false);
    // Taken before the update, to show that it finds the stored record again and does not add
    // another.
    const int Records = F.Run->FileList().Count();

    F.Queued = 0;
    TClientData& Run = F.Start(TSiteAction::Update);
    ASSERT_TRUE(F.WaitForEnd());
    EXPECT_EQ(Run.EndStatus, TEndStatus::CompleteWorking);
    // One POST from each run with exactly the same body: nothing was lost or encoded a second time
    // on the way through the file.
    EXPECT_EQ(Bodies, (std::vector<std::string>{"POST q=1&lang=en", "POST q=1&lang=en"}));
    EXPECT_EQ(Run.FileList().Count(), Records);
    // Looking up the address without post data must fail. A hit would mean that the POST had also
    // been entered as a plain GET.
    EXPECT_EQ(Run.FileList().IndexOfRequest(F.Server.Url("/form"), ""), -1);
}

TEST(ClientDataLogin, AWebActionsRequestSavedWithItsSecretHiddenIsSentAgainWithIt) {
    SiteRunFixture F;
    F.Server.Route("/",
                   Page("<form method=\"post\" action=\"/search\"><input name=\"q\">"
                        "<input type=\"password\" name=\"key\"><input type=\"submit\"></form>"));
    std::vector<std::string> Bodies;
    // The form's address is also a link of the page, fetched by GET.
    F.Server.Route("/search", [&](const HttpTestRequest& R) {
        // The GET of the link is left out, so Bodies holds just the sent forms and its size can be
        // compared with 1.
        if (R.Method == "POST")
            Bodies.push_back(R.Method + " " + R.Body);
        return Page("found");
    });
    F.Site.SetStartURL(F.Server.Url("/"));
    auto Filler = std::make_unique<TWAFormFiller>();
    Filler->Name = "search";
    Filler->Post = true;
    Filler->Add("q", "fish");
    Filler->Add("key", "hidden one");
    F.Site.WebActionList().Add(std::move(Filler));
    F.Site.StartURLs().Items(0)->WebActionName = "search";
    F.Start(TSiteAction::Strip);
    ASSERT_TRUE(F.WaitForEnd());
    F.ParseFetched();
    F.SaveList(false);
    const int Records = F.Run->FileList().Count();
    // Read back as text, because what counts is what stands in the file and not what the run still
    // holds in memory.
    const std::string Saved = testsupport::ReadFileText(F.DataFolder() + "FileList.dat");
    EXPECT_EQ(Saved.find("hidden"), std::string::npos);
    // Both values are masked, the harmless "fish" as well as the password field, while the field
    // names stay readable.
    EXPECT_NE(Saved.find("PostData=\"q=***&key=***"), std::string::npos) << Saved;

    // The saved request waits until the start page's form is sent again with
    // its values; it is never sent with "***" nor added a second time.
    for (const TSiteAction Action : {TSiteAction::Update, TSiteAction::ContinueStrip}) {
        SCOPED_TRACE(static_cast<int>(Action));
        // Emptied for each run, so the forms counted below belong to this run alone.
        Bodies.clear();
        F.Queued = 0;
        TClientData& Run = F.Start(Action);
        ASSERT_TRUE(F.WaitForEnd());
        EXPECT_EQ(Run.EndStatus, TEndStatus::CompleteWorking);
        // The form sent again must be matched to its masked record. Treated as a new request, it
        // would raise the count.
        EXPECT_EQ(Run.FileList().Count(), Records);
        if (Action == TSiteAction::Update) {
            // Exactly one: neither the saved request by itself nor the page's web action may add a
            // second.
            ASSERT_EQ(Bodies.size(), 1u);
            EXPECT_EQ(Bodies[0].substr(0, 5), "POST ");
            EXPECT_NE(Bodies[0].find("key=hidden+one"), std::string::npos);
            const int Search =
                Run.FileList().IndexOfRequest(F.Server.Url("/search"), Bodies[0].substr(5));
            ASSERT_GE(Search, 0);
            F.WithRecord(Search,
                         [](PFileData& R) { EXPECT_EQ(R.Status(), TDownloadState::Success); });
        } else {
            // Nothing was left to fetch, nor sent with its secret hidden.
            EXPECT_TRUE(Bodies.empty());
        }
        F.ParseFetched();
        F.SaveList(false);
        // The record was looked up by its real values during the update, so saving it again must
        // mask them once more.
        EXPECT_EQ(testsupport::ReadFileText(F.DataFolder() + "FileList.dat").find("hidden"),
                  std::string::npos);
    }
    for (const HttpTestRequest& R : F.Server.Requests()) {
        // Covers the requests of all three runs, with the mask both as it is and percent-encoded,
        // since an asterisk can be sent as %2A.
        EXPECT_EQ(R.Body.find("***"), std::string::npos) << R.Body;
        EXPECT_EQ(R.Body.find("%2A%2A%2A"), std::string::npos) << R.Body;
    }
}

TEST(ClientDataLogin, ARunStoppedBeforeItsLoginSendsNoneOfIt) {
    // The two ways to stop a run are tried in turn: QuickPause, and PauseAndParse.
    for (const bool Parse : {false, true}) {
        SCOPED_TRACE(Parse);
        SiteRunFixture F;
        F.Site.SetStartURL(F.Server.Url("/"));
        F.Site.SetLogin(true);
        // The run is made but not started, so no transfer can get ahead of the stop.
        TClientData& Run = F.MakeRun(TSiteAction::Strip);
        Run.InitialiseDownload();
        // The login is the next thing the run would hand out. Without this check, the test could
        // pass on a run that had no login waiting.
        ASSERT_EQ(Run.ListState, TListState::LoginPage);
        Parse ? Run.PauseAndParse() : Run.QuickPause();
        TURLData Request;
        // Refused with the request untouched: an address left in it could still be taken for a
        // file to fetch.
        EXPECT_FALSE(Run.GetNextFile(Request));
        EXPECT_EQ(Request.URL, "");
    }
}

TEST(ClientDataLogin, ALoginRedirectedToAnotherOriginGivesItNoCredentials) {
    for (const bool HTTPLogin : {false, true}) {
        SCOPED_TRACE(HTTPLogin ? "httplogin" : "login");
        HttpTestServer Other;
        HttpTestResponse Asks = Page("elsewhere");
        // The same login as the site's own, so the other server would accept it if it came.
        Asks.User = "angler";
        Asks.Password = "s3cret";
        Other.Route("/auth", Asks);
        HttpTestResponse Picture = HttpTestResponse::Text("PNG", "image/png");
        Picture.User = "angler";
        Picture.Password = "s3cret";
        Other.Route("/pic.png", Picture);

        SiteRunFixture F;
        // The login address itself is on the right server, but its answer leads away to the other
        // one.
        F.Server.Route("/login.html", HttpTestResponse::Redirect(302, Other.Url("/auth")));
        HttpTestResponse Home = Page("<img src=\"" + Other.Url("/pic.png") + "\">");
        // The site's own page needs the login too. The run must therefore hold it back from the
        // other server and still use it here.
        Home.User = "angler";
        Home.Password = "s3cret";
        F.Server.Route("/", Home);
        F.Site.SetStartURL(F.Server.Url("/"));
        F.Site.SetLogin(true);
        F.Site.SetHTTPLogin(HTTPLogin);
        F.Site.SetUseLoginURL(true);
        F.Site.SetLoginURL(F.Server.Url("/login.html"));
        F.Site.SetUserName("angler");
        F.Site.SetPassword("s3cret");
        F.Start(TSiteAction::Strip);
        ASSERT_TRUE(F.WaitForEnd());

        // The redirect reached the other server, which asked for a login and
        // got none, then or later.
        ASSERT_GE(Other.RequestCount(), 1u);
        // Covers /auth, reached by the redirection, and /pic.png, reached by a link, as both ask
        // for the login.
        for (const HttpTestRequest& R : Other.Requests())
            EXPECT_FALSE(R.HasHeader("Authorization")) << R.Path;
        // The server the login was given for got it.
        EXPECT_EQ(StateOf(F, F.Server.Url("/")), TDownloadState::Success);
    }
}

TEST(ClientDataLogin, ALoginInTheStartAddressBecomesTheSitesLoginAndIsWrittenNowhere) {
    HttpTestServer Other;
    Other.Route("/pic.png", HttpTestResponse::Text("PNG", "image/png"));
    SiteRunFixture F;
    const auto Locked = [](const std::string& Body) {
        HttpTestResponse Answer = Page(Body);
        Answer.User = "angler";
        Answer.Password = "s3cret";
        return Answer;
    };
    F.Server.Route("/",
                   Locked("<img src=\"" + Other.Url("/pic.png") + "\"><a href=\"a.html\">a</a>"));
    F.Server.Route("/a.html", Locked("<img src=\"" + Other.Url("/pic.png") + "\">"));
    const std::string Bare = F.Server.Url("/");
    F.Site.SetStartURL("http://angler:s3cret@" + Bare.substr(7));
    // The site splits the address at once: the start address reads back without the login, which
    // has moved to the user name and password.
    EXPECT_EQ(F.Site.StartURL(), Bare);
    EXPECT_EQ(F.Site.UserName(), "angler");
    EXPECT_EQ(F.Site.Password(), "s3cret");

    F.Start(TSiteAction::Strip);
    ASSERT_TRUE(F.WaitForEnd());
    EXPECT_EQ(StateOf(F, Bare), TDownloadState::Success);
    EXPECT_EQ(StateOf(F, F.Server.Url("/a.html")), TDownloadState::Success);
    ASSERT_GE(Other.RequestCount(), 1u);
    for (const HttpTestRequest& R : Other.Requests()) {
        // The Referer is made from the address of the page with the link, a place where a login in
        // the start address would be passed on.
        EXPECT_EQ(R.Header("Referer").find("s3cret"), std::string::npos) << R.Header("Referer");
        EXPECT_FALSE(R.HasHeader("Authorization"));
    }
    // The list is saved first, so FileList.dat holds the finished run when it is searched.
    F.SaveList(false);
    for (const std::string Name : {"Strip.log", "Recover.log", "FileList.dat"}) {
        const std::string Text = testsupport::ReadFileText(F.DataFolder() + Name);
        EXPECT_EQ(Text.find("s3cret"), std::string::npos) << Name;
    }
    // The stored site keeps the password only in its protected form, and a
    // site read from an older file with the login in its address takes it
    // over the empty login values stored after it.
    std::string Tag;
    F.Site.WriteTag(Tag);
    EXPECT_EQ(Tag.find("s3cret"), std::string::npos);
    TSite Read(nullptr, 2);
    // The tag has the login in its url and, after it, an empty username and key. The empty values
    // must not wipe out what the address gave.
    Read.ReadFromTagText("<site name=\"old\" url=\"http://angler:s3cret@" + Bare.substr(7) +
                         "\" username=\"\" key=\"\" login=no>");
    EXPECT_EQ(Read.StartURL(), Bare);
    EXPECT_EQ(Read.UserName(), "angler");
    EXPECT_EQ(Read.Password(), "s3cret");
}

TEST(ClientDataLogin, TheLoginFormsTargetIsFetchedWhateverTheScopeAndOverTheSchemeItNames) {
    struct Case {
        std::string Method;
        // The site is served over https, with RewriteHTTPS on: its links
        // are read as http, but never the login's own requests.
        bool Secure;
    };
    for (const Case& C : {Case{"get", false}, Case{"post", false}, Case{"post", true}}) {
        SCOPED_TRACE(C.Method + (C.Secure ? " to https" : " outside the start folder"));
        HttpTestServer::Options Tls;
        Tls.Tls = true;
        // Built in all three cases but used just in the secure one; the reference below picks the
        // server that serves the site.
        HttpTestServer Secure(Tls);
        // Lets the client accept the test server's own certificate. The setting outlives this pass
        // of the loop, so it is taken back below.
        platform::SetHttpExtraCaFile(Secure.CaFile());
        SiteRunFixture F;
        HttpTestServer& Server = C.Secure ? Secure : F.Server;
        std::string Sent;
        Server.Route("/login/check", [&](const HttpTestRequest& R) {
            Sent = R.Method + " " + (R.Method == "POST" ? R.Body : R.Target.substr(R.Path.size()));
            HttpTestResponse Answer = Page("welcome");
            Answer.Headers.push_back({"Set-Cookie", "session=ok; Path=/"});
            return Answer;
        });
        // The target is a full address outside /members/, where the site starts. An ordinary link
        // to it could fall outside the site's scope.
        const std::string Form = "<form method=\"" + C.Method + "\" action=\"" +
                                 Server.Url("/login/check") +
                                 "\"><input name=\"user\"><input type=\"password\" name=\"pass\">"
                                 "<input type=\"submit\"></form>";
        // The same address gives the form at first and the members' page once the cookie is there.
        // It has to be read again after the login for a.html to be found.
        const auto Members = [&](const HttpTestRequest& R) {
            return Page(R.Header("Cookie").find("session=ok") != std::string::npos
                            ? "<a href=\"a.html\">a</a>"
                            : Form);
        };
        Server.Route("/members/", Members);
        Server.Route("/members/a.html", Members);
        F.Site.SetStartURL(Server.Url("/members/"));
        F.Site.SetRewriteHTTPS(C.Secure);
        F.Site.SetLogin(true);
        F.Site.SetUserName("angler");
        F.Site.SetPassword("s3cret word");
        F.Start(TSiteAction::Strip);
        // The outcome is kept, not asserted at once: a failed ASSERT leaves the test immediately,
        // and the certificate setting would stay in force for later tests.
        const bool Ended = F.WaitForEnd();
        platform::SetHttpExtraCaFile("");
        ASSERT_TRUE(Ended);

        EXPECT_EQ(Sent, (C.Method == "post" ? "POST " : "GET ?") +
                            std::string("user=angler&pass=s3cret+word"))
            << F.StripLog();
        // Left out for https, where the link to a.html is read as http and so does not name the
        // secure server's page.
        if (!C.Secure) {
            EXPECT_EQ(StateOf(F, Server.Url("/members/a.html")), TDownloadState::Success);
        }
        // The login page's answer is the user's alone.
        ASSERT_FALSE(F.Run->LoginFile.empty());
        // Keeps just the group and other bits of the mode. For example, 0600 masked with 077
        // leaves nothing, while 0644 would leave 044 and fail.
        EXPECT_EQ(std::filesystem::status(F.Run->LoginFile).permissions() &
                      (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                  std::filesystem::perms::none);
        F.SaveList(false);
        // The link list is written too, as it is another place where an address with the sent form
        // data could be kept.
        F.Run->LinkList().SaveToFile(F.DataFolder() + "LinkList.dat");
        for (const std::string Name : {"Strip.log", "FileList.dat", "LinkList.dat"})
            EXPECT_EQ(testsupport::ReadFileText(F.DataFolder() + Name).find("s3cret"),
                      std::string::npos)
                << Name;
    }
}

// A page may link to another server with a login in the address. The saved
// file list holds no part of that login; a later run that finds the link
// again (an update reading the page anew, a continue reading the page the
// stopped run had fetched) fetches the file with it.
TEST(ClientDataLogin, ALoginInALinkToAnotherServerIsNeverStoredAndStillFetchedLater) {
    for (const TSiteAction Later : {TSiteAction::Update, TSiteAction::ContinueStrip}) {
        const bool Continue = Later == TSiteAction::ContinueStrip;
        SCOPED_TRACE(Continue ? "continue" : "update");
        HttpTestServer Other;
        // The route reads this variable at each request. The first run of the continue case thus
        // gets stuck on the picture, and a later one is answered by the same route.
        bool Stall = Continue;
        Other.Route("/pic.png", [&](const HttpTestRequest&) {
            HttpTestResponse Answer = HttpTestResponse::Text("PNG", "image/png");
            Answer.Stall = Stall;
            return Answer;
        });
        SiteRunFixture F;
        const std::string Link = "http://angler:s3cret@" + Other.Url("/pic.png").substr(7);
        F.Server.Route("/", Page("<img src=\"" + Link + "\">"));
        F.Site.SetStartURL(F.Server.Url("/"));
        F.Site.SetQuickUpdate(false);
        F.Start(TSiteAction::Strip);
        if (Continue) {
            // By the time the picture is asked for, the page has been read and its link is in the
            // list. Stopping now leaves the picture unfinished.
            ASSERT_TRUE(testsupport::RunEventLoopUntil([&] { return Other.RequestCount() == 1; }));
            // No SaveList follows in this branch: the list read below is the one that the pause
            // itself has written.
            F.Run->QuickPause();
        } else {
            ASSERT_TRUE(F.WaitForEnd());
            F.ParseFetched();
            F.SaveList(false);
        }
        const std::string Saved = testsupport::ReadFileText(F.DataFolder() + "FileList.dat");
        EXPECT_EQ(Saved.find("s3cret"), std::string::npos) << Saved;
        // The user name must be gone as well as the password, so masking the password alone would
        // not be enough.
        EXPECT_EQ(Saved.find("angler"), std::string::npos) << Saved;

        // Has to change before the second start, or the continued run would get stuck on the same
        // picture again.
        Stall = false;
        F.Queued = F.SiteDonePosted = 0;
        F.Start(Later);
        ASSERT_TRUE(F.WaitForEnd());
        // One request from each run. A second record for the link, with and without its login,
        // could cause one more.
        EXPECT_EQ(Other.RequestCount(), 2u);
        // The lookup uses the address with its login, so the running list must still know the file
        // by the link as the page gives it.
        EXPECT_EQ(StateOf(F, Link), TDownloadState::Success);
        F.SaveList(false);
        EXPECT_EQ(testsupport::ReadFileText(F.DataFolder() + "FileList.dat").find("s3cret"),
                  std::string::npos);
    }
}
