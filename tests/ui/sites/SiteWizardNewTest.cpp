/*
 * Takes new and imported sites through the wizard: what it proposes from the typed address, what
 * OK refuses, how the pages are visited, and what is written in the end. The wizard edits a
 * working copy, so the real site is read after the operation has finished. The fixture points the
 * global DefaultRoot at a temporary folder, and tests with a table make a wizard per row so that
 * typed text and recorded messages do not carry over. Closing a form that holds typed text raises
 * a question, so such tests set the answer Yes beforehand.
 */
#include "tests/ui/sites/WizardSupport.h"

#include "foundation/CmdMgr.h"
#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "sites/WebAction.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"
#include "tests/ui/WidgetTesting.h"
#include "ui/controls/SpinTime.h"
#include "ui/sites/BrowserWizard.h"
#include "ui/sites/CategoryChooser.h"
#include "ui/sites/FilterRulesPage.h"
#include "ui/sites/UpdateDetails.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <filesystem>

namespace {

using testsupport::TagOf;

// New sites get their folders under a default root of the test's own.
struct NewSite : ::testing::Test {
    // The global is set after Setup has been built, so the wizard has to read it when it proposes
    // a folder, not when it is constructed. Root ends in a slash, as names are appended to it
    // directly.
    NewSite() {
        Root = testsupport::MakeTempFolder("Sites");
        DefaultRoot = Root;
    }
    // Cleared so that the temporary root does not leak into tests that follow in the same process.
    ~NewSite() override { DefaultRoot.clear(); }
    // The wizard is prepared before it is shown, and shown as the active window because tests ask
    // for the keyboard focus.
    void Open(int Kind) {
        Site = Setup.Sites.AddSite();
        Setup.Form.PrepareNewSite(*Site, Kind);
        testsupport::ShowActive(Setup.Form);
    }
    // The keys go one by one to a field that has the focus, so the proposals pass through the
    // partial texts as they do for a user.
    void Type(QLineEdit* Edit, const QString& Text) {
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
    }

