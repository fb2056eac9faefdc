/*
 * Shows a site's active filter rules and writes edits straight into the site's filter list. The
 * visible rows leave out inactive rules, so the handlers that change an existing rule first map
 * its row to a list index with ListIndexOf. Rule numbers in the advanced expression are the
 * visible rows counted from 1, so deleting or moving a rule rewrites the expression as well.
 * Handlers that alter rules end in Changed, which refreshes the buttons and the test form and
 * calls OnFilesChanged. ShowSite has to run before them, since they use FSite.
 */
#include "ui/sites/FilterRulesPage.h"
#include "ui/controls/DialogButton.h"

#include "sites/Site.h"
#include "ui/sites/FilterEditor.h"
#include "ui/sites/FilterRuleText.h"
#include "ui/sites/FilterTest.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFilterRulesPage::TFilterRulesPage(TMessageBoxes& Messages, TFilterTestForm& TestForm,
                                   QWidget* Parent)
    : QWidget(Parent), FMessages(Messages), FTestForm(TestForm) {
    auto* RulesLabel = new QLabel(QStringLiteral("Rules:"), this);
    FFilterList = new QListWidget(this);
    FFilterList->setObjectName(QStringLiteral("FilterList"));
    RulesLabel->setBuddy(FFilterList);
    QPushButton* AddFilter = DialogButton(this, "AddFilter", "Ne&w");
    FEditFilter = DialogButton(this, "EditFilter", "&Edit");
    FDeleteFilter = DialogButton(this, "DeleteFilter", "&Delete");
    FMoveUp = DialogButton(this, "MoveUp", "Move &Up");
    FMoveDown = DialogButton(this, "MoveDown", "Move &Down");
    QPushButton* Test = DialogButton(this, "Test", "&Test");

    auto* Advanced = new QGroupBox(QStringLiteral("Advanced"), this);
    FAdvancedFilter = new QCheckBox(QStringLiteral("Use advanced &filter expression"), Advanced);
    FAdvancedFilter->setObjectName(QStringLiteral("AdvancedFilter"));
    FExpressionCaption = new QLabel(QStringLiteral("Expression:"), Advanced);
    FExpressionCaption->setObjectName(QStringLiteral("ExpressionCaption"));
    FAdvancedExpression = new QLineEdit(Advanced);
    FAdvancedExpression->setObjectName(QStringLiteral("AdvancedExpression"));
    FExpressionCaption->setBuddy(FAdvancedExpression);
    auto* AdvancedLayout = new QGridLayout(Advanced);
    AdvancedLayout->addWidget(FAdvancedFilter, 0, 0, 1, 2);
    AdvancedLayout->addWidget(FExpressionCaption, 1, 0);
    AdvancedLayout->addWidget(FAdvancedExpression, 1, 1);

    auto* Buttons = new QVBoxLayout;
    for (QPushButton* Each : {AddFilter, FEditFilter, FDeleteFilter, FMoveUp, FMoveDown, Test})
        Buttons->addWidget(Each);
    Buttons->addStretch();
    auto* Rules = new QHBoxLayout;
    Rules->addWidget(FFilterList, 1);
    Rules->addLayout(Buttons);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(RulesLabel);
    Layout->addLayout(Rules, 1);
    Layout->addWidget(Advanced);

    connect(AddFilter, &QPushButton::clicked, this, &TFilterRulesPage::AddFilterClick);
    connect(FEditFilter, &QPushButton::clicked, this, &TFilterRulesPage::EditFilterClick);
    connect(FDeleteFilter, &QPushButton::clicked, this, &TFilterRulesPage::DeleteFilterClick);
    connect(FMoveUp, &QPushButton::clicked, this, &TFilterRulesPage::MoveUpClick);
    connect(FMoveDown, &QPushButton::clicked, this, &TFilterRulesPage::MoveDownClick);
    connect(Test, &QPushButton::clicked, this, &TFilterRulesPage::TestClick);
    connect(FFilterList, &QListWidget::currentRowChanged, this, &TFilterRulesPage::SetButtons);
    connect(FFilterList, &QListWidget::itemDoubleClicked, this, &TFilterRulesPage::EditFilterClick);
    // setChecked doesn't emit clicked, so ShowSite can set the box without running AdvancedClick.
    connect(FAdvancedFilter, &QCheckBox::clicked, this, &TFilterRulesPage::AdvancedClick);
    // textChanged also fires for setText. The delete and move handlers rely on this to store the
    // renumbered expression in the site.
    connect(FAdvancedExpression, &QLineEdit::textChanged, this,
            &TFilterRulesPage::ExpressionEdited);
}

