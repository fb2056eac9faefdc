#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/WebEngineTestPage.h"
#include "tests/ui/content/ContentFixture.h"
#include "ui/browser/BrowserProfiles.h"
#include "ui/browser/CopyScheme.h"
#include "ui/browser/WebEngineControl.h"

#include <QImage>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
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
    TSite* MakeCopy(const std::string& Name = "copy") {
        TSite* Site = MakeSite(
            Name,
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

// Reads each address from a script of the page in the pane, all at once,
// with XMLHttpRequest ("xhr") or fetch() ("fetch"): what each read gave,
// or "refused". An address beginning with "@" is the rest of it after the
// page's own origin, so that its path reaches the scheme as it is written.
std::vector<std::string> ReadFromPage(QWebEnginePage& Page,
                                      const std::vector<std::string>& Addresses,
                                      const std::string& How) {
    std::string List;
    for (const std::string& Address : Addresses) {
        List += (List.empty() ? "'" : ", '") + Address + "'";
    }
    const QString Start = QString::fromStdString(
        "(function () {"
        "  window.twReads = null;"
        "  function where(a) { return a.charAt(0) === '@' ? location.origin + a.slice(1) : a; }"
        "  function xhr(a) { return new Promise(function (done) { try {"
        "    var r = new XMLHttpRequest(); r.open('GET', where(a));"
        "    r.onload = function () { done(r.status === 200 ? r.responseText : 'refused'); };"
        "    r.onerror = function () { done('refused'); }; r.send();"
        "  } catch (e) { done('refused'); } }); }"
        "  function fetched(a) { try { return fetch(where(a)).then("
        "    function (r) { return r.ok ? r.text() : 'refused'; },"
        "    function () { return 'refused'; }); } catch (e) { return Promise.resolve('refused'); "
        "} }"
        "  Promise.all([" +
        List + "].map(" + (How == "fetch" ? "fetched" : "xhr") +
        ")).then(function (t) { window.twReads = t; });"
        "  return true;"
        "})()");
    if (!RunJavaScript(Page, Start).toBool()) {
        return {};
    }
    QVariant Reads;
    RunEventLoopUntil([&] {
        Reads = RunJavaScript(Page, QStringLiteral("window.twReads"));
        return Reads.typeId() == QMetaType::QVariantList;
    });
    std::vector<std::string> Texts;
    for (const QString& Text : Reads.toStringList()) {
        Texts.push_back(Text.toStdString());
    }
    return Texts;
}

// A script of the copy reads the copy's own files, with XMLHttpRequest and
// with fetch(), and nothing else: not the program's data of the copy nor of
// a copy kept inside it, however the address is spelled, not a file beside
// the copy, not through a symbolic link in the copy.
TEST_F(CopyInPane, ScriptsReadOnlyTheCopysOwnFiles) {
    TSite* Site = MakeCopy();
    Write("data/inside.txt", "inside");
    Write("data/odd #?%.txt", "odd");
    Write("sub/index.html", "sub index");
    Write("Siteloom/Cookies.dat", "cookies");
    Write("Siteloom/Siteloom.dat", "site file");
    Write("inner/Siteloom/Cookies.dat", "inner cookies");
    std::filesystem::create_directory_symlink(Beside, Folder + "outside");
    std::filesystem::create_symlink(Beside + "sentinel.txt", Folder + "linked.txt");
    Show(Site);
    ASSERT_TRUE(PageHas("document.getElementById('styled')"));

    const std::string Sentinel =
        QUrl::fromLocalFile(QString::fromStdString(Beside + "sentinel.txt"))
            .toString()
            .toStdString();
    const std::vector<std::pair<std::string, std::string>> Cases = {
        {"data/inside.txt", "inside"},
        {"data/inside.txt?x=1#y", "inside"},
        {"data/odd%20%23%3F%25.txt", "odd"},
        {"sub/", "sub index"},
        {"sub", "sub index"},
        {"data/missing.txt", "refused"},
        {"Siteloom/Cookies.dat", "refused"},
        {"Siteloom/Siteloom.dat", "refused"},
        {"@//Siteloom/Cookies.dat", "refused"},
        {"@/data//../Siteloom/Cookies.dat", "refused"},
        {"./Siteloom%2FCookies.dat", "refused"},
        {"Siteloom%2F..%2FSiteloom%2FCookies.dat", "refused"},
        {"sub%2F..%2FSiteloom%2FSiteloom.dat", "refused"},
        {"sub/..%2FSiteloom/Cookies.dat", "refused"},
        {"%53iteloom/Cookies.dat", "refused"},
        {"inner/Siteloom/Cookies.dat", "refused"},
        {"../sentinel.txt", "refused"},
        {"data/..%2F..%2Fsentinel.txt", "refused"},
        {"outside/sentinel.txt", "refused"},
        {"linked.txt", "refused"},
        {Sentinel, "refused"},
    };
    std::vector<std::string> Addresses;
    std::vector<std::string> Expected;
    for (const auto& [Address, Read] : Cases) {
        Addresses.push_back(Address);
        Expected.push_back(Read);
    }
    for (const std::string How : {"xhr", "fetch"}) {
        SCOPED_TRACE(How);
        const std::vector<std::string> Read = ReadFromPage(Pane(), Addresses, How);
        ASSERT_EQ(Read.size(), Expected.size());
        for (std::size_t I = 0; I < Read.size(); ++I) {
            EXPECT_EQ(Read[I], Expected[I]) << Addresses[I];
        }
    }
}

// A copy opened earlier in the run is out of reach of another copy's
// scripts and of a remote frame inside a copy: neither reads its pages nor
// loads its pictures, though the frame learns the copy's address from its
// own ancestors.
TEST_F(CopyInPane, NoOtherPageReadsACopy) {
    TSite* Other = MakeCopy("other");
    Write("data/inside.txt", "other's");
    Show(Other);
    ASSERT_TRUE(PageHas("document.getElementById('styled')"));
    const std::string OtherOrigin = Pane().url().toString(QUrl::RemovePath).toStdString();
    ASSERT_TRUE(OtherOrigin.starts_with("sitecopy://")) << OtherOrigin;

    testsupport::HttpTestServer Server;
    // An advertisement's frame: it reads the copy it is shown in, and tells
    // the copy's page what it got.
    Server.Route("/ad", testsupport::HttpTestResponse::Text(
                            "<html><body><script>"
                            "var r = new XMLHttpRequest();"
                            "r.open('GET', location.ancestorOrigins[0] + '/data/inside.txt');"
                            "r.onload = function () { parent.postMessage(r.status === 200 ?"
                            "  r.responseText : 'refused', '*'); };"
                            "r.onerror = function () { parent.postMessage('refused', '*'); };"
                            "r.send();"
                            "</script></body></html>",
                            "text/html"));
    TSite* Site = MakeCopy();
    Write("data/inside.txt", "inside");
    Write("index.html", "<html><body><p id=\"own\">own</p>"
                        "<script>window.addEventListener('message', function (e) {"
                        "  document.body.dataset.framed = e.data; });</script>"
                        "<iframe src=\"" +
                            Server.Url("/ad") + "\"></iframe></body></html>");
    Show(Site);
    ASSERT_TRUE(PageHas("document.getElementById('own')"));
    ASSERT_TRUE(PageHas("document.body.dataset.framed !== undefined"));
    EXPECT_EQ(RunJavaScript(Pane(), QStringLiteral("document.body.dataset.framed")).toString(),
              "refused");

    EXPECT_EQ(ReadFromPage(Pane(),
                           {"data/inside.txt", OtherOrigin + "/data/inside.txt",
                            OtherOrigin + "/index.html"},
                           "xhr"),
              (std::vector<std::string>{"inside", "refused", "refused"}));
    // Nor as a picture, whose size a page could read.
    ASSERT_TRUE(
        RunJavaScript(Pane(), QString::fromStdString(
                                  "var i = document.createElement('img');"
                                  "i.onload = function () { document.body.dataset.picture ="
                                  "  'loaded ' + i.naturalWidth; };"
                                  "i.onerror = function () { document.body.dataset.picture ="
                                  "  'refused'; };"
                                  "i.src = '" +
                                  OtherOrigin + "/pictures/dot.png'; true"))
            .toBool());
    ASSERT_TRUE(PageHas("document.body.dataset.picture !== undefined"));
    EXPECT_EQ(RunJavaScript(Pane(), QStringLiteral("document.body.dataset.picture")).toString(),
              "refused");
}

// A page saved among the user's documents, where the folder of the copies
// also lies, is a local page and no copy: it reads no other file, neither
// the documents beside it nor the copies below it.
TEST_F(CopyInPane, APageOutsideTheListedCopiesReadsNoFile) {
    const std::string Documents = testsupport::MakeTempFolder("home") + "/Documents/";
    const std::string Listed = Documents + "Siteloom/site/";
    std::filesystem::create_directories(Listed + "Siteloom");
    WriteFileText(Listed + "index.html", "<p>copy</p>");
    WriteFileText(Listed + "Siteloom/Cookies.dat", "cookies");
    WriteFileText(Documents + "private.txt", "private");
    WriteFileText(Documents + "saved.html", "<html><body><p id=\"saved\">saved</p></body></html>");
    Sites.AddSite()->SetFolder(Listed);
    Area.show();
    Panel.ShowPageInBrowser(Documents + "saved.html");
    ASSERT_TRUE(PageHas("document.getElementById('saved')"));
    EXPECT_EQ(Pane().url(), QUrl::fromLocalFile(QString::fromStdString(Documents + "saved.html")));
    EXPECT_EQ(ReadFromPage(
                  Pane(),
                  {"private.txt", "Siteloom/site/index.html", "Siteloom/site/Siteloom/Cookies.dat"},
                  "xhr"),
              (std::vector<std::string>{"refused", "refused", "refused"}));

    // The listed copy itself is shown as a copy.
    Panel.ShowPageInBrowser(Listed + "index.html");
    ASSERT_TRUE(RunEventLoopUntil([&] { return IsCopyAddress(Pane().url()); }));
}

// Swaps the two entries of the copy, over and over, while the page reads
// Address many times: how often each answer came. A reader left waiting on
// a FIFO is let go and counted as "held".
std::map<std::string, int> ReadWhileSwapping(QWebEnginePage& Page, const std::string& Address,
                                             const std::string& A, const std::string& B) {
    std::atomic<bool> Done{false};
    std::atomic<int> Held{0};
    std::thread Swapper([&] {
        bool Swapped = false;
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Done && std::chrono::steady_clock::now() < Until) {
            if (::renameat2(AT_FDCWD, A.c_str(), AT_FDCWD, B.c_str(), RENAME_EXCHANGE) == 0) {
                Swapped = !Swapped;
            }
        }
        if (Swapped) {
            ::renameat2(AT_FDCWD, A.c_str(), AT_FDCWD, B.c_str(), RENAME_EXCHANGE);
        }
        // Only a reader still waiting in its open has a FIFO open now.
        for (const std::string& Name : {A, B}) {
            struct stat Entry {};
            if (::lstat(Name.c_str(), &Entry) != 0 || !S_ISFIFO(Entry.st_mode)) {
                continue;
            }
            const int Fd = ::open(Name.c_str(), O_WRONLY | O_NONBLOCK);
            if (Fd >= 0) {
                ++Held;
                ::close(Fd);
            }
        }
    });
    const QString Start = QString::fromStdString(
        "(function () {"
        "  window.twCounts = null; var counts = {}; var left = 1000; var busy = 0;"
        "  function one() {"
        "    if (left === 0) { if (busy === 0) { window.twCounts = counts; } return; }"
        "    left--; busy++;"
        "    var r = new XMLHttpRequest(); r.open('GET', '" +
        Address +
        "?' + left);"
        "    r.onloadend = function () {"
        "      var t = r.status === 200 ? r.responseText : 'refused';"
        "      counts[t] = (counts[t] || 0) + 1; busy--; one(); };"
        "    r.send(); }"
        "  for (var i = 0; i < 8; i++) { one(); }"
        "  return true; })()");
    std::map<std::string, int> Counts;
    if (RunJavaScript(Page, Start).toBool()) {
        QVariant Result;
        RunEventLoopUntil(
            [&] {
                Result = RunJavaScript(Page, QStringLiteral("window.twCounts"));
                return Result.typeId() == QMetaType::QVariantMap;
            },
            std::chrono::seconds(60));
        const QVariantMap Map = Result.toMap();
        for (auto It = Map.begin(); It != Map.end(); ++It) {
            Counts[It.key().toStdString()] = It.value().toInt();
        }
    }
    Done = true;
    Swapper.join();
    if (Held > 0) {
        Counts["held"] = Held;
    }
    return Counts;
}

// A folder of the copy swapped for a link out of it, or a file swapped for
// a FIFO, between the handler's look and its open: the pane never answers
// from outside the copy, and its window never waits on the FIFO.
TEST_F(CopyInPane, SwappedEntriesNeverLeadOutNorHoldTheWindow) {
    TSite* Site = MakeCopy();
    const std::string Outside = testsupport::MakeTempFolder("outside");
    WriteFileText(Outside + "f.txt", "outside");
    Write("dir/f.txt", "inside");
    std::filesystem::create_directory_symlink(Outside, Folder + "spare");
    Write("data/f.txt", "file");
    ASSERT_EQ(::mkfifo((Folder + "data/fifo").c_str(), 0600), 0);
    Show(Site);
    ASSERT_TRUE(PageHas("document.getElementById('styled')"));

    const auto Links = ReadWhileSwapping(Pane(), "dir/f.txt", Folder + "dir", Folder + "spare");
    EXPECT_EQ(Links.count("outside"), 0u);
    EXPECT_GT(Links.count("inside"), 0u);

    const auto Fifos =
        ReadWhileSwapping(Pane(), "data/f.txt", Folder + "data/f.txt", Folder + "data/fifo");
    EXPECT_EQ(Fifos.count("held"), 0u);
    EXPECT_GT(Fifos.count("file"), 0u);
    for (const auto& [Read, Count] : Fifos) {
        EXPECT_TRUE(Read == "file" || Read == "refused") << Read << " " << Count;
    }
}

} // namespace