    std::string Root;
    testsupport::TWizardSetup Setup;
    TSiteWizardForm& Form = Setup.Form;
    TSite* Site = nullptr;
};

TEST_F(NewSite, TheNameFollowsTheAddressAndTheFolderTheNameUntilTypedInto) {
    // The folder needs a file in it to count as taken; an empty one of that name would be used as
    // it is.
    std::filesystem::create_directory(Root + "Example");
    testsupport::WriteFileText(Root + "Example/index.html", "a copy");
    Open(0);
    EXPECT_EQ(Form.windowTitle(), "New Site");
    EXPECT_TRUE(Form.URL->hasFocus());
    Type(Form.URL, QStringLiteral("http://www.example.com/"));
    EXPECT_EQ(Form.Name->text(), "Example");
    // The folder of that name exists already.
    EXPECT_EQ(Form.Folder->text().toStdString(), Root + "Example(2)");
    // Typing into Name ends its link to the address but not the folder's link to the name: the
    // folder follows to "Mine", and the next address leaves the name alone. Typing into Folder
    // ends that second link as well.
    Type(Form.Name, QStringLiteral("Mine"));
    EXPECT_EQ(Form.Folder->text().toStdString(), Root + "Mine");
    Type(Form.URL, QStringLiteral("http://www.other.com/"));
    EXPECT_EQ(Form.Name->text(), "Mine");
    Type(Form.Folder, QStringLiteral("/elsewhere/mine"));
    Type(Form.Name, QStringLiteral("Yours"));
    EXPECT_EQ(Form.Folder->text(), "/elsewhere/mine");

    Form.OK->click();
    std::string Path;
    EXPECT_TRUE(Form.Finish(Form.result(), Path));
    EXPECT_EQ(Site->Name(), "Yours");
    // The stored folder gets a closing slash that was not typed.
    EXPECT_EQ(Site->Folder(), "/elsewhere/mine/");
    EXPECT_EQ(Site->StartURL(), "http://www.other.com/");
}

// The name and the folder follow the address as it is typed, a bare host
// as well as a full address; the folder reads as the name (a port's ":"
// and a typed "/" make no other address and no nested folders).
TEST_F(NewSite, TheProposalFollowsTheAddressAsTypedAndReadsAsTheName) {
    struct TCase {
        const char* Address;
        const char* Name; // typed after the address; null for none
        const char* ProposedName;
        const char* Folder;
    };
    const TCase Cases[] = {
        {"127.0.0.1:18181", nullptr, "127.0.0.1:18181", "127.0.0.1_18181"},
        {"http://127.0.0.1:18181/", nullptr, "127.0.0.1:18181", "127.0.0.1_18181"},
        {"www.example.com", nullptr, "Example", "Example"},
        {"http://a.test/", "News/Sport", "News/Sport", "News_Sport"},
        {"http://a.test/", "..", "..", "_"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Address);
        // A fresh wizard per row, because a name typed in one row would stop the proposals in the
        // next.
        testsupport::TWizardSetup Own;
        TSite* New = Own.Sites.AddSite();
        Own.Form.PrepareNewSite(*New, 0);
        testsupport::ShowActive(Own.Form);
        Own.Form.URL->setFocus();
        QTest::keyClicks(Own.Form.URL, QString::fromLatin1(Case.Address));
        if (Case.Name != nullptr) {
            Own.Form.Name->setFocus();
            Own.Form.Name->selectAll();
            QTest::keyClicks(Own.Form.Name, QString::fromLatin1(Case.Name));
        }
        EXPECT_EQ(Own.Form.Name->text().toStdString(), Case.ProposedName);
        EXPECT_EQ(Own.Form.Folder->text().toStdString(), Root + Case.Folder);
        Own.Messages.Answers = {TMessageAnswer::Yes};
        Own.Form.done(QDialog::Rejected);
    }
}

// A folder of the proposed name that holds nothing is used as it is; with
// no name yet nothing is proposed (not the default root, numbered).
TEST_F(NewSite, AnEmptyFolderOfTheNameIsUsedNotNumberedAround) {
    std::filesystem::create_directory(Root + "Example");
    Open(0);
    EXPECT_EQ(Form.Folder->text(), "");
    Type(Form.URL, QStringLiteral("http://www.example.com/"));
    EXPECT_EQ(Form.Folder->text().toStdString(), Root + "Example");
    // Nor is the default root made before a site needs it.
    const std::string Missing = Root + "not-yet/";
    // The root is changed while the form is open, and the next change of the name picks it up. The
    // fixture's destructor clears it.
    DefaultRoot = Missing;
    Type(Form.Name, QStringLiteral("Other"));
    EXPECT_EQ(Form.Folder->text().toStdString(), Missing + "Other");
    EXPECT_FALSE(std::filesystem::exists(Missing));
}

// A second site of a host already in the list gets a name and a folder of
// its own, whether the first site's folder is there yet, empty or filled.
TEST_F(NewSite, ASecondSiteOfTheSameHostIsNumberedAroundTheFirst) {
    // The first site's folder in three states on disk. The expected result is the same for all,
    // which for Missing means that the folders of listed sites are looked at and not just the
    // disk.
    enum class TFirstFolder { Missing, Empty, Filled };
    for (const TFirstFolder State :
         {TFirstFolder::Missing, TFirstFolder::Empty, TFirstFolder::Filled}) {
        SCOPED_TRACE(static_cast<int>(State));
        // A new root per state, so a folder made in an earlier round is not found in the next.
        Root = testsupport::MakeTempFolder("Sites");
        DefaultRoot = Root;
        testsupport::TWizardSetup Own;
        TSite* First = Own.Sites.AddSite();
        First->SetName("127.0.0.1:18181");
        First->SetFolder(Root + "127.0.0.1_18181/");
        // Filled needs the folder as well, so it passes through both conditions.
        if (State != TFirstFolder::Missing)
            std::filesystem::create_directory(Root + "127.0.0.1_18181");
        if (State == TFirstFolder::Filled)
            testsupport::WriteFileText(Root + "127.0.0.1_18181/index.html", "a copy");
        TSite* Second = Own.Sites.AddSite();
        Own.Form.PrepareNewSite(*Second, 0);
        testsupport::ShowActive(Own.Form);
        Own.Form.URL->setFocus();
        QTest::keyClicks(Own.Form.URL, QStringLiteral("http://127.0.0.1:18181/files.html"));
        EXPECT_EQ(Own.Form.Name->text().toStdString(), "127.0.0.1:18181(2)");
        EXPECT_EQ(Own.Form.Folder->text().toStdString(), Root + "127.0.0.1_18181(2)");
        Own.Form.OK->click();
        std::string Path;
        EXPECT_TRUE(Own.Form.Finish(Own.Form.result(), Path));
        EXPECT_EQ(Second->Name(), "127.0.0.1:18181(2)");
        EXPECT_EQ(Second->Folder(), Root + "127.0.0.1_18181(2)/");

        // Both are still there, each in the site tree, after a restart (the
        // sites file takes a site of a folder already read for that site).
        for (TSite* Site : {First, Second})
            Own.Sites.AddSiteNode(Own.Sites.SiteTree(), Own.Sites.RootCategory(), Site);
        const std::string File = testsupport::MakeTempFolder() + "Sites.dat";
        Own.Sites.SaveToFile(File);
        TSiteList Again;
        Again.LoadFromFile(File);
        // Equal folders would make the reader take both entries for one site and give 1 here.
        ASSERT_EQ(Again.Count(), 2);
        for (int Index = 0; Index < 2; ++Index)
            EXPECT_NE(TSiteList::FindSiteNode(Again.SiteTree(), Again.Sites(Index)), nullptr);
        EXPECT_EQ(Again.Sites(1)->Name(), "127.0.0.1:18181(2)");
    }
}

// Leaves the Address page of a new site's wizard with Address and Folder
// typed in, then OK on another page. Problem null: OK is taken without a
// word, the address shown as Taken (when given). Otherwise the Address page
// comes back with the message that begins with Problem, the focus in Focus,
// and a second OK is refused too.
void ExpectAddressPage(const std::string& Address, const std::string& Folder, const char* Problem,
                       const char* Focus, const char* Taken = nullptr) {
    testsupport::TWizardSetup Own;
    TSiteWizardForm& F = Own.Form;
    F.PrepareNewSite(*Own.Sites.AddSite(), 0);
    testsupport::ShowActive(F);
    // The address is set first, so that whatever it proposes is overwritten by the name and folder
    // given after it.
    F.URL->setText(QString::fromStdString(Address));
    F.Name->setText(QStringLiteral("A"));
    F.Folder->setText(QString::fromStdString(Folder));
    // Emptied so that the counts below cover what happens from here on.
    Own.Messages.Shown.clear();
    // Another page can be looked at first; OK checks the Address page.
    F.PageControl1->setCurrentWidget(F.PageAdvanced);
    EXPECT_EQ(F.PageControl1->currentWidget(), F.PageAdvanced);
    F.OK->click();
    if (Problem == nullptr) {
        EXPECT_EQ(Own.Messages.Shown, std::vector<std::string>{});
        EXPECT_EQ(F.result(), QDialog::Accepted);
        if (Taken != nullptr) {
            EXPECT_EQ(F.URL->text().toStdString(), Taken);
        }
    } else {
        EXPECT_EQ(F.PageControl1->currentWidget(), F.PageName);
        ASSERT_EQ(Own.Messages.Shown.size(), 1u);
        // Compares the beginning, so a row can give a short start of a long message.
        EXPECT_EQ(Own.Messages.Shown[0].substr(0, std::string(Problem).size()), Problem);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), Focus);
        F.OK->click();
        EXPECT_TRUE(F.isVisible());
    }
    Own.Messages.Answers = {TMessageAnswer::Yes};
    // A refused form is still open and asks before closing; the Yes lets reject() through.
    F.reject();
}

