/*
 * Checks filter rules from the text of one line up to the answer for a whole address: the wording
 * and numbering, the dialog that edits one rule, the page that lists a site's rules, and the
 * window that says whether a file would be downloaded. The FiltersPage tests share a site of three
 * rules. They press the page's buttons through its click methods, then read both the visible lines
 * and the site's own list, because a rule marked as replaced stays in the site but is not shown.
 */
#include "ui/sites/FilterEditor.h"
#include "ui/sites/FilterRuleText.h"
#include "ui/sites/FilterRulesPage.h"
#include "ui/sites/FilterTest.h"

#include "sites/Site.h"
#include "tests/ui/RecordedMessages.h"
#include "tests/ui/sites/WizardSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::TRecordedMessages;

TFilterItem Rule(TFilterKind Kind, TFilterField Field, TFilterMatch Match, std::string Value) {
    TFilterItem Item;
    Item.Kind = Kind;
    Item.Field = Field;
    Item.Match = Match;
    Item.Value = std::move(Value);
    return Item;
}

// The wording depends on the mode. A plain line states the kind, while an advanced line puts the
// number first and shortens Include and Required to "When"; Exclude keeps its word. Sizes are
// written without quotes and with Kb.
TEST(FilterRuleText, ALinePerKindFieldAndMatch) {
    using K = TFilterKind;
    using F = TFilterField;
    using M = TFilterMatch;
    struct Case {
        TFilterItem Item;
        // Zero-based position; an advanced line prints it plus one, so 2 gives "3)". A plain line
        // does not show it.
        int Index;
        bool Advanced;
        const char* Line;
    };
    const Case Cases[] = {
        {Rule(K::Include, F::Extension, M::Equal, "gif"), 0, false,
         "Include when extension equals \"gif\""},
        {Rule(K::Exclude, F::Server, M::NotEqual, "a.b"), 0, false,
         "Exclude when server doesn't equal \"a.b\""},
        {Rule(K::Required, F::Path, M::Contains, "x"), 0, false,
         "Require that path contains \"x\""},
        {Rule(K::Include, F::Folder, M::NotContains, "tmp"), 2, true,
         "3) When folder item doesn't contain \"tmp\""},
        {Rule(K::Required, F::Query, M::Equal, ""), 0, true, "1) When query string equals \"\""},
        {Rule(K::Exclude, F::Size, M::Larger, "100"), 1, true,
         "2) Exclude when size is larger than 100Kb"},
        {Rule(K::Include, F::Size, M::Smaller, "5"), 0, false,
         "Include when size is smaller then 5Kb"},
        {Rule(K::Include, F::File, M::Equal, "a"), 0, false, "Include when file name equals \"a\""},
        {Rule(K::Include, F::MimeType, M::Equal, "text/html"), 0, false,
         "Include when mime-type equals \"text/html\""},
        {Rule(K::Include, F::EntirePath, M::Contains, "/a/"), 0, false,
         "Include when entire path contains \"/a/\""},
        {Rule(K::Include, F::EntireFileName, M::Equal, "a.gif"), 0, false,
         "Include when entire filename equals \"a.gif\""},
    };
    for (const Case& Each : Cases)
        EXPECT_EQ(FilterRuleLine(Each.Item, Each.Index, Each.Advanced), Each.Line);
}

// Rule numbers here count from 1, unlike the Index of FilterRuleLine. A deleted rule's number
// becomes "[deleted]" and higher numbers drop by one, so the expression keeps pointing at the same
// remaining rules.
TEST(FilterRuleText, NumbersInTheExpressionAfterADeleteOrAMove) {
    // Deleting rule 1 of "1 and 2".
    EXPECT_EQ(RenumberAfterDelete("1 and 2", 1), "[deleted] and 1");
    // 2 is replaced by the marker, 3 drops to 2, and 1 lies below the deleted number and stays.
    EXPECT_EQ(RenumberAfterDelete("(1 or 3) and not 2", 2), "(1 or 2) and not [deleted]");
    // A digit run counts by its value; a lowered one is written plainly.
    EXPECT_EQ(RenumberAfterDelete("01 and 03", 1), "[deleted] and 2");
    // "01" has the value 1, which is below 2, so its text is left with the leading zero; 3 becomes
    // 2.
    EXPECT_EQ(RenumberAfterDelete("01 and 3", 2), "01 and 2");
    // Too long for a number: left alone.
    EXPECT_EQ(RenumberAfterDelete("99999999999 or 2", 1), "99999999999 or 1");
    // Moving the second of three rules up swaps 1 and 2; 3 stays.
    EXPECT_EQ(SwapRuleNumbers("1 and (2 or 3) and 12", 2, 1), "2 and (1 or 3) and 12");
    // A swap compares the text: "01" is neither.
    EXPECT_EQ(SwapRuleNumbers("01 or 2", 1, 2), "01 or 1");
}

