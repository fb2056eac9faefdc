#include "tests/support/FileText.h"
#include "tests/support/WebEngineTestPage.h"
#include "tests/ui/content/ContentFixture.h"
#include "ui/browser/BrowserProfiles.h"
#include "ui/browser/WebEngineControl.h"

#include <QImage>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::RunEventLoopUntil;
using testsupport::RunJavaScript;
using testsupport::WriteFileText;

// A downloaded copy in the window's browser pane, opened as the user opens
// it: the site chosen in the tree shows its start page on the Browser tab.
class CopyInPane : public ::testing::Test, public testsupport::ContentFixture {
protected:
    CopyInPane() : ContentFixture(true) {}

    // A copy whose start page uses a style sheet, a picture, a script and a
    // frame of the copy and links to a second page whose name needs
    // encoding; a sentinel file lies beside the copy's folder.
    TSite* MakeCopy() {
        TSite* Site = MakeSite(
            "copy",
            {{"index.html", "text/html", TDownloadState::Success, true, true, TFileFlag::RootFile},
             {"second page.html", "text/html", TDownloadState::Success, true, false}});
        Folder = Site->Folder();
        Write("index.html",
              "<html><head><link rel=\"stylesheet\" href=\"style/site.css\">"
              "<script src=\"script/site.js\"></script></head>"
              "<body style=\"margin:0\"><p id=\"styled\">styled</p>"
              "<img id=\"picture\" src=\"pictures/dot.png\">"
              "<iframe id=\"frame\" src=\"frame.html\"></iframe>"
              "<a id=\"next\" href=\"second%20page.html#part\" style=\"position:absolute;"
              "left:0;top:200px;width:200px;height:40px;display:block\">next</a>"
              "</body></html>");
        Write("second page.html", "<html><body><p id=\"second\">second</p><p id=\"part\">part</p>"
                                  "</body></html>");
        Write("frame.html", "<html><body><p id=\"inframe\">frame</p></body></html>");
        Write("style/site.css", "#styled { color: rgb(1, 2, 3); }");
        Write("script/site.js", "document.addEventListener('DOMContentLoaded', function () {"
                                "  document.getElementById('styled').dataset.script = 'ran'; });");
        Write("pictures/dot.png", "");
        QImage Dot(7, 3, QImage::Format_RGB32);
        Dot.fill(Qt::red);
        EXPECT_TRUE(Dot.save(QString::fromStdString(Folder + "pictures/dot.png"), "PNG"));
        Beside = std::filesystem::path(Folder).parent_path().parent_path().string() + "/";
        WriteFileText(Beside + "sentinel.txt", "sentinel");
        return Site;
    }

    // Writes a file of the copy, making its folders.
    void Write(const std::string& Name, const std::string& Text) {
        std::filesystem::create_directories(std::filesystem::path(Folder + Name).parent_path());
        WriteFileText(Folder + Name, Text);
    }
    QWebEnginePage& Pane() {
        return *static_cast<TWebEngineControl&>(*Panel.MainBrowser()->Control()).ShownPage();
    }
    QWebEngineView& View() {
        return static_cast<QWebEngineView&>(*Panel.MainBrowser()->Control()->Widget());
    }
    // Waits until the page in the pane, fully loaded, answers true.
    bool PageHas(const std::string& Condition) {
        const QString Script = QString::fromStdString(
            "(function () { try { return document.readyState === 'complete' && !!(" + Condition +
            "); } catch (e) { return false; } })()");
        return RunEventLoopUntil([&] { return RunJavaScript(Pane(), Script).toBool(); });
    }
    std::string FileAddress(const std::string& Name) {
        const std::string Path = std::filesystem::path(Folder + Name).lexically_normal().string();
        return QUrl::fromLocalFile(QString::fromStdString(Path))
            .toString(QUrl::FullyEncoded)
            .toStdString();
    }

    std::string Folder;
    std::string Beside;
};