// Only an http or https address with a server name is taken; a bare host
// name gets "http://" in front; anything else keeps the Address page with
// the reason.
TEST_F(NewSite, TheStartAddressMustBeAWebAddressWithAServer) {
    const struct {
        const char* Typed;
        const char* Taken;   // the address after the check; null when refused
        const char* Problem; // the start of the message
    } Cases[] = {
        {"htp:/bad", nullptr,
         "Only web addresses can be downloaded: the address must begin with "
         "http:// or https://, and \"htp:\" is not a web address."},
        {"ftp://files.test/", nullptr, "Only web addresses can be downloaded"},
        {"javascript:alert(1)", nullptr, "Only web addresses can be downloaded"},
        {"http:/bad", nullptr, "The address must have \"//\" and a server name after \"http:\""},
        {"http://", nullptr, "The address has no server name"},
        {"https://:8080/a", nullptr, "The address has no server name"},
        {"http://user@/a", nullptr, "The address has no server name"},
        {"http://bad host/", nullptr, "The server name \"bad host\" contains characters"},
        {"www.example.com", "http://www.example.com", nullptr},
        {"example.com:8080/a", "http://example.com:8080/a", nullptr},
        {"127.0.0.1:8080", "http://127.0.0.1:8080", nullptr},
        {"HTTPS://Example.com/", "HTTPS://Example.com/", nullptr},
        {"  http://a.test/x  ", "http://a.test/x", nullptr},
        {"http://[::1]:8080/", "http://[::1]:8080/", nullptr},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Typed);
        // The folder is a good one in all rows, so a refusal can come from the address alone.
        ExpectAddressPage(Case.Typed, Root + "a", Case.Problem, "URL", Case.Taken);
    }
}

// A folder that would copy the site over the whole disk, the home folder or
// the program's own data is refused with its own reason.
TEST_F(NewSite, FoldersThatHoldMoreThanTheSiteAreRefused) {
    const std::string Home = testsupport::CurrentHome();
    // DataFolder is a global, so its value is kept and put back after the loop. A failed ASSERT in
    // ExpectAddressPage returns from that function alone, so the restoring line is still reached.
    const std::string SavedData = DataFolder;
    DataFolder = Home + ".local/share/Siteloom/";
    // Home is tried with and without its closing slash. The data folder is refused together with a
    // folder inside it, whereas home is refused just for itself: the last two rows lie under it
    // and are taken. "//" is refused as a bad name, not as the root.
    const struct {
        std::string Folder;
        const char* Problem; // null: taken
    } Cases[] = {
        {"/", "A site cannot be copied into the root folder \"/\""},
        {"//", "The folder name contains illegal characters"},
        {Home, "A site cannot be copied into your home folder itself"},
        {Home.substr(0, Home.size() - 1), "A site cannot be copied into your home folder itself"},
        {DataFolder, "A site cannot be copied into the program's data folder"},
        {DataFolder + "html", "A site cannot be copied into the program's data folder"},
        {"relative/a", "The folder must be a full path, starting with /"},
        {Home + "Siteloom/Example", nullptr},
        {Home + ".local/share/Other", nullptr},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Folder);
        ExpectAddressPage("http://a.test/", Case.Folder, Case.Problem, "Folder");
    }
    DataFolder = SavedData;
}

TEST_F(NewSite, EachKindPresetsItsPages) {
    struct Case {
        int Kind;
        bool ListPage, FormPage, Single, NoReParse;
    };
    // Kinds 3, 4 and 5 start with the single page range; 4 adds the page for the address list and
    // 5 the page for the form. Kind 2 sets NoReParse, and kind 0 presets none of these.
    for (const Case& Each :
         {Case{0, false, false, false, false}, Case{2, false, false, false, true},
          Case{3, false, false, true, false}, Case{4, true, false, true, false},
          Case{5, false, true, true, false}}) {
        SCOPED_TRACE(Each.Kind);
        testsupport::TWizardSetup Own;
        TSite* Made = Own.Sites.AddSite();
        Own.Form.PrepareNewSite(*Made, Each.Kind);
        QTabWidget* Pages = Own.Form.PageControl1;
        EXPECT_EQ(Pages->isTabVisible(Pages->indexOf(Own.Form.PageListOfURLs)), Each.ListPage);
        EXPECT_EQ(Pages->isTabVisible(Pages->indexOf(Own.Form.PageFormFilling)), Each.FormPage);
        // The login, the one-off time and the updates are set here.
        for (QWidget* Page :
             {Own.Form.PageAuthentication, Own.Form.PageSchedule, Own.Form.PageUpdating})
            EXPECT_TRUE(Pages->isTabVisible(Pages->indexOf(Page)));
        EXPECT_EQ(Own.Form.RangeSingle->isChecked(), Each.Single);
        EXPECT_EQ(Own.Form.NoReParse->isChecked(), Each.NoReParse);
        // The two options are opposites in the presets: kind 2 has NoReParse on and
        // ChangeExtensions off, the others the reverse.
        EXPECT_EQ(Own.Form.ChangeExtensions->isChecked(), !Each.NoReParse);
        // Kind 4 takes its addresses from a list, so the field for a single address is disabled.
        EXPECT_EQ(Own.Form.URL->isEnabled(), Each.Kind != 4);
        if (Each.Kind == 5) {
            EXPECT_EQ(Own.Form.URLLabel->text(), "Address of page containing the form to fill in");
        }
    }
}