using testsupport::Child;
using testsupport::OnNextDialog;

// Cancel drops the typed value without checking it, while OK checks it first and keeps the dialog
// open on a quote character.
TEST(FilterEditor, CancelClosesWithAQuoteInTheValueAndOKRefuses) {
    TRecordedMessages Messages;
    TFilterEditorForm Editor(Messages);
    TFilterItem Item = Rule(TFilterKind::Include, TFilterField::Server, TFilterMatch::Equal, "a");
    OnNextDialog([](QWidget* Dialog) {
        Child<QLineEdit>(Dialog, "Value")->setText(QStringLiteral("it's"));
        static_cast<QDialog*>(Dialog)->reject();
    });
    EXPECT_FALSE(Editor.EditFilter(Item));
    EXPECT_EQ(Item.Value, "a");
    EXPECT_TRUE(Messages.Shown.empty());

    OnNextDialog([&](QWidget* Dialog) {
        Child<QLineEdit>(Dialog, "Value")->setText(QStringLiteral("say \"hi\""));
        // The double quote makes this accept fail, so the dialog is still visible; the second
        // accept, with "hi", is the one that ends EditFilter with true.
        static_cast<QDialog*>(Dialog)->accept();
        EXPECT_TRUE(Dialog->isVisible());
        Child<QLineEdit>(Dialog, "Value")->setText(QStringLiteral("hi"));
        static_cast<QDialog*>(Dialog)->accept();
    });
    EXPECT_TRUE(Editor.EditFilter(Item));
    EXPECT_EQ(Item.Value, "hi");
    EXPECT_EQ(Messages.Shown, std::vector<std::string>{"Value cannot contain a \" or '."});
}

// Switching the field swaps the entries of the Match box but keeps the chosen position, so "Is
// less than" for a size turns into "Doesn't contain" for a server. The kind is untouched by the
// switch.
TEST(FilterEditor, TheSizeFieldOffersSizeMatchesAndKeepsTheMatchChosen) {
    TRecordedMessages Messages;
    TFilterEditorForm Editor(Messages);
    TFilterItem Item = Rule(TFilterKind::Exclude, TFilterField::Size, TFilterMatch::Smaller, "9");
    Editor.ShowItem(Item);
    EXPECT_EQ(Child<QLabel>(&Editor, "ValueText")->text(), "(Value in Kb)");
    auto* Match = Child<QComboBox>(&Editor, "Match");
    EXPECT_EQ(Match->currentText(), "Is less than");
    EXPECT_TRUE(Child<QRadioButton>(&Editor, "KindIfNot")->isChecked());
    // Another field: text matches, the same entry chosen.
    Child<QComboBox>(&Editor, "Field")->setCurrentText(QStringLiteral("Server"));
    EXPECT_EQ(Match->currentText(), "Doesn't contain");
    EXPECT_EQ(Child<QLabel>(&Editor, "ValueText")->text(), "(Value)");
    TFilterItem Read;
    Editor.ReadItem(Read);
    EXPECT_EQ(Read.Field, TFilterField::Server);
    EXPECT_EQ(Read.Match, TFilterMatch::NotContains);
    EXPECT_EQ(Read.Kind, TFilterKind::Exclude);
}

// The Filters page on a site of three rules, with its test window.
struct FiltersPage : ::testing::Test {
    // Rules 1, 2 and 3 exclude gif, jpg and png in that order; the row numbers, expressions and
    // reasons in the tests depend on it.
    FiltersPage() {
        for (const char* Extension : {"gif", "jpg", "png"}) {
            auto Item = std::make_unique<TFilterItem>(Rule(
                TFilterKind::Exclude, TFilterField::Extension, TFilterMatch::Equal, Extension));
            Site.FilterList().Add(std::move(Item));
        }
        Page.OnFilesChanged = [this] { ++FilesChanged; };
    }
    void Show() {
        Page.ShowSite(&Site);
        Page.show();
    }
    // What the user sees: rules marked Replaced are missing here, so an index into this list can
    // differ from an index into States().
    QStringList Lines() {
        QStringList Result;
        for (int I = 0; I < Page.FilterList()->count(); ++I)
            Result << Page.FilterList()->item(I)->text();
        return Result;
    }
    std::vector<TFilterEditState> States() {
        std::vector<TFilterEditState> Result;
        for (const auto& Item : Site.FilterList().List())
            Result.push_back(Item->EditState);
        return Result;
    }

