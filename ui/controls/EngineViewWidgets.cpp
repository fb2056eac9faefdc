/*
 * Reads and writes Qt widgets in standard strings and plain numbers. Each access first checks the
 * weak pointer, so a destroyed widget gives an empty result, 0 or -1. The spin box, combo box and
 * button views connect in their constructors and pass the widget's signal on to OnChange or
 * OnClick if one is set.
 */
#include "ui/controls/EngineViewWidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>

int TTableGridView::RowCount() const {
    // The header counts as a row: 3 table rows are 4 for the engine.
    return FTable ? FTable->rowCount() + 1 : 0;
}

void TTableGridView::SetRowCount(int Count) {
    // A count of 0 and a count of 1 both leave the table without rows.
    if (FTable)
        FTable->setRowCount(std::max(0, Count - 1));
}

std::string TTableGridView::Cell(int Col, int Row) const {
    // The header row reads as empty here, as does a cell that has no item yet.
    if (!FTable || Row < 1)
        return {};
    const QTableWidgetItem* Item = FTable->item(Row - 1, Col);
    return Item != nullptr ? Item->text().toStdString() : std::string();
}

void TTableGridView::SetCell(int Col, int Row, const std::string& Text) {
    if (!FTable || Row < 1 || Row > FTable->rowCount() || Col < 0 || Col >= FTable->columnCount())
        return;
    const QString Value = QString::fromStdString(Text);
    if (QTableWidgetItem* Item = FTable->item(Row - 1, Col)) {
        if (Item->text() != Value)
            Item->setText(Value);
        return;
    }
    auto* Item = new QTableWidgetItem(Value);
    // Without ItemIsEditable the user can select the cell but not type into it.
    Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The table takes ownership of the item.
    FTable->setItem(Row - 1, Col, Item);
}

std::string TWidgetLabelView::Text() const {
    return FLabel ? FLabel->text().toStdString() : std::string();
}

void TWidgetLabelView::SetText(const std::string& Text) {
    if (FLabel)
        FLabel->setText(QString::fromStdString(Text));
}

TWidgetSpinEditView::TWidgetSpinEditView(QSpinBox* Edit) : FEdit(Edit) {
    // valueChanged is also emitted when SetValue changes the number, so OnChange answers the
    // program as well as the user.
    FConnection = QObject::connect(Edit, &QSpinBox::valueChanged, Edit, [this] {
        if (OnChange)
            OnChange();
    });
}

int TWidgetSpinEditView::Value() const {
    return FEdit ? FEdit->value() : 0;
}

void TWidgetSpinEditView::SetValue(int Value) {
    if (FEdit)
        FEdit->setValue(Value);
}

TWidgetComboBoxView::TWidgetComboBoxView(QComboBox* Combo) : FCombo(Combo) {
    FConnection = QObject::connect(Combo, &QComboBox::currentIndexChanged, Combo, [this] {
        if (OnChange)
            OnChange();
    });
}

std::vector<std::string> TWidgetComboBoxView::Items() const {
    std::vector<std::string> Result;
    if (FCombo)
        for (int I = 0; I < FCombo->count(); ++I)
            Result.push_back(FCombo->itemText(I).toStdString());
    return Result;
}

void TWidgetComboBoxView::SetItems(const std::vector<std::string>& Items) {
    if (!FCombo)
        return;
    // Clearing and refilling may move the current index, so OnChange can run while the list is
    // still incomplete.
    FCombo->clear();
    for (const std::string& Item : Items)
        FCombo->addItem(QString::fromStdString(Item));
}

int TWidgetComboBoxView::ItemIndex() const {
    return FCombo ? FCombo->currentIndex() : -1;
}

void TWidgetComboBoxView::SetItemIndex(int Index) {
    if (FCombo)
        FCombo->setCurrentIndex(Index);
}

std::string TWidgetComboBoxView::Text() const {
    // Without a current item the text is empty, even if something is typed in.
    return FCombo && FCombo->currentIndex() >= 0 ? FCombo->currentText().toStdString()
                                                 : std::string();
}

void TWidgetProgressBarView::SetRange(int Min, int Max) {
    if (FBar)
        FBar->setRange(Min, Max);
}

int TWidgetProgressBarView::Position() const {
    return FBar ? FBar->value() : 0;
}

// QProgressBar drops a value outside its range, so SetRange has to come first.
void TWidgetProgressBarView::SetPosition(int Position) {
    if (FBar)
        FBar->setValue(Position);
}

TWidgetButtonView::TWidgetButtonView(QPushButton* Button) : FButton(Button) {
    FConnection = QObject::connect(Button, &QPushButton::clicked, Button, [this] {
        if (OnClick)
            OnClick();
    });
}