TEST_F(NewSite, APageThatFailsItsCheckIsKeptOrShownAgainAndFocusesTheField) {
    struct Case {
        const char* Title;
        int Kind;
        std::function<void(TSiteWizardForm&)> Set;
        // A pointer to a member, because the table is built before a form exists; F.*Each.Page
        // turns it into the widget of that row's own form.
        QWidget* TSiteWizardForm::*Page;
        const char* Message;
        const char* Focus;
    };
    // Makes the Address page pass, so that a row can spoil one thing afterwards.
    const auto Valid = [](TSiteWizardForm& F) {
        F.URL->setText(QStringLiteral("http://a.test/"));
        F.Name->setText(QStringLiteral("A"));
        F.Folder->setText(QStringLiteral("/sites/a"));
    };
    const Case Cases[] = {
        {"no address", 0, [&](TSiteWizardForm& F) { Valid(F), F.URL->clear(); },
         &TSiteWizardForm::PageName, "You must enter a web address for the site", "URL"},
        {"no name", 0, [&](TSiteWizardForm& F) { Valid(F), F.Name->clear(); },
         &TSiteWizardForm::PageName, "You must enter a name for the site", "Name"},
        {"bad folder", 0,
         [&](TSiteWizardForm& F) { Valid(F), F.Folder->setText(QStringLiteral("/a:b")); },
         &TSiteWizardForm::PageName, "The folder name contains illegal characters", "Folder"},
        {"no folder", 0, [&](TSiteWizardForm& F) { Valid(F), F.Folder->clear(); },
         &TSiteWizardForm::PageName, "You must enter a folder for the site", "Folder"},
        {"relative folder", 0,
         [&](TSiteWizardForm& F) { Valid(F), F.Folder->setText(QStringLiteral("sites/a")); },
         &TSiteWizardForm::PageName, "The folder must be a full path, starting with /", "Folder"},
        {"no list file", 4,
         [](TSiteWizardForm& F) {
             F.MultiFile->setChecked(true);
             F.MultiFileName->clear();
         },
         &TSiteWizardForm::PageListOfURLs, "You must enter a filename to read addresses from.",
         "MultiFileName"},
        {"an empty list", 4,
         [](TSiteWizardForm& F) {
             F.MultiList->setChecked(true);
             F.MultiURLList->clear();
         },
         &TSiteWizardForm::PageListOfURLs, "You must enter at least one URL in the list box.",
         "MultiURLList"},
        {"a broken expression", 0,
         [](TSiteWizardForm& F) {
             F.Filters->AdvancedFilter()->click();
             F.Filters->AdvancedExpression()->setText(QStringLiteral("1 and ("));
         },
         &TSiteWizardForm::PageFilters, "Error in expression: ", "FilterList"},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Title);
        testsupport::TWizardSetup Own;
        TSite* Made = Own.Sites.AddSite();
        TSiteWizardForm& F = Own.Form;
        F.PrepareNewSite(*Made, Each.Kind);
        testsupport::ShowActive(F);
        QWidget* Page = F.*Each.Page;
        // Filled in before the row's own change, so that the fault set by Each.Set is the one left
        // for the check to find.
        Valid(F);
        F.PageControl1->setCurrentWidget(Page);
        ASSERT_EQ(F.PageControl1->currentWidget(), Page);
        Own.Messages.Shown.clear();
        Each.Set(F);
        F.PageControl1->setCurrentWidget(F.PageAdvanced);
        // The pages of the addresses can be left as they are, to look at
        // the others first; OK checks them and shows the page refused.
        const bool AtOK = Page == F.PageName || Page == F.PageListOfURLs;
        // PageFilters skips this block: its refusal has already come from the page change above,
        // and an OK here would add a second message before the count of one is checked.
        if (AtOK) {
            EXPECT_EQ(F.PageControl1->currentWidget(), F.PageAdvanced);
            EXPECT_TRUE(Own.Messages.Shown.empty());
            F.OK->click();
        }
        EXPECT_EQ(F.PageControl1->currentWidget(), Page);
        ASSERT_EQ(Own.Messages.Shown.size(), 1u);
        EXPECT_EQ(Own.Messages.Shown[0].substr(0, std::string(Each.Message).size()), Each.Message);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), Each.Focus);
        // OK runs the same check.
        F.OK->click();
        EXPECT_TRUE(F.isVisible());
        // Two, because the first refusal, from leaving the page or from OK, is still in the list.
        EXPECT_EQ(Own.Messages.Shown.size(), 2u);
        Own.Messages.Answers = {TMessageAnswer::Yes};
        F.reject();
    }
}

