#include "sites/DownloadedFile.h"

#include "foundation/FileUtil.h"
#include "foundation/Logging.h"
#include "parsing/FastStripParser.h"
#include "sites/DiskFileList.h"
#include "sites/LocalName.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileText;
using testsupport::WriteFileText;

const int Find = TAbstractStripParser::ModeFind;
const int Rewrite = TAbstractStripParser::ModeRewrite;

// A site folder with its file list and the page rewriter of a run; every
// link the rewriter reports or asks about is noted.
class DownloadedFile : public ::testing::Test {
protected:
    DownloadedFile() {
        Rewriter.SetLocalRoot(Folder);
        Rewriter.SetRemoteRoot("http://site.test/");
        Rewriter.SetProtectedPage(Folder + "Siteloom/protected.html");
        Rewriter.SetOnFoundLink([this](TAbstractStripParser*, const std::string& URL,
                                       const std::string&, const std::string&, int Level, bool,
                                       uint8_t, const std::string&) {
            Found.push_back(URL);
            FoundLevels.push_back(Level);
        });
        Rewriter.SetOnTranslateLink([this](TAbstractStripParser*, const std::string& URL,
                                           const std::string&, std::string& LocalName,
                                           bool& Downloaded) {
            Downloaded = URL == "http://site.test/b.html";
            if (Downloaded)
                LocalName = Folder + "b.html";
        });
    }

    ~DownloadedFile() override { DontDeleteTempFiles = false; }

    // A record fetched into Name + ".temp" with that content.
    int Fetched(const std::string& Name, const std::string& Type, const std::string& Content,
                TFileFlags Flags = 0) {
        const int Index =
            List.AddFile("http://site.test/" + Name, "", Folder + Name, 0, 0, 0, -1, "", Flags);
        List.GetItem(Index)->SetFileType(Type);
        fs::create_directories(fs::path(Folder + Name).parent_path());
        WriteFileText(Folder + Name + ".temp", Content);
        return Index;
    }

    void Finish(int Index, int Mode, bool ChangeExtensions = false, bool NoReParse = false,
                TTypeLocalNames* Names = nullptr) {
        const auto Item = List.GetItem(Index);
        FinishDownloadedFile(List, Rewriter, Item->Destination(), Item->URL(), Index, Mode,
                             ChangeExtensions, NoReParse, Names);
    }

    bool Exists(const std::string& Name) const { return fs::exists(Folder + Name); }
    std::string Read(const std::string& Name) const { return ReadFileText(Folder + Name); }

    const std::string Folder = testsupport::MakeTempFolder("site");
    TDiskFileList List{std::string(), Folder};
    TFastStripParser Rewriter;
    std::vector<std::string> Found;
    std::vector<int> FoundLevels;
};

const char* const Page = "<html><body><a href=\"b.html\">b</a> <img src=\"c.png\"></body></html>";

TEST_F(DownloadedFile, APageIsReadForLinksAfterItsDownload) {
    Fetched("first.html", "text/html", "<p>first</p>");
    const int Index = Fetched("a.html", "text/html", Page);
    Finish(Index, Find);
    EXPECT_EQ(Found,
              (std::vector<std::string>{"http://site.test/b.html", "http://site.test/c.png"}));
    EXPECT_EQ(FoundLevels, (std::vector<int>{Index, Index}));
    EXPECT_FALSE(Exists("a.html"));
    EXPECT_EQ(Read("a.html.temp"), Page);
}

TEST_F(DownloadedFile, APageIsRewrittenIntoPlaceAndLosesItsTempCopy) {
    const int Index = Fetched("a.html", "text/html", Page);
    Finish(Index, Rewrite);
    const std::string Written = Read("a.html");
    EXPECT_NE(Written.find("href=\"b.html\""), std::string::npos) << Written;
    EXPECT_NE(Written.find("src=\"http://site.test/c.png\""), std::string::npos) << Written;
    EXPECT_FALSE(Exists("a.html.temp"));
    EXPECT_EQ(GetLog().LastMessage(), "Delete: " + Folder + "a.html.temp");
}

TEST_F(DownloadedFile, TheDeveloperOptionKeepsTheTempCopy) {
    DontDeleteTempFiles = true;
    const int Index = Fetched("a.html", "text/html", Page);
    Finish(Index, Rewrite);
    EXPECT_TRUE(Exists("a.html"));
    EXPECT_EQ(Read("a.html.temp"), Page);
}

