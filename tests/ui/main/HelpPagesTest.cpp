#include "ui/main/HelpPages.h"

#include "sites/Site.h"
#include "sites/SiteList.h"
#include "tests/support/FileText.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/controls/HelpTopic.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/dialogs/DeleteConfirm.h"
#include "ui/dialogs/Options.h"
#include "ui/dialogs/PausedSites.h"
#include "ui/main/MainForm.h"
#include "ui/sites/FilterEditor.h"
#include "ui/sites/SiteWizard3.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Resources() {
    return std::string(std::getenv("TARNWICK_RESOURCES")) + "/";
}

// The links of a page.
std::set<std::string> LinksOf(const std::string& Page) {
    const std::string Text = testsupport::ReadFileText(Page);
    const std::string Start = "href=\"";
    std::set<std::string> Links;
    for (std::size_t At = Text.find(Start); At != std::string::npos;
         At = Text.find(Start, At + 1)) {
        const std::size_t From = At + Start.size();
        const std::size_t End = Text.find('"', From);
        if (End != std::string::npos)
            Links.insert(Text.substr(From, End - From));
    }
    return Links;
}

// Every help topic the program opens: each window's F1 and Help button,
// each page of the site wizard, and the Help buttons of the message boxes.
std::set<int> TopicsInUse() {
    std::set<int> Topics{TMainForm::HelpContext,      TOptions::HelpContext,
                         TOptions::PortHelpContext,   TOptions::BrowseHelpContext,
                         TDeleteConfirm::HelpContext, TPausedSites::HelpContext};
    testsupport::TRecordedMessages Messages;
    TSiteWizardForm Wizard(Messages);
    // Pages whose checks pass, so that every page can be opened.
    Wizard.URL->setText(QStringLiteral("http://site.test/"));
    Wizard.Name->setText(QStringLiteral("Site"));
    Wizard.Folder->setText(QStringLiteral("/sites/site/"));
    Wizard.MultiList->setChecked(true);
    Wizard.MultiURLList->setPlainText(QStringLiteral("http://site.test/"));
    QTabWidget* Pages = Wizard.PageControl1;
    for (int Page = 0; Page < Pages->count(); ++Page) {
        Pages->setTabVisible(Page, true);
        Pages->setCurrentIndex(Page);
        EXPECT_EQ(Pages->currentIndex(), Page);
        Topics.insert(Wizard.PageHelpTopic());
    }
    // The Address page when editing and when importing; the URL generator,
    // the filter editor; the message boxes about a read-only site, a site
    // that is downloading, a full download and a browser that would not
    // start.
    Topics.insert({1150, 1160, 1310, 2060, 1270, 10010, 10070, 10000});
    // Topic 0 is the contents itself.
    Topics.erase(0);
    return Topics;
}

// Each topic opens a page of its own, which exists, is listed on the
// contents page and leads back to it; every link of the help leads to a
// page that exists.
TEST(HelpPages, EveryTopicHasItsOwnPageListedInTheContents) {
    const std::string Folder = Resources() + "help/";
    const std::string Contents = Folder + "index.html";
    EXPECT_EQ(HelpPageFor(Resources(), 0), Contents);
    const std::set<std::string> Listed = LinksOf(Contents);
    const std::set<int> Topics = TopicsInUse();
    EXPECT_GE(Topics.size(), 20u);
    for (const int Topic : Topics) {
        const std::string Page = HelpPageFor(Resources(), Topic);
        EXPECT_NE(Page, Contents) << Topic;
        ASSERT_TRUE(fs::is_regular_file(Page)) << Topic;
        const std::string Name = fs::path(Page).filename().string();
        EXPECT_EQ(Listed.count(Name), 1u) << Name;
        EXPECT_EQ(LinksOf(Page).count("index.html"), 1u) << Name;
    }
    for (const auto& Entry : fs::directory_iterator(Folder)) {
        if (Entry.path().extension() != ".html")
            continue;
        for (const std::string& Link : LinksOf(Entry.path().string()))
            EXPECT_TRUE(fs::is_regular_file(Folder + Link))
                << Entry.path().filename().string() << " -> " << Link;
    }
}

// The topics F1 opened, while the test runs.
struct HelpKeys : ::testing::Test {
    HelpKeys() {
        SetHelpHandler([this](int Topic) { Topics.push_back(Topic); });
    }
    ~HelpKeys() override { SetHelpHandler({}); }

    // F1 pressed in Window, where the keyboard is.
    void PressF1(QWidget& Window) {
        Window.show();
        Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        QWidget* Focus = Window.focusWidget() != nullptr ? Window.focusWidget() : &Window;
        QTest::keyClick(Focus, Qt::Key_F1);
    }

    std::vector<int> Topics;
    testsupport::TRecordedMessages Messages;
};

// F1 in every dialog opens the page its Help button opens.
TEST_F(HelpKeys, F1InADialogOpensItsPage) {
    const struct {
        const char* Name;
        std::function<std::unique_ptr<QDialog>(TMessageBoxes&)> Make;
        int Topic;
    } Cases[] = {
        {"options", [](TMessageBoxes& B) { return std::make_unique<TOptions>(B); },
         TOptions::HelpContext},
        {"paused sites", [](TMessageBoxes& B) { return std::make_unique<TPausedSites>(B); },
         TPausedSites::HelpContext},
        {"delete", [](TMessageBoxes&) { return std::make_unique<TDeleteConfirm>(); },
         TDeleteConfirm::HelpContext},
        {"filter editor", [](TMessageBoxes& B) { return std::make_unique<TFilterEditorForm>(B); },
         2060},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Topics.clear();
        const std::unique_ptr<QDialog> Dialog = Case.Make(Messages);
        PressF1(*Dialog);
        EXPECT_EQ(Topics, std::vector<int>{Case.Topic});
        // The dialog stays open.
        EXPECT_TRUE(Dialog->isVisible());
    }

    // A message box with a page of its own.
    Topics.clear();
    TScreenMessageBoxes Boxes;
    Boxes.Show({TMessageKind::Warning, "Busy", TMessageButtons::Ok, 10010}, {});
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(Box, nullptr);
    PressF1(*Box);
    EXPECT_EQ(Topics, std::vector<int>{10010});
}

// F1 on each page of the site wizard opens that page's topic.
TEST_F(HelpKeys, F1OnEachWizardPageOpensThatPage) {
    TSiteWizardForm Wizard(Messages);
    TSiteList Sites;
    Sites.AddDefaultCategories();
    TSite* Site = Sites.AddSite();
    Wizard.PrepareNewSite(*Site, 4);
    Wizard.URL->setText(QStringLiteral("http://site.test/"));
    Wizard.MultiList->setChecked(true);
    Wizard.MultiURLList->setPlainText(QStringLiteral("http://site.test/"));
    QTabWidget* Pages = Wizard.PageControl1;
    std::vector<int> Expected;
    for (int Page = 0; Page < Pages->count(); ++Page) {
        if (!Pages->isTabVisible(Page))
            continue;
        Pages->setCurrentIndex(Page);
        ASSERT_EQ(Pages->currentIndex(), Page);
        Expected.push_back(Wizard.PageHelpTopic());
        PressF1(Wizard);
    }
    EXPECT_EQ(Topics, Expected);
    // The list page and the Address page of a new site are among them.
    EXPECT_NE(std::find(Topics.begin(), Topics.end(), 1320), Topics.end());
    EXPECT_NE(std::find(Topics.begin(), Topics.end(), 1100), Topics.end());
}

} // namespace
