#include "tests/ui/sites/WizardSupport.h"

#include "sites/FilterItem.h"
#include "ui/sites/FilterRulesPage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

std::unique_ptr<TFilterItem> Rule(TFilterKind Kind, const char* Value) {
    auto Item = std::make_unique<TFilterItem>();
    Item->Kind = Kind;
    Item->Field = TFilterField::Extension;
    Item->Value = Value;
    return Item;
}

// A stored site with an Include and an Exclude rule, in the wizard's list.
struct EditedSite {
    EditedSite() {
        Site = Setup.Sites.AddSite();
        Site->SetName("Site");
        Site->SetFolder("/sites/site/");
        Site->SetStartURL("http://site.test/a.html");
        Site->SetPassword("secret");
        Site->SetPrimaryOnlySubs(true);
        Site->FilterList().Add(Rule(TFilterKind::Include, "html"));
        Site->FilterList().Add(Rule(TFilterKind::Exclude, "exe"));
        Setup.Form.SelectCategory(
            Setup.Sites.FillCategoryTree(Setup.Form.CategoryTree(), Site, nullptr));
    }
    // Edits the site: Change runs in the open dialog, which then closes
    // with OK (or Escape, answering Yes to a question). True for OK.
    bool Edit(const std::function<void(TSiteWizardForm&)>& Change, bool Ok) {
        TSiteWizardForm& Form = Setup.Form;
        OnNextDialog([&](QWidget*) {
            Change(Form);
            Setup.Messages.Answers = {TMessageAnswer::Yes};
            if (Ok)
                Form.OK->click();
            else
                QTest::keyClick(&Form, Qt::Key_Escape);
        });
        std::string Path;
        return Form.EditSite(*Site, Path);
    }
    TWizardSetup Setup;
    TSite* Site;
};

// A new rule through the filter editor, as the user adds one.
void AddRule(TSiteWizardForm& Form, const char* Kind, const char* Value) {
    OnNextDialog([Kind, Value](QWidget* Editor) {
        for (QRadioButton* Button : Editor->findChildren<QRadioButton*>())
            if (Button->text() == QLatin1String(Kind))
                Button->setChecked(true);
        Editor->findChild<QLineEdit*>(QStringLiteral("Value"))->setText(QString::fromLatin1(Value));
        for (QPushButton* Button : Editor->findChildren<QPushButton*>())
            if (Button->text() == QStringLiteral("OK"))
                Button->click();
    });
    Form.Filters->AddFilterClick();
}

// Escape on a site's properties asks before dropping changes, and only
// then.
TEST(WizardQuestions, EscapeAsksOnlyWhenSomethingChanged) {
    EditedSite Unchanged;
    EXPECT_FALSE(Unchanged.Edit([](TSiteWizardForm&) {}, false));
    EXPECT_TRUE(Unchanged.Setup.Messages.Shown.empty());

    // A change undone is no change.
    EditedSite Undone;
    EXPECT_FALSE(Undone.Edit(
        [](TSiteWizardForm& Form) {
            Form.Name->setText(QStringLiteral("Other"));
            Form.Name->setText(QStringLiteral("Site"));
        },
        false));
    EXPECT_TRUE(Undone.Setup.Messages.Shown.empty());

    const std::vector<std::function<void(TSiteWizardForm&)>> Changes = {
        [](TSiteWizardForm& Form) { Form.Name->setText(QStringLiteral("Renamed")); },
        [](TSiteWizardForm& Form) { Form.Authpassword->setText(QStringLiteral("other")); },
        [](TSiteWizardForm& Form) { Form.SubPages->setChecked(false); },
        [](TSiteWizardForm& Form) { AddRule(Form, "Exclude", "zip"); },
    };
    for (const auto& Change : Changes) {
        EditedSite Changed;
        EXPECT_FALSE(Changed.Edit(Change, false));
        EXPECT_EQ(Changed.Setup.Messages.Shown,
                  std::vector<std::string>{"Exit without changing details?"});
        EXPECT_EQ(Changed.Site->Name(), "Site");
    }
}

// After OK the program offers to look for new files only when the change
// can let files in.
TEST(WizardQuestions, NewFilesAreOfferedOnlyWhenARuleCanLetThemIn) {
    const struct {
        const char* Title;
        std::function<void(TSiteWizardForm&)> Change;
        bool Offer;
    } Cases[] = {
        {"added Exclude", [](TSiteWizardForm& Form) { AddRule(Form, "Exclude", "zip"); }, false},
        {"added Require", [](TSiteWizardForm& Form) { AddRule(Form, "Require", "htm"); }, false},
        {"added Include", [](TSiteWizardForm& Form) { AddRule(Form, "Include", "pdf"); }, true},
        {"removed Exclude",
         [](TSiteWizardForm& Form) {
             Form.Filters->FilterList()->setCurrentRow(1);
             Form.Filters->DeleteFilterClick();
         },
         true},
        // The Exclude rule, first now, lets in every other file.
        {"removed Include",
         [](TSiteWizardForm& Form) {
             Form.Filters->FilterList()->setCurrentRow(0);
             Form.Filters->DeleteFilterClick();
         },
         true},
        {"sub-pages no longer only", [](TSiteWizardForm& Form) { Form.SubPages->click(); }, true},
        {"name only", [](TSiteWizardForm& Form) { Form.Name->setText(QStringLiteral("N")); },
         false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        EditedSite Edited;
        EXPECT_TRUE(Edited.Edit(Case.Change, true));
        EXPECT_EQ(Edited.Setup.Form.FilesChanged, Case.Offer);
    }
}

} // namespace
