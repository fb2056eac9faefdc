#pragma once

#include "sites/FilterItem.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TMessageBoxes;

// "Filter Editor": one URL filter rule (kind, field, match, value).
class TFilterEditorForm : public QDialog {
    Q_OBJECT

public:
    explicit TFilterEditorForm(TMessageBoxes& Messages, QWidget* Parent = nullptr);

    // A new rule from the dialog (Include, the first field and match to
    // begin with); null on Cancel.
    std::unique_ptr<TFilterItem> NewFilter();
    // Shows Item in the dialog; on OK writes the dialog into it. True for OK.
    bool EditFilter(TFilterItem& Item);

    // Item into the controls, and the controls into Item.
    void ShowItem(const TFilterItem& Item);
    void ReadItem(TFilterItem& Item) const;

    // OK is refused while the value holds a quote, which the rule's stored
    // form cannot carry; Cancel always closes.
    void accept() override;

private:
    void FieldChanged();

    TMessageBoxes& FMessages;
    QRadioButton* FKindIf;
    QRadioButton* FKindIfNot;
    QRadioButton* FKindRequired;
    QComboBox* FField;
    QComboBox* FMatch;
    QLineEdit* FValue;
    QLabel* FValueText;
};
