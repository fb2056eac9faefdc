/*
 * Runs the site wizard on sites that already exist and checks what reaches the stored site. A
 * table of sites with varied settings is edited twice per row, once with OK and no change and once
 * with changes and Cancel, and the text from TagOf must be the same before and after. Further
 * tests take rows by index to check edited rules, a site that starts downloading while the dialog
 * is open, and the fields that stay fixed in edit mode. EditSite runs the dialog to its end, so
 * the steps inside it are given to OnNextDialog first.
 */
#include "tests/ui/sites/WizardSupport.h"

#include "sites/WebAction.h"
#include "ui/sites/FilterRulesPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using testsupport::OnNextDialog;
using testsupport::TagOf;

struct RoundTripCase {
    const char* Title;
    std::function<void(TSite&, TScheduleList&)> Make;
};

// Match is left at its default. The rules are numbered 1 and 2 in the order added, which is what
// the expression refers to.
void AddRules(TSite& Site) {
    for (const char* Extension : {"zip", "exe"}) {
        auto Item = std::make_unique<TFilterItem>();
        Item->Kind = TFilterKind::Exclude;
        Item->Field = TFilterField::Extension;
        Item->Value = Extension;
        Site.FilterList().Add(std::move(Item));
    }
    Site.SetAdvancedFiltering(true);
    Site.SetAdvancedExpression("1 or 2");
}

void AddLoginAction(TSite& Site) {
    auto Action = std::make_unique<TWAFormFiller>();
    Action->Name = "Login";
    Action->URL = "http://site.test/login";
    Action->Post = true;
    Site.WebActionList().Add(std::move(Action));
    // The link is by name, so it must equal the Name given above; item 0 exists because the start
    // address is set before Make runs.
    Site.StartURLs().Items(0)->WebActionName = "Login";
}

// Rows are also used by position: 0 for its rules and web action, 1 for the site that starts
// meanwhile, 3 for its named group. New rows belong at the end, or those tests change their
// subject.
const RoundTripCase Cases[] = {
    {"whole site, other servers limited, sizes of both signs",
     [](TSite& S, TScheduleList&) {
         S.SetPrimaryDepth(-5);
         S.SetServerDepth(3);
         S.SetOtherDepth(-2);
         S.SetMaxFileSize(-100);
         S.SetMinFileSize(5);
         S.SetUpdWhen(0);
         S.SetSchWhen(0);
         AddRules(S);
         AddLoginAction(S);
     }},
    {"single page, weekly repeating update",
     [](TSite& S, TScheduleList&) {
         S.SetPrimaryDepth(1);
         S.SetServerDepth(-1);
         S.SetOtherDepth(4);
         S.SetMaxFileSize(200);
         S.SetMinFileSize(-1);
         S.SetUpdWhen(2);
         // Bits 2, 4 and 8 are set, a scattered choice in which a shift by one day would show.
         S.SetUpdDays(TDaySet(0b100010100));
         // The sign must come back too: a control that dropped it would turn -420 into 420 and the
         // tags would differ.
         S.SetUpdTime(-420);
         S.SetUpdEveryTime(60);
         S.SetSchWhen(1);
         S.SetLogin(true);
         S.SetUseLoginURL(true);
         S.SetLoginURL("http://site.test/in");
     }},
    {"depth 3, monthly update once a day, one-off download on a day",
     [](TSite& S, TScheduleList&) {
         S.SetPrimaryDepth(3);
         S.SetUpdWhen(3);
         S.SetUpdDate(15);
         S.SetUpdTime(300);
         S.SetUpdEveryTime(-90);
         S.SetSchWhen(2);
         S.SetSchDay(4);
         S.SetSchTime(600);
         S.SetNoReParse(true);
         S.SetRewriteHTTPS(true);
     }},
    {"a named group",
     [](TSite& S, TScheduleList& Groups) {
         TSchedule* Group = Groups.Add();
         Group->Name = "Nightly";
         Group->DateWhen = 2;
         Group->Days = TDaySet(0b1100);
         Group->AtTime = 60;
         S.SetScheduleRefNo(Group->RefNo);
         S.SetUpdWhen(2);
     }},
    {"a list of pages read from a file",
     [](TSite& S, TScheduleList&) {
         S.SetSiteType(TSiteType::MultiPages);
         S.SetMultiPagesFile("/lists/pages.txt");
     }},
    {"a list of pages given line by line",
     [](TSite& S, TScheduleList&) {
         S.SetSiteType(TSiteType::MultiPages);
         S.StartURLs().Add()->SetURL("http://site.test/b.html");
     }},
};