TEST_F(NewSite, ATimeWithoutADayAsksAndNoStaysOnThePage) {
    Site = Setup.Sites.AddSite();
    Form.PrepareImportSite(*Site);
    testsupport::ShowActive(Form);
    QTabWidget* Pages = Form.PageControl1;
    Pages->setCurrentWidget(Form.PageSchedule);
    Form.SchedNow->setChecked(true);
    // With SchedNow chosen there is no day for this time to apply to, which is the combination the
    // page asks about.
    Form.SchedTime->SetValue(600);
    Setup.Messages.Answers = {TMessageAnswer::No};
    Pages->setCurrentWidget(Form.PageAdvanced);
    EXPECT_EQ(Pages->currentWidget(), Form.PageSchedule);
    EXPECT_EQ(Setup.Messages.Shown.back(),
              "You have set a time but not a day.  Click Yes to proceed, No to go back");
    // Asked once per change: leaving again goes.
    Pages->setCurrentWidget(Form.PageAdvanced);
    EXPECT_EQ(Pages->currentWidget(), Form.PageAdvanced);

    Pages->setCurrentWidget(Form.PageUpdating);
    Form.UpdSchedule->setChecked(true);
    Form.UpdDetails->UpdTime->SetValue(700);
    // Qt does not let setChecked(false) uncheck the chosen button of an auto-exclusive group, so
    // exclusiveness is switched off first to reach a state in which UpdDays is off.
    Form.UpdDetails->UpdDays->setAutoExclusive(false);
    Form.UpdDetails->UpdDays->setChecked(false);
    Setup.Messages.Answers = {TMessageAnswer::Yes};
    Pages->setCurrentWidget(Form.PageRange);
    EXPECT_EQ(Pages->currentWidget(), Form.PageRange);
    // One question from each of the two pages; leaving the schedule page again did not add a
    // third.
    EXPECT_EQ(Setup.Messages.Shown.size(), 2u);
}

TEST_F(NewSite, ImportOpensOnItsNoteAndWritesTheControlsAsCreated) {
    // For a new site a filled folder would lead to "Imported(2)". An import wants just such a
    // folder and takes it by its plain name.
    std::filesystem::create_directory(Root + "Imported");
    testsupport::WriteFileText(Root + "Imported/index.html", "a copy");
    Site = Setup.Sites.AddSite();
    std::string Path;
    testsupport::OnNextDialog([&](QWidget*) {
        EXPECT_EQ(Form.windowTitle(), "Import Site");
        EXPECT_EQ(Form.PageControl1->currentWidget(), Form.PageImport);
        EXPECT_EQ(Form.FileFolder->text(), "Folder containing downloaded site:");
        // The help topic belongs to the page in front and changes with it.
        EXPECT_EQ(Form.PageHelpTopic(), 1050);
        Form.PageControl1->setCurrentWidget(Form.PageName);
        EXPECT_EQ(Form.PageHelpTopic(), 1160);
        Form.URL->setText(QStringLiteral("http://www.imported.test/"));
        EXPECT_EQ(Form.Folder->text().toStdString(), Root + "Imported");
        Form.OK->click();
    });
    // ImportSite runs the dialog until it closes, so the controls are examined inside the callback
    // set before it.
    ASSERT_TRUE(Form.ImportSite(*Site, Path));
    EXPECT_EQ(Site->Name(), "Imported");
    EXPECT_EQ(Site->Folder(), Root + "Imported/");
    EXPECT_EQ(Site->PrimaryDepth(), -1);
    EXPECT_EQ(Site->MaxFileSize(), -1);
    EXPECT_EQ(Path, "");
    // Nothing was chosen on the Schedule and Update pages: the imported
    // site is neither planned nor updated by itself.
    EXPECT_EQ(Site->SchWhen(), 1);
    EXPECT_EQ(Site->GetUpdWhen(), 0);
    EXPECT_EQ(Site->ScheduleRefNo(), -1);
    // The written text is searched as well as the getters, and it is printed if the attribute
    // turns up.
    EXPECT_EQ(TagOf(*Site).find("updwhen=\"3\""), std::string::npos) << TagOf(*Site);
}