// Site must not be null. It is kept as a plain pointer, so it has to stay alive while the page
// works on it.
void TFilterRulesPage::ShowSite(TSite* Site) {
    FSite = Site;
    // Setting the text below would otherwise run ExpressionEdited, which writes to the site and
    // reports a change though the user made none.
    FUpdating = true;
    FAdvancedFilter->setChecked(Site->AdvancedFiltering());
    FAdvancedExpression->setText(QString::fromStdString(Site->AdvancedExpression()));
    FAdvancedExpression->setEnabled(Site->AdvancedFiltering());
    FExpressionCaption->setEnabled(Site->AdvancedFiltering());
    Rebuild();
    FUpdating = false;
}

// Gives the list index of the active rule at visible row Index, or -1 when there is none. Index
// counts down at active rules only, as && skips the decrement for the others. With rules active,
// inactive, active, row 1 gives list index 2.
int TFilterRulesPage::ListIndexOf(int Index) const {
    if (Index < 0)
        return -1;
    const TFilterList& List = FSite->FilterList();
    for (int I = 0; I < List.Count(); ++I)
        if (List[I]->Active() && Index-- == 0)
            return I;
    return -1;
}

void TFilterRulesPage::Rebuild() {
    const int Selected = FFilterList->currentRow();
    FFilterList->clear();
    const TFilterList& List = FSite->FilterList();
    const bool Advanced = FAdvancedFilter->isChecked();
    for (int I = 0; I < List.Count(); ++I)
        if (List[I]->Active())
            FFilterList->addItem(
                QString::fromStdString(FilterRuleLine(*List[I], FFilterList->count(), Advanced)));
    if (Selected < FFilterList->count())
        FFilterList->setCurrentRow(Selected);
    SetButtons();
}

// The first row can't go up and the last can't go down, so with a single rule both move buttons
// are off.
void TFilterRulesPage::SetButtons() {
    const int Row = FFilterList->currentRow();
    const bool Selected = FFilterList->count() > 0 && Row >= 0;
    FEditFilter->setEnabled(Selected);
    FDeleteFilter->setEnabled(Selected);
    FMoveUp->setEnabled(Selected && Row > 0);
    FMoveDown->setEnabled(Selected && Row < FFilterList->count() - 1);
}

void TFilterRulesPage::Changed() {
    SetButtons();
    RefreshTest();
    if (OnFilesChanged)
        OnFilesChanged();
}

void TFilterRulesPage::RefreshTest() {
    FTestForm.SetSite(FSite);
    FTestForm.Evaluate();
}

void TFilterRulesPage::TestClick() {
    RefreshTest();
    FTestForm.show();
    FTestForm.raise();
}

void TFilterRulesPage::AddFilterClick() {
    std::unique_ptr<TFilterItem> Item = TFilterEditorForm(FMessages, this).NewFilter();
    if (Item) {
        Item->EditState = TFilterEditState::Added;
        // The line is made before the move below leaves Item empty. count() is the new row's
        // position, since the row isn't added yet.
        FFilterList->addItem(QString::fromStdString(
            FilterRuleLine(*Item, FFilterList->count(), FAdvancedFilter->isChecked())));
        FSite->FilterList().Add(std::move(Item));
    }
    FFilterList->setFocus();
    Changed();
}

void TFilterRulesPage::EditFilterClick() {
    const int Row = FFilterList->currentRow();
    const int Index = ListIndexOf(Row);
    if (Index < 0)
        return;
    TFilterList& List = FSite->FilterList();
    // The dialog works on a copy, so the rule in the list keeps its old contents.
    auto Copy = std::make_unique<TFilterItem>();
    Copy->Assign(*List[Index]);
    if (TFilterEditorForm(FMessages, this).EditFilter(*Copy)) {
        List[Index]->EditState = TFilterEditState::Replaced;
        Copy->EditState = TFilterEditState::Added;
        FFilterList->item(Row)->setText(
            QString::fromStdString(FilterRuleLine(*Copy, Row, FAdvancedFilter->isChecked())));
        // The copy goes in at the old rule's index, directly before it, and so takes over its
        // visible row. The old rule moves to Index + 1, which is why its state is set before this.
        List.Insert(Index, std::move(Copy));
    }
    Changed();
}