    // Members are built in this order and destroyed in reverse. Page is given Messages and
    // TestForm at construction and the address of Site in Show, so all three stand before it and
    // outlive it.
    TSite Site{nullptr, 0};
    TRecordedMessages Messages;
    TFilterTestForm TestForm;
    TFilterRulesPage Page{Messages, TestForm};
    int FilesChanged = 0;
};

TEST_F(FiltersPage, DeleteAndMoveRenumberTheAdvancedExpression) {
    Site.SetAdvancedFiltering(true);
    Site.SetAdvancedExpression("1 and 2 and 3");
    Show();
    EXPECT_EQ(Lines(), (QStringList{"1) Exclude when extension equals \"gif\"",
                                    "2) Exclude when extension equals \"jpg\"",
                                    "3) Exclude when extension equals \"png\""}));
    // The second rule up: 1 and 2 swap.
    Page.FilterList()->setCurrentRow(1);
    // jpg and gif change places, and the expression swaps 1 and 2 so that its numbers still mean
    // the same rules. The selection moves along with jpg to row 0.
    Page.MoveUpClick();
    EXPECT_EQ(Site.AdvancedExpression(), "2 and 1 and 3");
    EXPECT_EQ(Page.FilterList()->currentRow(), 0);
    EXPECT_EQ(Lines().front(), "1) Exclude when extension equals \"jpg\"");
    // The moved rule counts as added here.
    EXPECT_EQ(States(),
              (std::vector<TFilterEditState>{TFilterEditState::Added, TFilterEditState::Unchanged,
                                             TFilterEditState::Unchanged}));
    // The first rule deleted: marked, not removed, and no longer counted.
    Page.FilterList()->setCurrentRow(1);
    // Row 1 now holds gif. In "2 and 1 and 3" the 2 becomes the marker and 3 drops to 2, which
    // gives the text below.
    Page.DeleteFilterClick();
    EXPECT_EQ(Site.AdvancedExpression(), "[deleted] and 1 and 2");
    EXPECT_EQ(Lines(), (QStringList{"1) Exclude when extension equals \"jpg\"",
                                    "2) Exclude when extension equals \"png\""}));
    EXPECT_EQ(Page.FilterList()->currentRow(), 1);
    // gif keeps index 1 in the site's list although the second line on the page is now png.
    EXPECT_EQ(States()[1], TFilterEditState::Replaced);
    // The last one down is not possible; the added one deleted goes at once.
    EXPECT_FALSE(Page.findChild<QPushButton*>(QStringLiteral("MoveDown"))->isEnabled());
    Page.FilterList()->setCurrentRow(0);
    Page.MoveDownClick();
    EXPECT_EQ(Lines().back(), "2) Exclude when extension equals \"jpg\"");
    // jpg is still the selected rule after its move down. As it carries the Added state it is
    // taken out at once, leaving the marked gif and png: a count of 2.
    Page.DeleteFilterClick();
    EXPECT_EQ(Site.FilterList().Count(), 2);
    EXPECT_GT(FilesChanged, 0);
}

// The expression field is disabled until advanced filtering is on, and a change in it reaches the
// site and the open test window at once, with no further press of Test.
TEST_F(FiltersPage, TheAdvancedSwitchNumbersTheLinesAndTheTestWindowFollows) {
    Show();
    EXPECT_EQ(Lines()[0], "Exclude when extension equals \"gif\"");
    EXPECT_FALSE(Page.AdvancedExpression()->isEnabled());
    Page.AdvancedFilter()->click();
    EXPECT_TRUE(Site.AdvancedFiltering());
    EXPECT_EQ(Lines()[0], "1) Exclude when extension equals \"gif\"");
    EXPECT_TRUE(Page.AdvancedExpression()->isEnabled());

    auto* Address = TestForm.findChild<QLineEdit*>(QStringLiteral("Address"));
    Page.TestClick();
    Address->setText(QStringLiteral("http://a.b/c.gif"));
    // Under the expression "1" the file is wanted when rule 1 holds.
    Page.AdvancedExpression()->setText(QStringLiteral("1"));
    EXPECT_EQ(Site.AdvancedExpression(), "1");
    EXPECT_EQ(TestForm.Output(), "File would NOT be downloaded");
    Page.AdvancedExpression()->setText(QStringLiteral("not 1"));
    EXPECT_EQ(TestForm.Output(), "File would be downloaded");
}

