#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TFilterItem;
class TFilterTestForm;
class TMessageBoxes;
class TSite;

// The Filters page of the site wizard: the site's URL filter rules, one line
// each, with buttons to add, edit, delete and move them, and the advanced
// expression that combines the rules by number. Rule edits go into the
// filter list of the site it is given (the wizard's working copy) with the
// items' edit marks: 1 added here, 2 replaced or deleted here.
class TFilterRulesPage : public QWidget {
    Q_OBJECT

public:
    TFilterRulesPage(TMessageBoxes& Messages, TFilterTestForm& TestForm, QWidget* Parent = nullptr);

    // The site whose rules are edited; shows its flag, expression and rules.
    void ShowSite(TSite* Site);

    // Runs after every change that may put other files in range.
    std::function<void()> OnFilesChanged;

    void AddFilterClick();
    void EditFilterClick();
    void DeleteFilterClick();
    void MoveUpClick();
    void MoveDownClick();
    // Refreshes the test window and shows it beside the wizard.
    void TestClick();
    // The test window evaluates the site's rules as they are now.
    void RefreshTest();

    QListWidget* FilterList() const { return FFilterList; }
    QCheckBox* AdvancedFilter() const { return FAdvancedFilter; }
    QLineEdit* AdvancedExpression() const { return FAdvancedExpression; }

private:
    // The position in the site's list of the visible line Index; -1 when
    // there is none.
    int ListIndexOf(int Index) const;
    void Rebuild();
    void SetButtons();
    void Changed();
    void AdvancedClick();
    void ExpressionEdited();

    TMessageBoxes& FMessages;
    TFilterTestForm& FTestForm;
    TSite* FSite = nullptr;
    // The controls are being filled: their change handlers do nothing.
    bool FUpdating = false;

    QListWidget* FFilterList;
    QPushButton* FEditFilter;
    QPushButton* FDeleteFilter;
    QPushButton* FMoveUp;
    QPushButton* FMoveDown;
    QCheckBox* FAdvancedFilter;
    QLabel* FExpressionCaption;
    QLineEdit* FAdvancedExpression;
};