void TFilterRulesPage::DeleteFilterClick() {
    const int Row = FFilterList->currentRow();
    const int Index = ListIndexOf(Row);
    if (Index < 0)
        return;
    TFilterList& List = FSite->FilterList();
    // A rule added in this dialog is removed outright; another one stays in the list, marked
    // Replaced.
    if (List[Index]->EditState == TFilterEditState::Added)
        List.Delete(Index);
    else
        List[Index]->EditState = TFilterEditState::Replaced;
    // With the advanced expression in use the lines carry numbers, so those after the deleted row
    // have to be written anew.
    if (FAdvancedFilter->isChecked()) {
        Rebuild();
    } else {
        delete FFilterList->takeItem(Row);
    }
    // Deleting the last of three rows selects row 1; an emptied list gets -1, which is no
    // selection.
    FFilterList->setCurrentRow(std::min(Row, FFilterList->count() - 1));
    // The expression names the rules by their numbers.
    FAdvancedExpression->setText(QString::fromStdString(
        RenumberAfterDelete(FAdvancedExpression->text().toStdString(), Row + 1)));
    Changed();
}

void TFilterRulesPage::MoveUpClick() {
    const int Row = FFilterList->currentRow();
    const int Index = ListIndexOf(Row);
    // For row 0 this asks for row -1 and gets -1, so nothing moves.
    const int Above = ListIndexOf(Row - 1);
    if (Index < 0 || Above < 0)
        return;
    TFilterList& List = FSite->FilterList();
    std::unique_ptr<TFilterItem> Item = List.Extract(Index);
    // The moved rule counts as one added in this dialog.
    Item->EditState = TFilterEditState::Added;
    // Above lies before Index, so taking the item out didn't shift it.
    List.Insert(Above, std::move(Item));
    Rebuild();
    FFilterList->setCurrentRow(Row - 1);
    // Moving row 2 up exchanges the numbers 3 and 2.
    FAdvancedExpression->setText(QString::fromStdString(
        SwapRuleNumbers(FAdvancedExpression->text().toStdString(), Row + 1, Row)));
    Changed();
}

void TFilterRulesPage::MoveDownClick() {
    const int Row = FFilterList->currentRow();
    const int Index = ListIndexOf(Row);
    // Inactive rules may lie between the two, so Below need not be Index + 1.
    const int Below = ListIndexOf(Row + 1);
    if (Index < 0 || Below < 0)
        return;
    TFilterList& List = FSite->FilterList();
    std::unique_ptr<TFilterItem> Item = List.Extract(Index);
    Item->EditState = TFilterEditState::Added;
    // Taking the item out moved the one below up by one place.
    List.Insert(Below, std::move(Item));
    Rebuild();
    FFilterList->setCurrentRow(Row + 1);
    FAdvancedExpression->setText(QString::fromStdString(
        SwapRuleNumbers(FAdvancedExpression->text().toStdString(), Row + 1, Row + 2)));
    // Needed even after setText, which signals nothing when the expression names neither rule.
    Changed();
}

void TFilterRulesPage::AdvancedClick() {
    const bool Advanced = FAdvancedFilter->isChecked();
    FSite->SetAdvancedFiltering(Advanced);
    FAdvancedExpression->setEnabled(Advanced);
    FExpressionCaption->setEnabled(Advanced);
    // The wording and numbering of the lines depend on the check box, so all are written again.
    Rebuild();
    if (OnFilesChanged)
        OnFilesChanged();
    if (!FUpdating)
        RefreshTest();
}

void TFilterRulesPage::ExpressionEdited() {
    // While ShowSite fills the controls, the text comes from the site itself; without a site there
    // is nothing to write to.
    if (FUpdating || FSite == nullptr)
        return;
    FSite->SetAdvancedExpression(FAdvancedExpression->text().toStdString());
    RefreshTest();
    if (OnFilesChanged)
        OnFilesChanged();
}
