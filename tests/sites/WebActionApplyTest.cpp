/*
 * Applies form fillers to pages saved in a temporary folder and compares the submissions they
 * queue. ReadPage saves and parses a page and adds its record to the list; Apply then gets that
 * list, the record's position and the same rewriter. What it queues arrives through the rewriter's
 * OnFoundLink and is collected in Found. The tests also check that Apply leaves no plug-in on the
 * parser, no open record handle and no changed rewriter setting behind.
 */
#include "sites/WebAction.h"

#include "foundation/Logging.h"
#include "parsing/FastStripParser.h"
#include "sites/DiskFileList.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct TSubmitted {
    std::string URL;
    std::string PostData;
    uint8_t Flags = 0;
    bool operator==(const TSubmitted&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it in failure messages. The flags
// are turned into an int because a uint8_t would be printed as a character.
void PrintTo(const TSubmitted& S, std::ostream* Out) {
    *Out << S.URL << " [" << S.PostData << "] flags " << int(S.Flags);
}

// A page stored in a site folder, read by a rewriter in find mode, with its
// record in the site's file list.
class WebActionApply : public testing::Test {
protected:
    void SetUp() override {
        Folder = testsupport::MakeTempFolder("site");
        Rewriter.LocalRoot = Folder;
        Rewriter.RemoteRoot = "http://site.test/";
        Rewriter.OnFoundLink = [this](TAbstractStripParser*, const std::string& URL,
                                      const std::string& PostData, const std::string&, int, bool,
                                      uint8_t Flags, const std::string&) {
            Found.push_back({URL, PostData, Flags});
        };
    }

    // Reads Html as the page at Address; gives its record's position.
    int ReadPage(const std::string& Html, const std::string& Address) {
        testsupport::WriteFileText(Folder + "page.html", Html);
        Rewriter.Parse(TAbstractStripParser::ModeFind, Folder + "page.html", "", Address, 0,
                       TAbstractStripParser::KindPage);
        // Parsing in find mode may report the page's own links through the same callback; clearing
        // here leaves Found with just what a later Apply queues.
        Found.clear();
        return List.AddFile(Address, "", Folder + "page.html", 0, 0, 0, -1, "", 0);
    }

    std::string Folder;
    TFastStripParser Rewriter;
    TDiskFileList List{"", testsupport::MakeTempFolder("list")};
    std::vector<TSubmitted> Found;
};

// Flags are part of the comparison, so a submission with one of these missing, or with another one
// added, fails.
constexpr uint8_t Submitted = TLinkFlag::RootFile | TLinkFlag::NoParse;

const char* const LoginPage = R"(<html><body>
<form action="/search"><input name="q"><input type="submit" value="Go"></form>
<form action="/session?from=home" method="post">
  <input type="hidden" name="csrf" value="t0k">
  <input type="text" name="user"><input type="password" name="pass">
  <input type="image" name="go" src="go.png">
</form></body></html>)";

TEST_F(WebActionApply, FillsTheFormWithStoredValuesAndQueuesItsSubmission) {
    const int Position = ReadPage(LoginPage, "http://site.test/account/login.html");
    TWAFormFiller Filler;
    Filler.Add("user", "me & you");
    // PASS fills the field pass, so case does not matter in field names. The value is plain text
    // that happens to look encoded: its percent sign becomes %25 and its semicolon %3B, giving
    // %2541%3Bb.
    Filler.Add("PASS", "%41;b");
    // The page's hidden csrf field keeps its own t0k; the stored value for it is not sent.
    Filler.Add("csrf", "forged");
    Filler.Apply(List, Position, Rewriter);
    // The image button go is sent as a click position, go.x=1 and go.y=1. The action's query stays
    // in the address while the fields go into the post data.
    EXPECT_EQ(Found, (std::vector<TSubmitted>{
                         {"http://site.test/session?from=home",
                          "csrf=t0k&user=me+%26+you&pass=%2541%3Bb&go.x=1&go.y=1", Submitted}}));
    // The forms are not collected for later pages, and the record is back.
    EXPECT_TRUE(Rewriter.Parser().PlugIns().empty());
    EXPECT_EQ(List.HandleCount(), 0);

    // Without stored fields the address finds the form.
    Found.clear();
    TWAFormFiller Search;
    Search.URL = "http://site.test/search";
    Search.Apply(List, Position, Rewriter);
    // This form has no method and is sent as GET, so its empty q goes into the address and the
    // post data stays empty. The submit button has no name and adds nothing.
    EXPECT_EQ(Found, (std::vector<TSubmitted>{{"http://site.test/search?q=", "", Submitted}}));

    // Neither fields nor address: nothing is queued.
    Found.clear();
    TWAFormFiller None;
    None.Add("nothing", "x");
    None.Apply(List, Position, Rewriter);
    EXPECT_TRUE(Found.empty());
}

TEST_F(WebActionApply, ValuesGoOnlyToThePagesOrigin) {
    const int Position =
        ReadPage("<form method=post action=\"https://evil.test/steal\"><input name=user>"
                 "<input type=password name=pass><input type=submit></form>",
                 "https://site.test/login");
    TWAFormFiller Filler;
    Filler.Name = "Login";
    Filler.Add("user", "me");
    Filler.Add("pass", "secret");
    Filler.Apply(List, Position, Rewriter);
    EXPECT_TRUE(Found.empty());
    // Both origins are logged with their port, 443 being the default for https, and the exact
    // match also shows that no stored value gets into the log.
    EXPECT_EQ(GetLog().LastMessage(), "Web action Login not applied: the page "
                                      "https://site.test:443 sends its form to "
                                      "https://evil.test:443");
    EXPECT_TRUE(Rewriter.Parser().PlugIns().empty());
    EXPECT_EQ(List.HandleCount(), 0);
}

TEST_F(WebActionApply, SubmissionKeepsHttpsWhenLinksAreRewrittenAsHttp) {
    Rewriter.RewriteHTTPS = true;
    const int Position = ReadPage("<form method=post action=/login><input name=user>"
                                  "<input type=password name=pass><input type=submit></form>",
                                  "https://site.test/");
    TWAFormFiller Filler;
    Filler.Add("user", "me");
    Filler.Add("pass", "secret");
    Filler.Apply(List, Position, Rewriter);
    // The stored values go out over https although the rewriter is set to turn such links into
    // http.
    EXPECT_EQ(Found, (std::vector<TSubmitted>{
                         {"https://site.test/login", "user=me&pass=secret", Submitted}}));
    // The setting belongs to the rewriter, which goes on to other pages, so Apply must leave it as
    // it was.
    EXPECT_TRUE(Rewriter.RewriteHTTPS);
}

} // namespace