// The folder of an import must hold a site: OK names what is wrong and the
// dialog stays open.
TEST_F(NewSite, ImportRefusesAFolderThatIsMissingOrHoldsNoFiles) {
    // What the rows find on disk: Empty has a subfolder but no file, AFile is itself a file, Links
    // has a log in a subfolder and a symbolic link, and Deep has its one file two levels down.
    std::filesystem::create_directories(Root + "Empty/sub");
    testsupport::WriteFileText(Root + "AFile", "x");
    std::filesystem::create_directories(Root + "Links/Siteloom");
    testsupport::WriteFileText(Root + "Links/Siteloom/Log.log", "x");
    std::filesystem::create_symlink(Root + "AFile", Root + "Links/linked.html");
    std::filesystem::create_directories(Root + "Deep/a/b");
    testsupport::WriteFileText(Root + "Deep/a/b/page.html", "x");
    struct TCase {
        std::string Folder;
        std::string Refusal;
    };
    // Neither the log nor the link counts as a file of a site, so Links is refused like Empty. A
    // plain file in place of a folder gets the same message as a missing folder. Deep is taken, so
    // the search has to go below the top level.
    const TCase Cases[] = {
        {Root + "Missing", "The folder \"" + Root +
                               "Missing\" does not exist: choose the folder "
                               "that holds the downloaded site"},
        {Root + "AFile", "The folder \"" + Root +
                             "AFile\" does not exist: choose the folder "
                             "that holds the downloaded site"},
        {Root + "Empty", "The folder \"" + Root + "Empty\" holds no files to import"},
        {Root + "Links", "The folder \"" + Root + "Links\" holds no files to import"},
        {"relative", "The folder must be a full path, starting with /"},
        {Root + "Deep", ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Folder);
        testsupport::TWizardSetup Own;
        TSite* Imported = Own.Sites.AddSite();
        Own.Form.PrepareImportSite(*Imported);
        testsupport::ShowActive(Own.Form);
        // An import opens on its note, so the page with the address and the folder is brought to
        // the front first.
        Own.Form.PageControl1->setCurrentWidget(Own.Form.PageName);
        Own.Form.URL->setText(QStringLiteral("http://imported.test/"));
        Own.Form.Folder->setText(QString::fromStdString(Case.Folder));
        Own.Form.OK->click();
        if (Case.Refusal.empty()) {
            // front() is evaluated when the expectation fails, that is when Shown has an entry, so
            // it is not called on an empty list.
            EXPECT_TRUE(Own.Messages.Shown.empty()) << Own.Messages.Shown.front();
            EXPECT_EQ(Own.Form.result(), QDialog::Accepted);
        } else {
            ASSERT_EQ(Own.Messages.Shown.size(), 1u);
            EXPECT_EQ(Own.Messages.Shown[0], Case.Refusal);
            EXPECT_TRUE(Own.Form.isVisible());
            EXPECT_TRUE(Own.Form.Folder->hasFocus());
        }
        // Nothing is made by looking.
        EXPECT_FALSE(std::filesystem::exists(Root + "Missing"));
        Own.Messages.Answers = {TMessageAnswer::Yes};
        Own.Form.done(QDialog::Rejected);
    }
}

TEST_F(NewSite, EscapeAsksTheQuestionOfTheModeAndNoKeepsTheDialog) {
    Open(0);
    Type(Form.URL, QStringLiteral("www.typed.test"));
    // The typed address is what makes Escape ask; No leaves the form open.
    Setup.Messages.Answers = {TMessageAnswer::No};
    QTest::keyClick(&Form, Qt::Key_Escape);
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(Setup.Messages.Shown, std::vector<std::string>{"Exit without adding site?"});
    Setup.Messages.Answers = {TMessageAnswer::Yes};
    // Closing the window takes the same way out as Escape: with Yes it ends as Rejected.
    Form.close();
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Form.result(), QDialog::Rejected);
}

// Escape on a new site or an import left as it came up closes it: nothing
// would be lost.
TEST_F(NewSite, EscapeOnAnUntouchedFormClosesWithoutAsking) {
    for (const bool Import : {false, true}) {
        SCOPED_TRACE(Import);
        testsupport::TWizardSetup Own;
        TSite* Made = Own.Sites.AddSite();
        Import ? Own.Form.PrepareImportSite(*Made) : Own.Form.PrepareNewSite(*Made, 0);
        testsupport::ShowActive(Own.Form);
        // Sent to the focused child, as a real key press would be, so it has to find its way up to
        // the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(Own.Form.isVisible());
        EXPECT_EQ(Own.Form.result(), QDialog::Rejected);
        EXPECT_TRUE(Own.Messages.Shown.empty());
    }
}

