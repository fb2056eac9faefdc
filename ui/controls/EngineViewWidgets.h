/*
 * Implements the engine's view interfaces on top of Qt widgets, one adapter class for each kind of
 * widget. An adapter is given an existing widget and does not delete it. Those for the spin box,
 * the combo box and the button also hold a signal connection, made in the constructor and cut in
 * the destructor, through which changes and clicks reach the callbacks.
 */
#pragma once

#include "engine/EngineViews.h"

#include <QObject>
#include <QPointer>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The engine's displays over widgets. Each holds its widget weakly: a
// widget that is gone reads as empty and ignores what it is given.

// Row 0 of the engine's grid is the table's header row; engine row r is
// table row r - 1.
class TTableGridView : public TGridView {
public:
    explicit TTableGridView(QTableWidget* Table) : FTable(Table) {}
    int RowCount() const override;
    void SetRowCount(int Count) override;
    std::string Cell(int Col, int Row) const override;
    void SetCell(int Col, int Row, const std::string& Text) override;

private:
    QPointer<QTableWidget> FTable;
};

class TWidgetLabelView : public TLabelView {
public:
    explicit TWidgetLabelView(QLabel* Label) : FLabel(Label) {}
    std::string Text() const override;
    void SetText(const std::string& Text) override;

private:
    QPointer<QLabel> FLabel;
};

class TWidgetSpinEditView : public TSpinEditView {
public:
    // Edit must exist at this point, since its signal is connected at once; it may be destroyed
    // later.
    explicit TWidgetSpinEditView(QSpinBox* Edit);
    // The connected lambda holds this view's address, so the connection has to end with the view,
    // while the spin box may live on.
    ~TWidgetSpinEditView() override { QObject::disconnect(FConnection); }
    int Value() const override;
    void SetValue(int Value) override;

private:
    QPointer<QSpinBox> FEdit;
    QMetaObject::Connection FConnection;
};

class TWidgetComboBoxView : public TComboBoxView {
public:
    explicit TWidgetComboBoxView(QComboBox* Combo);
    ~TWidgetComboBoxView() override { QObject::disconnect(FConnection); }
    std::vector<std::string> Items() const override;
    void SetItems(const std::vector<std::string>& Items) override;
    int ItemIndex() const override;
    void SetItemIndex(int Index) override;
    std::string Text() const override;

private:
    QPointer<QComboBox> FCombo;
    QMetaObject::Connection FConnection;
};

class TWidgetProgressBarView : public TProgressBarView {
public:
    explicit TWidgetProgressBarView(QProgressBar* Bar) : FBar(Bar) {}
    void SetRange(int Min, int Max) override;
    int Position() const override;
    void SetPosition(int Position) override;

private:
    QPointer<QProgressBar> FBar;
};

// Has no value to read or set; it only passes clicks on.
class TWidgetButtonView : public TButtonView {
public:
    explicit TWidgetButtonView(QPushButton* Button);
    ~TWidgetButtonView() override { QObject::disconnect(FConnection); }

private:
    QPointer<QPushButton> FButton;
    QMetaObject::Connection FConnection;
};
