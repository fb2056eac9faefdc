#include "engine/parse/LinkTranslation.h"
#include "sites/DiskFileList.h"
#include "sites/LocalName.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string Root = "/copies/site/";

// A file list of http://site.test/ stored in Root.
class LinkTranslation : public ::testing::Test {
protected:
    LinkTranslation() : List("", Root) {
        Translation.FileList = &List;
        Stored("http://site.test/a.html", "a.html");
        Stored("http://site.test/", "index.html");
        Stored("http://site.test/docs/", "docs/index.html");
        Stored("http://site.test/notes", "notes");
        Stored("http://site.test/notes/", "notes/index.html");
        Stored("http://site.test/list.php", "list.php.7.html");
        Stored("http://site.test/my%20file.html", "my file.html");
        Stored("http://site.test/form.php", "form.php.9.html", "q=1");
        Old = Stored("http://site.test/old.html", "old.html", "", TDownloadState::LocationChange);
        Stored("http://site.test/gone.html", "gone.html", "", TDownloadState::Failed);
        const int New = Stored("http://site.test/new.html", "new.html");
        List.GetItem(Old)->SetRedirectsTo(New);
        Stored("http://other.test/x.html", "other.test/x.html");
        const int Page = Stored("http://site.test/page.php", "page.php");
        List.GetItem(Page)->SetFileType("text/html");
        List.GetItem(Page)->SetFileFlags(TFileFlag::NewExtension);
    }

    int Stored(const std::string& URL, const std::string& Name, const std::string& PostData = "",
               TDownloadState State = TDownloadState::Success) {
        const int Position = List.AddFile(URL, PostData, Root + Name, 0, 0, 0, -1, "", 0);
        auto Item = List.GetItem(Position);
        Item->SetStatus(State);
        Item->SetFileOnDisk(State == TDownloadState::Success);
        return Position;
    }

    // The local name the translation gives; "remote" when not downloaded.
    std::string Translate(const std::string& URL, const std::string& PostData = "",
                          std::string LocalName = "") {
        bool Downloaded = false;
        TranslateSiteLink(Translation, URL, PostData, LocalName, Downloaded);
        EXPECT_EQ(Downloaded, !LocalName.empty()) << URL;
        return Downloaded ? LocalName : "remote";
    }

    TDiskFileList List;
    TLinkTranslation Translation;
    int Old = -1;
};

TEST_F(LinkTranslation, FindsTheFileOfEachLink) {
    struct TCase {
        std::string URL;
        std::string Expected;
    };
    const std::vector<TCase> Cases = {
        {"http://site.test/a.html", Root + "a.html"},
        {"HTTP://SITE.TEST/A.HTML", Root + "a.html"},
        {"http://site.test/a.html#part", Root + "a.html"},
        // A folder is listed with its "/"; a bare host is one.
        {"http://site.test", Root + "index.html"},
        {"http://site.test/docs/", Root + "docs/index.html"},
        // A last part without extension: as it stands first, then as a folder.
        {"http://site.test/docs", Root + "docs/index.html"},
        {"http://site.test/notes", Root + "notes"},
        // Escaped as the link intake lists it.
        {"http://site.test/my file.html", Root + "my file.html"},
        // Redirects lead to the file they end at.
        {"http://site.test/old.html", Root + "new.html"},
        // A file that was not fetched, or not listed, stays remote.
        {"http://site.test/gone.html", "remote"},
        {"http://site.test/else.html", "remote"},
        {"http://site.test/list.php?a=1", "remote"},
        {"https://site.test/a.html", "remote"},
        {"http://other.test/x.html", Root + "other.test/x.html"},
        // A local file is its own name.
        {"file:///copies/site/a.html", "file:///copies/site/a.html"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Translate(Case.URL), Case.Expected) << Case.URL;
}

TEST_F(LinkTranslation, MatchesPostDataAndTheRewritersLocalName) {
    EXPECT_EQ(Translate("http://site.test/form.php", "q=1"), Root + "form.php.9.html");
    EXPECT_EQ(Translate("http://site.test/form.php"), "remote");
    // Not listed under its address, but its local name is a stored file.
    EXPECT_EQ(Translate("http://site.test/x/../a.htm", "", Root + "a.html"), Root + "a.html");
}

TEST_F(LinkTranslation, FollowsTheSiteOptions) {
    Translation.IgnoreQuery = true;
    EXPECT_EQ(Translate("http://site.test/list.php?a=1"), Root + "list.php.7.html");
    EXPECT_EQ(Translate("http://site.test/list.php?a=2"), Root + "list.php.7.html");
    Translation.RewriteHTTPS = true;
    EXPECT_EQ(Translate("https://site.test/a.html"), Root + "a.html");
    // Named by type: a page marked as renamed once gets ".html" for its
    // extension, the same name as its file gets.
    Translation.ChangeExtensions = true;
    EXPECT_EQ(Translate("http://site.test/page.php"), Root + "page.html");
    TTypeLocalNames Names(List);
    Translation.TypeNames = &Names;
    EXPECT_EQ(Translate("http://site.test/page.php"), Root + "page.html");
    EXPECT_EQ(Translate("http://site.test/a.html"), Root + "a.html");
}

// What an answer rests on while the list still grows: only a record found
// under the link's own key keeps answering for the link; any other way of
// finding it, or none, may give way to a record listed later.
TEST_F(LinkTranslation, TellsWhetherARecordListedLaterCouldTakeTheLink) {
    struct TCase {
        std::string URL;
        std::string LocalName;
        int Held;
    };
    const std::vector<TCase> Cases = {
        {"http://site.test/a.html", "", List.IndexOfRequest("http://site.test/a.html", "")},
        // A folder is looked up with its "/" added: still its own key.
        {"http://site.test", "", List.IndexOfRequest("http://site.test/", "")},
        // Found only as a folder, or by the rewriter's local name.
        {"http://site.test/docs", "", LinkMayMove},
        {"http://site.test/x/../a.htm", Root + "a.html", LinkMayMove},
        {"http://site.test/else.html", "", LinkMayMove},
        {"file:///copies/site/a.html", "", LinkAnswersItself},
    };
    for (const TCase& Case : Cases) {
        std::string LocalName = Case.LocalName;
        bool Downloaded = false;
        int Held = 1000;
        TranslateSiteLink(Translation, Case.URL, "", LocalName, Downloaded, &Held);
        EXPECT_EQ(Held, Case.Held) << Case.URL;
    }
    EXPECT_GE(Cases[0].Held, 0);
}

} // namespace