// Ctrl+Tab steps through the pages the site's kind uses, and only those,
// before anything is typed; what was typed stays.
TEST_F(NewSite, CtrlTabVisitsOnlyThePagesOfTheKindBeforeAnAddressIsTyped) {
    // Both lists begin and end with PageName, so the walk has to wrap round. PageListOfURLs is
    // visited for kind 4 and skipped for kind 0.
    const struct {
        int Kind;
        std::vector<const char*> Pages;
    } Cases[] = {
        {0,
         {"PageName", "PageAuthentication", "PageRange", "PageFileTypes", "PageFilters",
          "PageSchedule", "PageUpdating", "PageAdvanced", "PageName"}},
        {4,
         {"PageName", "PageListOfURLs", "PageAuthentication", "PageRange", "PageFileTypes",
          "PageFilters", "PageSchedule", "PageUpdating", "PageAdvanced", "PageName"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Kind);
        testsupport::TWizardSetup Own;
        TSite* Made = Own.Sites.AddSite();
        TSiteWizardForm& F = Own.Form;
        F.PrepareNewSite(*Made, Case.Kind);
        testsupport::ShowActive(F);
        F.Name->setFocus();
        QTest::keyClicks(F.Name, QStringLiteral("Typed"));
        // The starting page is entered before a key is pressed, which is why Press begins at 1:
        // nine names for kind 0 mean eight presses.
        std::vector<std::string> Visited{
            F.PageControl1->currentWidget()->objectName().toStdString()};
        for (std::size_t Press = 1; Press < Case.Pages.size(); ++Press) {
            // The focus can move with the page, so it is asked for anew before the key; the form
            // takes the key when nothing has the focus.
            QWidget* Focus = QApplication::focusWidget();
            QTest::keyClick(Focus != nullptr ? Focus : &F, Qt::Key_Tab, Qt::ControlModifier);
            Visited.push_back(F.PageControl1->currentWidget()->objectName().toStdString());
        }
        EXPECT_EQ(Visited, std::vector<std::string>(Case.Pages.begin(), Case.Pages.end()));
        EXPECT_TRUE(Own.Messages.Shown.empty());
        EXPECT_EQ(F.Name->text(), QStringLiteral("Typed"));
        // OK still wants an address (or a list).
        F.PageControl1->setCurrentWidget(F.PageRange);
        F.OK->click();
        EXPECT_TRUE(F.isVisible());
        ASSERT_EQ(Own.Messages.Shown.size(), 1u);
        // Kind 4 is not asked for an address, as its address field is disabled; the empty list
        // stops it instead.
        if (Case.Kind == 0)
            EXPECT_EQ(Own.Messages.Shown[0], "You must enter a web address for the site");
        else
            EXPECT_EQ(Own.Messages.Shown[0], "You must enter at least one URL in the list box.");
        EXPECT_EQ(F.PageControl1->currentWidget(), Case.Kind == 4 ? F.PageListOfURLs : F.PageName);
        Own.Messages.Answers = {TMessageAnswer::Yes};
    }
}

// A null Folder leaves the folder unchecked, and an empty Check adds no further test. Name and
// Path are compared even when Added is false.
struct CommandCase {
    const char* Address;
    bool Added;
    const char* Name;
    const char* Folder;
    const char* Path;
    std::function<void(const TSite&)> Check;
};

TEST_F(NewSite, PageCommandsAddSitesWithTheirPresets) {
    const CommandCase Cases[] = {
        // The address takes the rest of the command, so it comes last.
        {"app://addsite?name=HTTPS://x.test&showdialog=false&treepath=%5CSites%5CNews%5C"
         "&url=http://x.test/",
         true, "x.test", nullptr, "\\Sites\\News\\",
         [](const TSite& S) { EXPECT_EQ(S.StartURL(), "http://x.test/"); }},
        {"app://addsitecopy?showdialog=no&name=Copy", true, "Copy", "Copy", "\\Sites",
         [](const TSite& S) {
             EXPECT_TRUE(S.NoReParse());
             EXPECT_FALSE(S.ChangeExtensions());
         }},
        {"app://addsitesinglepage?showdialog=false&url=http://www.single.test/", true, "Single",
         "Single", "\\Sites", [](const TSite& S) { EXPECT_EQ(S.PrimaryDepth(), 1); }},
        {"app://addsite?showdialog=false&name=Rel&folder=rel%2Fsite", false, "Rel", nullptr,
         "\\Sites", nullptr},
    };
    for (const CommandCase& Each : Cases) {
        SCOPED_TRACE(Each.Address);
        testsupport::TWizardSetup Own;
        // The site is a local object that is given the list, not one made with AddSite; the
        // command fills it in directly.
        TSite Made(&Own.Sites, 0);
        TCommand Command;
        Command.ReadURL(Each.Address, true);
        std::string Path;
        EXPECT_EQ(Own.Form.AddSiteByCommand(Made, Command, Path), Each.Added);
        EXPECT_EQ(Made.Name(), Each.Name);
        if (Each.Folder != nullptr) {
            EXPECT_EQ(Made.Folder(), Root + Each.Folder + "/");
        }
        EXPECT_EQ(Path, Each.Path);
        // The text group is set even for the refused command, so a refusal does not leave the site
        // without its file types.
        EXPECT_TRUE(Made.FileTypes().Has(TFileTypeGroup::Text));
        if (Each.Check)
            Each.Check(Made);
        // All rows switch the dialog off, with "false" or "no", so the form must have stayed
        // hidden.
        EXPECT_FALSE(Own.Form.isVisible());
    }
}

TEST_F(NewSite, ACommandWithTheDialogRunsTheNewSiteOperation) {
    TSite Made(&Setup.Sites, 0);
    TCommand Command;
    // Without showdialog the command opens the dialog, so the callback has to be waiting before
    // AddSiteByCommand is called.
    Command.ReadURL("app://addsite?url=http://www.shown.test/", true);
    std::string Path;
    testsupport::OnNextDialog([&](QWidget*) {
        EXPECT_EQ(Form.Name->text(), "Shown");
        Form.OK->click();
    });
    EXPECT_TRUE(Form.AddSiteByCommand(Made, Command, Path));
    EXPECT_EQ(Made.Folder(), Root + "Shown/");
}

} // namespace