// A site of the case in a list with groups, as the main window edits it.
struct EditCase {
    explicit EditCase(const RoundTripCase& Case) {
        Site = Setup.Sites.AddSite();
        Site->SetName("Site");
        Site->SetFolder("/sites/site/");
        Site->SetStartURL("http://site.test/a.html");
        // The basic settings come first so that Make can build on them; AddLoginAction needs the
        // start address.
        Case.Make(*Site, Setup.Groups);
        Setup.Form.SelectCategory(
            Setup.Sites.FillCategoryTree(Setup.Form.CategoryTree(), Site, nullptr));
    }
    testsupport::TWizardSetup Setup;
    TSite* Site;
};

TEST(SiteWizardEdit, OKWithoutChangesAndCancelAfterChangesLeaveTheStoredSiteAsItWas) {
    for (const RoundTripCase& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        EditCase Edit(Case);
        TSiteWizardForm& Form = Edit.Setup.Form;
        // The site written out as text, so that one comparison covers its settings together.
        const std::string Before = TagOf(*Edit.Site);
        std::string Path;
        OnNextDialog([&](QWidget*) { Form.OK->click(); });
        EXPECT_TRUE(Form.EditSite(*Edit.Site, Path));
        EXPECT_EQ(TagOf(*Edit.Site), Before);
        EXPECT_TRUE(Edit.Setup.Messages.Shown.empty());

        // Rules, expression, advanced flag and start addresses edited, then
        // Cancel and Yes to the question.
        OnNextDialog([&](QWidget*) {
            TFilterRulesPage* Filters = Form.Filters;
            // The first row alone has rules; the others go straight to the switch below.
            if (Filters->FilterList()->count() > 0) {
                Filters->FilterList()->setCurrentRow(0);
                Filters->DeleteFilterClick();
            }
            // A toggle: off for the row with rules, on for the others, so either way the flag
            // differs from the stored one.
            Filters->AdvancedFilter()->click();
            Filters->AdvancedExpression()->setText(QStringLiteral("2 and 1"));
            Form.URL->setText(QStringLiteral("http://other.test/"));
            Form.MultiURLList->setPlainText(QStringLiteral("http://other.test/x"));
            // Nothing of it has reached the site while the dialog is open.
            EXPECT_EQ(TagOf(*Edit.Site), Before);
            Edit.Setup.Messages.Answers = {TMessageAnswer::Yes};
            Form.Cancel->click();
        });
        EXPECT_FALSE(Form.EditSite(*Edit.Site, Path));
        EXPECT_EQ(Path, "");
        EXPECT_EQ(TagOf(*Edit.Site), Before);
        // Shown holds the exit question alone, so neither the earlier OK nor the edits raised
        // another message.
        EXPECT_EQ(Edit.Setup.Messages.Shown,
                  std::vector<std::string>{"Exit without changing details?"});
    }
}

