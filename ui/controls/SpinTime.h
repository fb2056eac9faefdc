#pragma once

#include "foundation/Exception.h"

#include <QLineEdit>
#include <QWidget>

class QToolButton;

// Raised when the text of a time edit holds no time.
class ESpinTimeError : public Exception {
public:
    using Exception::Exception;
};

// Two stacked arrow buttons that repeat while held down. They never take the
// focus, so the edit they belong to keeps it.
class TSpinButton : public QWidget {
public:
    explicit TSpinButton(QWidget* Parent);

    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    QToolButton* FUp;
    QToolButton* FDown;
};

// An edit for a time of day written as hours and minutes ("07:05"), with up
// and down arrows at its right. The value is counted in minutes after
// midnight. The text is the value: reading parses it, writing formats it, so
// what the user typed counts as soon as it is read. OnChange is the edit's
// textChanged signal.
class TSpinTime : public QLineEdit {
public:
    explicit TSpinTime(QWidget* Parent = nullptr);

    // Reading raises ESpinTimeError "Not a time" when the text holds no ":",
    // and EConvertError when the hours or the minutes are no integer. Reading
    // does not apply the limits; writing does (see SetValue).
    int Value() const;
    // Writing keeps the value within MinValue and MaxValue unless the two
    // are equal (then any value is taken), and writes the text as hours and
    // minutes of at least two digits each: 75 gives "01:15", 6000 "100:00".
    void SetValue(int Value);
    int Hours() const { return Value() / 60; }
    void SetHours(int Hours);
    int Minutes() const { return Value() % 60; }
    void SetMinutes(int Minutes);

    int MinValue() const { return FMinValue; }
    void SetMinValue(int Value) { FMinValue = Value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int Value) { FMaxValue = Value; }
    // Step of the arrows, the Up and Down keys and the mouse wheel.
    int Increment() const { return FIncrement; }
    void SetIncrement(int Value) { FIncrement = Value; }
    // Off: nothing can be typed, pasted, cut or dropped; the arrows still
    // step the value.
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool Value);
    // Entering the edit by keyboard selects its whole text.
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }

    TSpinButton* Button() const { return FButton; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Steps the value as the arrows do; beeps instead while read-only.
    void UpClick();
    void DownClick();

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    int Limited(long long Value) const;
    void Step(int Delta);
    bool IsValidChar(char32_t Key) const;
    bool IsValidText(const QString& Text) const;
    int MinHeight() const;
    void PlaceButton();

    TSpinButton* FButton;
    int FMinValue = 0;
    int FMaxValue = 1439;
    int FIncrement = 15;
    bool FEditorEnabled = true;
    bool FAutoSelect = true;
    int FWheelDelta = 0;
};