TEST_F(FiltersPage, AddAndEditGoThroughTheEditorAndMarkTheItems) {
    Show();
    OnNextDialog([](QWidget* Dialog) {
        // The field is set before the match, because a change of field swaps the match entries.
        // Index 2 under Size is the larger-than match, as the resulting line shows.
        Child<QComboBox>(Dialog, "Field")->setCurrentText(QStringLiteral("Size"));
        Child<QComboBox>(Dialog, "Match")->setCurrentIndex(2);
        Child<QLineEdit>(Dialog, "Value")->setText(QStringLiteral("500"));
        static_cast<QDialog*>(Dialog)->accept();
    });
    Page.AddFilterClick();
    EXPECT_EQ(Lines().back(), "Include when size is larger than 500Kb");
    EXPECT_EQ(States().back(), TFilterEditState::Added);

    Page.FilterList()->setCurrentRow(0);
    OnNextDialog([](QWidget* Dialog) {
        Child<QLineEdit>(Dialog, "Value")->setText(QStringLiteral("bmp"));
        static_cast<QDialog*>(Dialog)->accept();
    });
    Page.EditFilterClick();
    EXPECT_EQ(Lines().front(), "Exclude when extension equals \"bmp\"");
    // The copy stands before the item it replaces.
    ASSERT_EQ(Site.FilterList().Count(), 5);
    // Five items: three from the fixture, the size rule added above, and the edited copy. The
    // original gif rule moves to index 1 and is kept, marked Replaced.
    EXPECT_EQ(Site.FilterList()[0]->Value, "bmp");
    EXPECT_EQ(Site.FilterList()[0]->EditState, TFilterEditState::Added);
    EXPECT_EQ(Site.FilterList()[1]->EditState, TFilterEditState::Replaced);
}

TEST(FilterTestForm, AnEmptyListWantsEveryFile) {
    TSite Site(nullptr, 0);
    TFilterTestForm Form;
    Form.SetSite(&Site);
    Form.findChild<QLineEdit*>(QStringLiteral("Address"))->setText(QStringLiteral("http://a.b/"));
    EXPECT_EQ(Form.Output(), "File would be downloaded");
    EXPECT_EQ(Form.Reason(), "There are no rules: every file is downloaded.");
}

// Each answer says what decided it; an address that cannot be downloaded,
// and an expression that cannot be used, are named as such.
TEST_F(FiltersPage, TheTestWindowSaysWhatDecided) {
    Show();
    auto* Address = TestForm.findChild<QLineEdit*>(QStringLiteral("Address"));
    // Extension rules apply to files of a known type other than a page.
    TestForm.findChild<QLineEdit*>(QStringLiteral("MimeType"))
        ->setText(QStringLiteral("image/jpeg"));
    Page.TestClick();
    struct TCase {
        const char* Expression; // null: no advanced expression
        const char* Address;
        const char* Output;
        const char* Reason;
    };
    // The rows run in order on one page. Those without an expression come first because the loop
    // turns advanced filtering on and does not turn it off again; the broken expression is last
    // because the check after the loop reads its reason. c.html matches none of the three
    // extensions, yet its reason names rule 1.
    const TCase Cases[] = {
        {nullptr, "http://a.b/c.jpg", "File would NOT be downloaded",
         "Decided by rule 2: Exclude when extension equals \"jpg\""},
        {nullptr, "http://a.b/c.html", "File would be downloaded",
         "Decided by rule 1: Exclude when extension equals \"gif\""},
        {nullptr, "http://",
         "The address has no server name: enter it as in http://www.example.com/", ""},
        {nullptr, "ftp://a.b/c",
         "Only web addresses can be downloaded: the address must begin with "
         "http:// or https://, and \"ftp:\" is not a web address.",
         ""},
        {"not 1", "http://a.b/c.png", "File would be downloaded",
         "Decided by the advanced expression."},
        {"1 and (", "http://a.b/c.gif", "File would NOT be downloaded", nullptr},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Address);
        // Guarded because a second click would switch advanced filtering off again.
        if (Case.Expression != nullptr && !Site.AdvancedFiltering())
            Page.AdvancedFilter()->click();
        if (Case.Expression != nullptr)
            Page.AdvancedExpression()->setText(QString::fromLatin1(Case.Expression));
        Address->setText(QString::fromLatin1(Case.Address));
        EXPECT_EQ(TestForm.Output().toStdString(), Case.Output);
        // A null reason stands for a text with variable detail in parentheses: its start is
        // checked here and its end after the loop.
        if (Case.Reason != nullptr)
            EXPECT_EQ(TestForm.Reason().toStdString(), Case.Reason);
        else
            EXPECT_TRUE(TestForm.Reason().startsWith("The advanced expression has an error ("))
                << TestForm.Reason().toStdString();
    }
    EXPECT_TRUE(TestForm.Reason().endsWith("): no file is downloaded until it is mended."));
}

} // namespace
