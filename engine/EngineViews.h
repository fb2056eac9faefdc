#pragma once

#include <functional>
#include <string>
#include <vector>

// The displays the site engine writes into: small views that the window
// implements with its widgets and tests implement with plain records. The
// engine decides every text shown; a view only holds it.
//
// Views that report a change by the user (spin edit, combo box, priority
// control, buttons) carry an event that the engine sets when the view is
// handed to it and clears when it lets go of the view. A view raises it for
// changes made by the engine as well; the engine ignores those itself.

// A grid of text cells; row 0 is the heading row, which the engine leaves
// alone.
class TGridView {
public:
    virtual ~TGridView() = default;
    virtual int RowCount() const = 0;
    virtual void SetRowCount(int Count) = 0;
    virtual std::string Cell(int Col, int Row) const = 0;
    virtual void SetCell(int Col, int Row, const std::string& Text) = 0;
};

// A line of text.
class TLabelView {
public:
    virtual ~TLabelView() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& Text) = 0;
};

// An edit for a whole number with up and down buttons.
class TSpinEditView {
public:
    virtual ~TSpinEditView() = default;
    virtual int Value() const = 0;
    virtual void SetValue(int Value) = 0;

    std::function<void()> OnChange;
};

// A drop-down list of texts of which one may be selected.
class TComboBoxView {
public:
    virtual ~TComboBoxView() = default;
    virtual std::vector<std::string> Items() const = 0;
    virtual void SetItems(const std::vector<std::string>& Items) = 0;
    // -1 when none is selected.
    virtual int ItemIndex() const = 0;
    virtual void SetItemIndex(int Index) = 0;
    // The selected item's text; empty when none is selected.
    virtual std::string Text() const = 0;

    std::function<void()> OnChange;
};

// A slider over a small range of whole numbers (a track bar).
class TPositionView {
public:
    virtual ~TPositionView() = default;
    virtual int Position() const = 0;
    virtual void SetPosition(int Position) = 0;

    std::function<void()> OnChange;
};

// A bar that shows how far a job got.
class TProgressBarView {
public:
    virtual ~TProgressBarView() = default;
    virtual void SetRange(int Min, int Max) = 0;
    virtual int Position() const = 0;
    virtual void SetPosition(int Position) = 0;
};

// A push button; the engine binds its click.
class TButtonView {
public:
    virtual ~TButtonView() = default;

    std::function<void()> OnClick;
};
