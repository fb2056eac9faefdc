#include "ui/main/HelpPages.h"

#include "tests/support/FileText.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/dialogs/DeleteConfirm.h"
#include "ui/dialogs/Options.h"
#include "ui/dialogs/PausedSites.h"
#include "ui/main/MainForm.h"
#include "ui/sites/SiteWizard3.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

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

} // namespace
