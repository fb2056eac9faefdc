/*
 * Drives the small dialogs, the clipboard listener and the help page lookup directly, then reads
 * back what they left in widgets and program-wide options. Those options are globals that outlive
 * a test, so the tests assign the ones they depend on before they build a window. The dialogs are
 * edited through their own widgets; most edits reach the globals on accept(), while one option of
 * the secret form changes at once. Callbacks count or collect into locals of the test, which shows
 * whether something was opened or reported.
 */
#include "foundation/GlobalOptions.h"
#include "platform/OpenUrl.h"
#include "sites/DownloadedFile.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/CBListener.h"
#include "ui/dialogs/News.h"
#include "ui/dialogs/Secret.h"
#include "ui/dialogs/Welcome.h"
#include "ui/main/HelpPages.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SmallWindows, WelcomeTakesTheAnswers) {
    ::UseDialup = true;
    ::DialProtection = 3;
    ::UseProxy = false;
    ::ProxyName = "old";
    TWelcome Welcome;
    // Load() brings the globals into the widgets, so it has to come after the assignments above.
    Welcome.Load();
    EXPECT_EQ(Welcome.windowTitle(), QStringLiteral("Welcome to Quillfen"));
    EXPECT_TRUE(Welcome.UseDialUp()->isChecked());
    EXPECT_FALSE(Welcome.Proxy()->isEnabled());
    Welcome.UsePermanent()->setChecked(true);
    Welcome.UseProxy()->setChecked(true);
    EXPECT_TRUE(Welcome.Proxy()->isEnabled());
    Welcome.Proxy()->setText(QStringLiteral("proxy.example"));
    Welcome.Port()->setText(QStringLiteral("3128"));
    Welcome.accept();
    EXPECT_FALSE(::UseDialup);
    // Choosing the permanent connection resets the protection, here from 3 to 0.
    EXPECT_EQ(::DialProtection.load(), 0);
    EXPECT_TRUE(::UseProxy);
    EXPECT_EQ(::ProxyName, "proxy.example");
    EXPECT_EQ(::ProxyPort, "3128");

    // Dial-up kept: the protection stays; no proxy: its fields stay.
    ::DialProtection = 2;
    Welcome.Load();
    // The first accept() left UseDialup false and UseProxy true, so this choice and the next one
    // both reverse a stored option.
    Welcome.UseDialUp()->setChecked(true);
    Welcome.UseProxy()->setChecked(false);
    Welcome.Proxy()->setText(QStringLiteral("ignored"));
    Welcome.accept();
    EXPECT_EQ(::DialProtection.load(), 2);
    EXPECT_EQ(::ProxyName, "proxy.example");
}

TEST(SmallWindows, AboutOpensTheDeveloperFormFromTheSecondDoubleClick) {
    testsupport::TRecordedMessages Boxes;
    int Opened = 0;
    TAbout About(Boxes, [&] { ++Opened; });
    // A child widget counts as visible only once its window is shown, so the label checks at the
    // end depend on this call.
    About.show();
    EXPECT_EQ(About.windowTitle(), QStringLiteral("About Quillfen"));
    EXPECT_EQ(About.Product()->text(), QStringLiteral("Quillfen"));
    EXPECT_TRUE(About.Version()->text().startsWith(QStringLiteral("Version ")));
    About.ProductDblClick();
    EXPECT_EQ(Opened, 0);
    About.ProductDblClick();
    EXPECT_EQ(Opened, 1);
    // The count does not start over after the form has opened: double clicks 1, 2 and 3 give 0, 1
    // and 2 openings.
    About.ProductDblClick();
    EXPECT_EQ(Opened, 2);
    // Without a product page or support address from the build, their labels
    // are hidden.
    EXPECT_EQ(About.Link()->isVisible(), !TAbout::ProductPage().isEmpty());
    EXPECT_EQ(About.EMail()->isVisible(), !TAbout::SupportAddress().isEmpty());
}

TEST(SmallWindows, SecretShowsAndSetsTheOptions) {
    ::VerboseLog = true;
    DontDeleteTempFiles = false;
    TSecret Secret;
    Secret.show();
    EXPECT_TRUE(Secret.VerboseLog()->isChecked());
    Secret.VerboseLog()->setChecked(false);
    Secret.DontDelete()->setChecked(true);
    // This box writes its option as soon as it is toggled, whereas the verbose log waits for
    // accept().
    EXPECT_TRUE(DontDeleteTempFiles.load());
    EXPECT_TRUE(::VerboseLog);
    Secret.accept();
    EXPECT_FALSE(::VerboseLog);
    Secret.DontDelete()->setChecked(false);
    EXPECT_FALSE(DontDeleteTempFiles.load());
}

TEST(SmallWindows, ClipboardListenerListensOnce) {
    TCBListener Listener;
    int Changes = 0;
    Listener.SetOnChange([&] { ++Changes; });
    QClipboard* Clipboard = QGuiApplication::clipboard();
    Clipboard->setText(QStringLiteral("before"));
    EXPECT_EQ(Changes, 0);
    Listener.SetActive(true);
    // A repeated activation must not connect a second time, or the one copy below would be counted
    // twice.
    Listener.SetActive(true);
    Clipboard->setText(QStringLiteral("https://example.org/"));
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Listener.GetText(), "https://example.org/");
    Listener.SetActive(false);
    Clipboard->setText(QStringLiteral("after"));
    EXPECT_EQ(Changes, 1);
}

TEST(SmallWindows, HelpPagesByTopic) {
    const std::string Folder = testsupport::MakeTempFolder("program");
    std::filesystem::create_directories(Folder + "help");
    testsupport::WriteFileText(Folder + "help/topic-15.html", "main window");
    EXPECT_EQ(HelpPageFor(Folder, 15), Folder + "help/topic-15.html");
    // A topic with no page of its own falls back to the index. The index is not written here, so
    // its path is returned without the file having to exist.
    EXPECT_EQ(HelpPageFor(Folder, 10000), Folder + "help/index.html");
    EXPECT_EQ(HelpPageFor(Folder, 0), Folder + "help/index.html");
}

// The news window steps through its pages in its own browser.
TEST(SmallWindows, NewsStepsThroughItsPages) {
    std::vector<std::string> Opened;
    platform::SetOpenUrlRunner([&](const std::string&, const std::vector<std::string>& Args) {
        Opened.insert(Opened.end(), Args.begin(), Args.end());
        return true;
    });
    ::Usebrowser = true;
    const std::string Folder = testsupport::MakeTempFolder("news");
    TNews News;
    for (const char* Name : {"a.html", "b.html"}) {
        testsupport::WriteFileText(Folder + Name, "<p>news</p>");
        News.Pages().push_back("file://" + Folder + Name);
    }
    News.ShowPage(0);
    EXPECT_EQ(News.Current(), 0);
    EXPECT_FALSE(News.Prev()->isEnabled());
    EXPECT_TRUE(News.Next()->isEnabled());
    News.Next()->click();
    EXPECT_EQ(News.Current(), 1);
    EXPECT_TRUE(News.Prev()->isEnabled());
    EXPECT_FALSE(News.Next()->isEnabled());
    // With two pages the last index is 1, so 2 is out of range and the current page stays.
    News.ShowPage(2);
    EXPECT_EQ(News.Current(), 1);
    EXPECT_TRUE(Opened.empty());
    // The runner refers to the local Opened, so it must be replaced before that vector goes away.
    platform::SetOpenUrlRunner({});
}

} // namespace
