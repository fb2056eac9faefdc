#pragma once

#include "engine/EngineViews.h"

#include <string>
#include <vector>

namespace testsupport {

// The engine's views as plain records. Like the widgets, the views that
// report changes raise their event also when the engine sets their value.

class TGridRecord : public TGridView {
public:
    explicit TGridRecord(int Cols) : FCols(Cols) { SetRowCount(1); }
    int RowCount() const override { return static_cast<int>(Rows.size()); }
    void SetRowCount(int Count) override {
        Rows.resize(static_cast<std::size_t>(Count), std::vector<std::string>(FCols));
    }
    std::string Cell(int Col, int Row) const override { return Rows.at(Row).at(Col); }
    void SetCell(int Col, int Row, const std::string& Text) override {
        Rows.at(Row).at(Col) = Text;
        ++Writes;
    }

    std::vector<std::vector<std::string>> Rows;
    int Writes = 0;

private:
    int FCols;
};

class TLabelRecord : public TLabelView {
public:
    std::string Text() const override { return Value; }
    void SetText(const std::string& Text) override { Value = Text; }

    std::string Value = "(unset)";
};

class TSpinEditRecord : public TSpinEditView {
public:
    int Value() const override { return FValue; }
    void SetValue(int Value) override {
        FValue = Value;
        if (OnChange)
            OnChange();
    }
    // The user types a value.
    void Enter(int Value) { SetValue(Value); }

private:
    int FValue = 0;
};

class TComboBoxRecord : public TComboBoxView {
public:
    std::vector<std::string> Items() const override { return FItems; }
    void SetItems(const std::vector<std::string>& Items) override {
        FItems = Items;
        SetItemIndex(-1);
    }
    int ItemIndex() const override { return FIndex; }
    void SetItemIndex(int Index) override {
        FIndex = Index;
        if (OnChange)
            OnChange();
    }
    std::string Text() const override {
        return FIndex >= 0 && FIndex < static_cast<int>(FItems.size()) ? FItems[FIndex] : "";
    }
    // The user picks an item.
    void Pick(int Index) { SetItemIndex(Index); }

private:
    std::vector<std::string> FItems;
    int FIndex = -1;
};

class TPositionRecord : public TPositionView {
public:
    int Position() const override { return FPosition; }
    void SetPosition(int Position) override {
        FPosition = Position;
        if (OnChange)
            OnChange();
    }
    // The user drags the slider.
    void Drag(int Position) { SetPosition(Position); }

private:
    int FPosition = -1;
};

class TProgressBarRecord : public TProgressBarView {
public:
    void SetRange(int MinValue, int MaxValue) override {
        Min = MinValue;
        Max = MaxValue;
    }
    int Position() const override { return FPosition; }
    void SetPosition(int Position) override { FPosition = Position; }

    int Min = -1, Max = -1;

private:
    int FPosition = -1;
};

class TButtonRecord : public TButtonView {
public:
    void Click() {
        if (OnClick)
            OnClick();
    }
};

} // namespace testsupport