TEST(SiteWizardEdit, OKWritesTheRuleEditsWithoutTheReplacedRules) {
    EditCase Edit(Cases[0]);
    TSiteWizardForm& Form = Edit.Setup.Form;
    std::string Path;
    OnNextDialog([&](QWidget*) {
        Form.Filters->FilterList()->setCurrentRow(0);
        Form.Filters->DeleteFilterClick();
        Form.Filters->FilterList()->setCurrentRow(0);
        Form.Filters->MoveUpClick();
        // Deleting rule 1 has turned "1 or 2" into "[deleted] or 1"; the typed "1" names exe, the
        // one rule left.
        Form.Filters->AdvancedExpression()->setText(QStringLiteral("1"));
        Form.OK->click();
    });
    EXPECT_TRUE(Form.EditSite(*Edit.Site, Path));
    EXPECT_TRUE(Form.FilesChanged);
    const TFilterList& Rules = Edit.Site->FilterList();
    ASSERT_EQ(Rules.Count(), 1);
    EXPECT_EQ(Rules[0]->Value, "exe");
    // The marks belong to the open dialog: in the stored site zip is gone and exe is an ordinary
    // rule again.
    EXPECT_EQ(Rules[0]->EditState, TFilterEditState::Unchanged);
    EXPECT_EQ(Edit.Site->AdvancedExpression(), "1");
    // The web action and the start address that names it came through.
    ASSERT_EQ(Edit.Site->WebActionList().Count(), 1);
    EXPECT_NE(Edit.Site->StartURLs().Items(0)->GetWebAction(), nullptr);
}

TEST(SiteWizardEdit, ASiteThatStartedMeanwhileRefusesOKAndStaysAsItWas) {
    EditCase Edit(Cases[1]);
    TSiteWizardForm& Form = Edit.Setup.Form;
    std::string Before;
    std::string Path;
    OnNextDialog([&](QWidget* Dialog) {
        Form.Name->setText(QStringLiteral("Renamed"));
        // A scheduled start while the dialog is open.
        Edit.Site->SetRunning(true);
        // Taken after the start, so that the running state is on both sides of the comparison and
        // a difference could come from the dialog alone.
        Before = TagOf(*Edit.Site);
        Form.OK->click();
        EXPECT_TRUE(Dialog->isVisible());
        Edit.Setup.Messages.Answers = {TMessageAnswer::Yes};
        Form.Cancel->click();
    });
    EXPECT_FALSE(Form.EditSite(*Edit.Site, Path));
    EXPECT_EQ(TagOf(*Edit.Site), Before);
    EXPECT_EQ(Edit.Site->Name(), "Site");
    ASSERT_FALSE(Edit.Setup.Messages.Shown.empty());
    EXPECT_EQ(Edit.Setup.Messages.Shown[0],
              "This function is not available while the site is being downloaded");
}

TEST(SiteWizardEdit, EditingKeepsTheNameAndTheFolderAndOffersTheSitesGroups) {
    EditCase Edit(Cases[3]);
    TSiteWizardForm& Form = Edit.Setup.Form;
    // The steps are taken one by one here instead of through EditSite, so the controls can be
    // examined between them.
    Form.PrepareEditSite(*Edit.Site);
    Form.show();
    EXPECT_EQ(Form.windowTitle(), "Edit Site Properties");
    // In edit mode a new address does not propose a name, unlike for a new site.
    Form.URL->setText(QStringLiteral("http://www.elsewhere.test/"));
    EXPECT_EQ(Form.Name->text(), "Site");
    EXPECT_FALSE(Form.Folder->isEnabled());
    EXPECT_FALSE(Form.Select->isVisible());
    EXPECT_TRUE(Form.UpdScheduleGroup->isChecked());
    EXPECT_EQ(Form.ScheduleList->currentText(), "Nightly");
    // The schedule, the updates and the login can be changed too.
    for (QWidget* Page : {Form.PageAuthentication, Form.PageSchedule, Form.PageUpdating})
        EXPECT_TRUE(Form.PageControl1->isTabVisible(Form.PageControl1->indexOf(Page)));
    Form.OK->click();
    std::string Path;
    EXPECT_TRUE(Form.Finish(Form.result(), Path));
    EXPECT_EQ(Edit.Site->StartURL(), "http://www.elsewhere.test/");
    EXPECT_EQ(Path, "\\Sites\\");
}

} // namespace