// The page shows with what it uses from the copy, its link leads to the
// copy's second page, and back returns to the first. The address box shows
// the local files.
TEST_F(CopyInPane, BrowsesAsInABrowserOpenedOnTheFolder) {
    const std::string Styled =
        "getComputedStyle(document.getElementById('styled')).color === 'rgb(1, 2, 3)'";
    TSite* Site = MakeCopy();
    Area.show();
    Show(Site);
    ASSERT_EQ(Panel.CurrentPage(), ppBrowser);
    EXPECT_EQ(Pane().profile(), BrowserProfile(TBrowserProfile::Copies));
    EXPECT_TRUE(PageHas("document.getElementById('styled')"));
    EXPECT_TRUE(PageHas(Styled));
    EXPECT_TRUE(PageHas("document.getElementById('picture').naturalWidth === 7"));
    EXPECT_TRUE(PageHas("document.getElementById('styled').dataset.script === 'ran'"));
    EXPECT_TRUE(PageHas("document.getElementById('frame').contentDocument"
                        ".getElementById('inframe')"));
    EXPECT_EQ(Area.NewLocation->currentText().toStdString(), FileAddress("index.html"));

    ASSERT_TRUE(testsupport::ClickLikeTheUser(View(), {20, 220}, "next"));
    EXPECT_TRUE(PageHas("document.getElementById('second') && location.hash === '#part'"));
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return Area.NewLocation->currentText().toStdString() ==
               FileAddress("second page.html") + "#part";
    }));
    ASSERT_TRUE(RunEventLoopUntil([&] { return Area.acBack->isEnabled(); }));
    Area.acBack->trigger();
    EXPECT_TRUE(PageHas(Styled));

    // The same page opened from the Files grid, then back again.
    Area.NewPages->setCurrentWidget(Area.NewFiles);
    const std::vector<std::string> Names = Shown(*Area.NewFilesGrid);
    const auto Line = std::find(Names.begin(), Names.end(), "second page.html") - Names.begin();
    ASSERT_LT(Line, static_cast<long>(Names.size()));
    emit Area.NewFilesGrid->OnHotLink(Area.NewFilesGrid, 0,
                                      Area.NewFilesGrid->Store().IndexMap(static_cast<int>(Line)));
    ASSERT_EQ(Panel.CurrentPage(), ppBrowser);
    EXPECT_TRUE(PageHas("document.getElementById('second') && location.hash === ''"));
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return Area.NewLocation->currentText().toStdString() == FileAddress("second page.html");
    }));
    ASSERT_TRUE(RunEventLoopUntil([&] { return Area.acBack->isEnabled(); }));
    Area.acBack->trigger();
    EXPECT_TRUE(PageHas(Styled));
}

// A script of the copy reads the copy's own files, and nothing else: not
// the program's data of the copy, not a file beside the copy however the
// address is written, not through a symbolic link in the copy.
TEST_F(CopyInPane, ScriptsReadOnlyTheCopysOwnFiles) {
    TSite* Site = MakeCopy();
    Write("data/inside.txt", "inside");
    Write("data/odd #?%.txt", "odd");
    Write("sub/index.html", "sub index");
    Write("Siteloom/Secret.dat", "secret");
    std::filesystem::create_directory_symlink(Beside, Folder + "outside");
    std::filesystem::create_symlink(Beside + "sentinel.txt", Folder + "linked.txt");
    Show(Site);
    ASSERT_TRUE(PageHas("document.getElementById('styled')"));

    const std::string Sentinel =
        QUrl::fromLocalFile(QString::fromStdString(Beside + "sentinel.txt"))
            .toString()
            .toStdString();
    const struct {
        std::string Address;
        std::string Read;
    } Cases[] = {
        {"data/inside.txt", "inside"},
        {"data/inside.txt?x=1#y", "inside"},
        {"data/odd%20%23%3F%25.txt", "odd"},
        {"sub/", "sub index"},
        {"sub", "sub index"},
        {"data/missing.txt", "refused"},
        {"Siteloom/Secret.dat", "refused"},
        {"../sentinel.txt", "refused"},
        {"data/..%2F..%2Fsentinel.txt", "refused"},
        {"outside/sentinel.txt", "refused"},
        {"linked.txt", "refused"},
        {Sentinel, "refused"},
    };
    for (const auto& Case : Cases) {
        const QString Read =
            QString::fromStdString("(function () { try { var r = new XMLHttpRequest();"
                                   " r.open('GET', '" +
                                   Case.Address +
                                   "', false); r.send();"
                                   " return r.status === 200 ? r.responseText : 'refused'; }"
                                   " catch (e) { return 'refused'; } })()");
        EXPECT_EQ(RunJavaScript(Pane(), Read).toString().toStdString(), Case.Read) << Case.Address;
    }
}

} // namespace