namespace {

TEST_F(NewSite, TheCategoryPickedInTheTreeIsThePathReturned) {
    // News goes under the first node of the tree and Sports under News, which makes the path
    // expected at the end.
    TSiteTreeNode* News = Setup.Sites.AddCategoryNode(
        Setup.Sites.SiteTree(), Setup.Sites.SiteTree().First(), nullptr, "News");
    Setup.Sites.AddCategoryNode(Setup.Sites.SiteTree(), News, nullptr, "Sports");
    Site = Setup.Sites.AddSite();
    // The form has a tree of its own, so it is filled after the two categories have been added.
    Setup.Sites.FillCategoryTree(Form.CategoryTree(), Site, nullptr);
    Form.PrepareNewSite(*Site, 0);
    Form.resize(520, 520);
    testsupport::ShowActive(Form);
    Type(Form.URL, QStringLiteral("http://www.gardenclub.org/"));

    Form.Category->showPopup();
    QTreeView* Tree = Form.Category->TreeView();
    ASSERT_TRUE(Tree->isVisible());
    // The copy of "Sports" in the wizard's tree, picked in the open tree.
    const QModelIndexList Found =
        Tree->model()->match(Tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Sports"),
                             1, Qt::MatchExactly | Qt::MatchRecursive);
    // Without MatchRecursive the search would stay among the top rows and miss Sports; front()
    // below needs this one hit.
    ASSERT_EQ(Found.size(), 1);
    const QModelIndex Picked = Found.front();
    Tree->setCurrentIndex(Picked);

    // The screenshot: the Address page with the tree open over it.
    QPixmap Shot = Form.grab();
    {
        // grab() draws the form without the open list, which is a window of its own, so the list's
        // picture is painted in at the place where it stands on the screen.
        QWidget* Popup = Tree->window();
        QPainter Painter(&Shot);
        Painter.drawPixmap(Form.mapFromGlobal(Popup->mapToGlobal(QPoint(0, 0))), Popup->grab());
    }
    // The picture is written when the variable names a folder; with it unset the string is empty
    // and no file is made.
    const QString Shots = QString::fromLocal8Bit(qgetenv("TARNWICK_SCREENSHOTS"));
    if (!Shots.isEmpty()) {
        QDir().mkpath(Shots);
        EXPECT_TRUE(Shot.save(Shots + "/site-wizard.png"));
    }

    // Closing the list takes its current index as the choice, which the combo box then shows as
    // its text.
    Form.Category->hidePopup();
    EXPECT_EQ(Form.Category->currentText(), "Sports");
    Form.OK->click();
    std::string Path;
    ASSERT_TRUE(Form.Finish(Form.result(), Path));
    EXPECT_EQ(Path, "\\Sites\\News\\Sports\\");
    EXPECT_EQ(Site->Name(), "Gardenclub");
}

} // namespace

namespace {

TEST_F(NewSite, ALoginThatWorkedComesBackIntoTheForm) {
    Open(0);
    Form.URL->setText(QStringLiteral("http://members.test/"));
    Form.AuthLoginPage->setChecked(true);
    Form.AuthLoginURL->setText(QStringLiteral("http://members.test/login"));
    Form.AuthUsername->setText(QStringLiteral("me"));
    TAuthData Asked;
    // The handler gets the data gathered from the form by reference; what it writes there goes
    // back into the form when Success is set.
    Form.OnTestLogin = [&](TAuthData& Auth) {
        // Copied before the handler changes it, so Asked keeps what the form sent.
        Asked = Auth;
        Auth.Success = 1;
        Auth.LoginKind = TAuthData::LoginHTTP;
        Auth.Username = "member";
        Auth.Password = "secret";
    };
    Form.AuthTestClick();
    // With a login page chosen, that page comes first and the start address second. With the
    // starting page chosen, further down, there is one address and the second is empty.
    EXPECT_EQ(Asked.Address, "http://members.test/login");
    EXPECT_EQ(Asked.SecondAddress, "http://members.test/");
    EXPECT_EQ(Asked.Username, "me");
    EXPECT_EQ(Form.AuthUsername->text(), "member");
    EXPECT_EQ(Form.Authpassword->text(), "secret");
    EXPECT_TRUE(Form.ForceHTTPAuth->isChecked());

    // A login that failed changes nothing.
    Form.ForceHTTPAuth->setChecked(false);
    Form.AuthStartingPage->setChecked(true);
    // Success is not set here, so the changed user name must be thrown away.
    Form.OnTestLogin = [&](TAuthData& Auth) {
        Asked = Auth;
        Auth.Username = "other";
    };
    Form.AuthTestClick();
    EXPECT_EQ(Asked.Address, "http://members.test/");
    EXPECT_EQ(Asked.SecondAddress, "");
    EXPECT_EQ(Form.AuthUsername->text(), "member");
    EXPECT_FALSE(Form.ForceHTTPAuth->isChecked());
}

TEST_F(NewSite, TheFormToFillIsKeptUntilOK) {
    Open(5);
    Form.URL->setText(QStringLiteral("http://search.test/form"));
    // Captured by reference, so the same handler refuses the first time and accepts later.
    bool Accept = false;
    Form.OnFormFilling = [&](const TAuthData& Auth, TWAFormFiller& Filler) {
        EXPECT_EQ(Auth.Address, "http://search.test/form");
        Filler.URL = "http://search.test/find";
        return Accept;
    };
    Form.FormDetailsClick();
    // The handler wrote a URL but returned false, so its filler is dropped and the list stays
    // empty.
    EXPECT_EQ(Form.WorkSite()->WebActionList().Count(), 0);
    Accept = true;
    Form.FormDetailsClick();
    ASSERT_EQ(Form.WorkSite()->WebActionList().Count(), 1);
    // Not in the site before OK.
    EXPECT_EQ(Site->WebActionList().Count(), 0);
    // Details again edits the action the start address names.
    Form.FormDetailsClick();
    // Still one: the existing action is found through the start address and edited, and no second
    // one is added.
    EXPECT_EQ(Form.WorkSite()->WebActionList().Count(), 1);

    Form.Folder->setText(QStringLiteral("/sites/search"));
    Form.OK->click();
    std::string Path;
    ASSERT_TRUE(Form.Finish(Form.result(), Path));
    ASSERT_EQ(Site->WebActionList().Count(), 1);
    // The action is reached through the start address, so OK must have carried over both the
    // action and the link to it. The cast gives null for an action of another type.
    const auto* Filler =
        dynamic_cast<const TWAFormFiller*>(Site->StartURLs().Items(0)->GetWebAction());
    ASSERT_NE(Filler, nullptr);
    EXPECT_EQ(Filler->URL, "http://search.test/find");
    EXPECT_EQ(Site->StartURL(), "http://search.test/form");
    EXPECT_EQ(Site->SiteType(), TSiteType::FormFilling);
}

} // namespace