TEST_F(DownloadedFile, ScriptsAndStyleSheetsAreRewrittenToo) {
    const int Script = Fetched("js/s.JS", "text/javascript", "var u = 'http://site.test/b.html';");
    const int Style = Fetched("css/s.css", "text/css", "body { background: url(c.png) }");
    Finish(Script, Rewrite);
    Finish(Style, Rewrite);
    EXPECT_TRUE(Exists("js/s.JS"));
    EXPECT_FALSE(Exists("js/s.JS.temp"));
    EXPECT_TRUE(Exists("css/s.css"));
    EXPECT_FALSE(Exists("css/s.css.temp"));
}

// What is moved instead of rewritten: other files, files flagged NoParse,
// and every file of a site that is not parsed again.
TEST_F(DownloadedFile, OtherFilesAreMovedIntoPlaceOverTheStoredCopy) {
    struct Case {
        const char* Name;
        const char* Type;
        TFileFlags Flags;
        bool NoReParse;
    };
    for (const Case& C : {Case{"c.png", "image/png", 0, false},
                          Case{"raw.html", "text/html", TFileFlag::NoParse, false},
                          Case{"kept.html", "text/html", 0, true}}) {
        SCOPED_TRACE(C.Name);
        WriteFileText(Folder + C.Name, "old copy");
        const int Index = Fetched(C.Name, C.Type, Page, C.Flags);
        Finish(Index, Find, false, C.NoReParse);
        EXPECT_EQ(Read(C.Name), "old copy");
        Finish(Index, Rewrite, false, C.NoReParse);
        EXPECT_EQ(Read(C.Name), Page);
        EXPECT_FALSE(Exists(std::string(C.Name) + ".temp"));
    }
}

// The stored copy stays when there is nothing to replace it with.
TEST_F(DownloadedFile, AMissingTempCopyLeavesTheStoredCopy) {
    const int Index = Fetched("c.png", "image/png", "new");
    fs::remove(Folder + "c.png.temp");
    WriteFileText(Folder + "c.png", "stored");
    EXPECT_THROW(Finish(Index, Rewrite), EInOutError);
    EXPECT_EQ(Read("c.png"), "stored");
    EXPECT_EQ(List.HandleCount(), 0);
}

TEST_F(DownloadedFile, ChangedExtensionsMoveTheFileToItsTypedName) {
    WriteFileText(Folder + "image.php", "old copy");
    const int Index = Fetched("image.php", "image/png", "png bytes");
    Finish(Index, Rewrite, true);
    EXPECT_EQ(Read("image.png"), "png bytes");
    // The copy of the old name goes once the new one is in place.
    EXPECT_FALSE(Exists("image.php"));
    EXPECT_FALSE(Exists("image.php.temp"));
}

TEST_F(DownloadedFile, ChangedExtensionsKeepTwoFilesApart) {
    const int Php = Fetched("page.php", "text/html", "<p>php</p>", TFileFlag::NewExtension);
    const int Asp = Fetched("page.asp", "text/html", "<p>asp</p>", TFileFlag::NewExtension);
    TTypeLocalNames Names(List);
    Finish(Php, Rewrite, true, false, &Names);
    Finish(Asp, Rewrite, true, false, &Names);
    EXPECT_EQ(Read("page.html"), "<p>php</p>");
    EXPECT_EQ(Read("page." + std::to_string(Asp) + ".html"), "<p>asp</p>");
}

// A record whose destination was refused names the site folder: nothing
// may be renamed, rewritten or deleted for it.
TEST_F(DownloadedFile, ARecordWithoutLocalFileIsLeftAlone) {
    const int Index = Fetched("x.png", "image/png", "x");
    List.GetItem(Index)->SetStoredDestination("");
    WriteFileText(Folder + ".temp", "beside the folder");
    Finish(Index, Rewrite, true);
    EXPECT_TRUE(fs::is_directory(Folder));
    EXPECT_EQ(Read("x.png.temp"), "x");
    EXPECT_EQ(Read(".temp"), "beside the folder");
    // Nor a destination handed in that lies outside the site folder.
    const std::string Outside = testsupport::MakeTempFolder("outside") + "y.png";
    WriteFileText(Outside + ".temp", "y");
    FinishDownloadedFile(List, Rewriter, Outside, "http://site.test/y.png", Index, Rewrite, false,
                         false);
    EXPECT_FALSE(fs::exists(Outside));
    EXPECT_EQ(List.HandleCount(), 0);
}

} // namespace
