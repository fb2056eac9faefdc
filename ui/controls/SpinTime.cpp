/*
 * Shows a minute count as hours and minutes in a line edit and steps it by arrows, keys and wheel.
 * The text itself holds the value: a step parses it with Value, adds the increment, limits the sum
 * and writes it back through SetValue. Typed keys and input-method commits are filtered character
 * by character, so whether the whole text forms a time is settled only when Value parses it. Step
 * and focusOutEvent catch the parse error and beep, which keeps it out of Qt's event loop.
 */
#include "ui/controls/SpinTime.h"

#include "foundation/StringUtil.h"
#include "ui/controls/SystemBeep.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <string>

namespace {

constexpr int ButtonWidth = 15;
constexpr int ButtonHeight = 17;
// The text ends this far left of the arrows.
constexpr int TextGap = 2;

QToolButton* MakeArrow(QWidget* Parent, Qt::ArrowType Arrow) {
    auto* Button = new QToolButton(Parent);
    Button->setArrowType(Arrow);
    Button->setAutoRepeat(true);
    Button->setFocusPolicy(Qt::NoFocus);
    Button->setAutoRaise(false);
    Button->setIconSize(QSize(5, 5));
    return Button;
}

// Hours or minutes as decimal digits, at least two of them.
std::string TwoDigits(int Value) {
    std::string Text = std::to_string(Value);
    return Text.size() == 1 ? "0" + Text : Text;
}

} // namespace

TSpinButton::TSpinButton(QWidget* Parent)
    : QWidget(Parent), FUp(MakeArrow(this, Qt::UpArrow)), FDown(MakeArrow(this, Qt::DownArrow)) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    resize(ButtonWidth, ButtonHeight);
}

void TSpinButton::resizeEvent(QResizeEvent*) {
    // With an odd height the lower arrow takes the spare pixel: 17 splits into 8 and 9.
    const int Half = height() / 2;
    FUp->setGeometry(0, 0, width(), Half);
    FDown->setGeometry(0, Half, width(), height() - Half);
}

TSpinTime::TSpinTime(QWidget* Parent) : QLineEdit(Parent), FButton(new TSpinButton(this)) {
    connect(FButton->UpButton(), &QToolButton::clicked, this, [this] { UpClick(); });
    connect(FButton->DownButton(), &QToolButton::clicked, this, [this] { DownClick(); });
    setTextMargins(0, 0, ButtonWidth + 1 + TextGap, 0);
    setMinimumHeight(MinHeight());
    // Writes "00:00", so Value can parse the text from the start.
    SetValue(0);
}

// Splits at the first colon and sums both parts without holding the minutes below 60: "1:90" reads
// as 150. The sum is made in long long so that the range check sees it before it is narrowed.
int TSpinTime::Value() const {
    const std::string Text = text().toStdString();
    const std::size_t Colon = Text.find(':');
    if (Colon == std::string::npos) {
        throw ESpinTimeError("Not a time");
    }
    const long long Hours = StrToInt(Text.substr(0, Colon));
    const long long Minutes = StrToInt(Text.substr(Colon + 1));
    const long long Result = Hours * 60 + Minutes;
    // Hours too large for a minute count are no time either.
    if (Result < INT_MIN || Result > INT_MAX) {
        throw ESpinTimeError("Not a time");
    }
    return static_cast<int>(Result);
}

// Equal limits switch the limiting off; otherwise FMinValue must not exceed FMaxValue, as
// std::clamp requires. The second clamp keeps the cast to int lossless. New limits do not touch
// the text until the next write or loss of focus.
int TSpinTime::Limited(long long Value) const {
    if (FMinValue != FMaxValue) {
        Value = std::clamp<long long>(Value, FMinValue, FMaxValue);
    }
    return static_cast<int>(std::clamp<long long>(Value, INT_MIN, INT_MAX));
}

void TSpinTime::SetValue(int Value) {
    const int Minutes = Limited(Value);
    // Division truncates toward zero, so both parts of a negative value carry the sign: -75 gives
    // "-1:-15".
    setText(QString::fromStdString(TwoDigits(Minutes / 60) + ":" + TwoDigits(Minutes % 60)));
}

void TSpinTime::SetHours(int Hours) {
    // Keeps the minutes now in the text, so it raises like Value when that text is no time. 60LL
    // widens the product before it can overflow.
    SetValue(static_cast<int>(std::clamp<long long>(60LL * Hours + Minutes(), INT_MIN, INT_MAX)));
}

void TSpinTime::SetMinutes(int Minutes) {
    // Minutes above 59 carry into the hours: 90 set on "07:05" gives 420 + 90 = 510, "08:30".
    SetValue(static_cast<int>(std::clamp<long long>(60LL * Hours() + Minutes, INT_MIN, INT_MAX)));
}

void TSpinTime::SetEditorEnabled(bool Value) {
    FEditorEnabled = Value;
    // Drops reach the line edit without passing the key filter, so they are switched separately.
    setAcceptDrops(Value);
}

void TSpinTime::Step(int Delta) {
    if (isReadOnly()) {
        SystemBeep();
        return;
    }
    try {
        // Adding in long long and limiting before the narrowing stops a step at the limit: 1430 +
        // 15 becomes 1439 with the default limits.
        SetValue(Limited(static_cast<long long>(Value()) + Delta));
    } catch (const Exception&) {
        // A text that is no time cannot be stepped; it stays for the user
        // to correct.
        SystemBeep();
    }
}

void TSpinTime::UpClick() {
    Step(FIncrement);
}

void TSpinTime::DownClick() {
    Step(-FIncrement);
}

bool TSpinTime::IsValidChar(char32_t Key) const {
    const bool Control = Key < 32 || Key == 127;
    if (Control) {
        // Return belongs to the dialog; Backspace and Delete edit the text.
        return Key != '\r' && (FEditorEnabled || (Key != '\b' && Key != 127));
    }
    if (!FEditorEnabled) {
        return false;
    }
    const QString Separator = QLocale().decimalPoint();
    return (Key >= '0' && Key <= '9') || Key == '+' || Key == '-' || Key == ':' ||
           (Separator.size() == 1 && Key == Separator.at(0).unicode());
}

bool TSpinTime::IsValidText(const QString& Text) const {
    const QList<uint> Characters = Text.toUcs4();
    return std::all_of(Characters.begin(), Characters.end(),
                       [this](uint Key) { return IsValidChar(Key); });
}

void TSpinTime::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Up || Event->key() == Qt::Key_Down) {
        Step(Event->key() == Qt::Key_Up ? FIncrement : -FIncrement);
        QLineEdit::keyPressEvent(Event);
        return;
    }
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        // Left to the line edit, which hands it on to the dialog's default
        // button.
        QLineEdit::keyPressEvent(Event);
        return;
    }
    // Handled before the character filter, which lets Ctrl combinations through and would not stop
    // a paste while the editor is off.
    if (Event->matches(QKeySequence::Paste) || Event->matches(QKeySequence::Cut)) {
        if (FEditorEnabled && !isReadOnly()) {
            QLineEdit::keyPressEvent(Event);
        }
        return;
    }
    // Backspace and Delete edit the text even when a platform sends them
    // without their control character.
    QString Typed = Event->text();
    if (Event->key() == Qt::Key_Backspace) {
        Typed = QChar('\b');
    } else if (Event->key() == Qt::Key_Delete) {
        Typed = QChar(127);
    }
    // Ctrl and Alt combinations are commands rather than typing, so they skip the filter, as do
    // keys without text such as the arrow keys.
    const bool Shortcut = Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (!Shortcut && !Typed.isEmpty() && !IsValidText(Typed)) {
        SystemBeep();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

// One refused character rejects the whole commit. Composition text not yet committed passes
// through unchecked.
void TSpinTime::inputMethodEvent(QInputMethodEvent* Event) {
    if (!Event->commitString().isEmpty() && !IsValidText(Event->commitString())) {
        SystemBeep();
        Event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(Event);
}

void TSpinTime::mouseReleaseEvent(QMouseEvent* Event) {
    // The middle button pastes the selection on X11.
    if (Event->button() == Qt::MiddleButton && !FEditorEnabled) {
        return;
    }
    QLineEdit::mouseReleaseEvent(Event);
}

void TSpinTime::wheelEvent(QWheelEvent* Event) {
    if (isReadOnly()) {
        Event->ignore();
        return;
    }
    // Touchpads send fractions of a notch; one step per whole notch.
    FWheelDelta += Event->angleDelta().y();
    const int Notches = FWheelDelta / QWheelEvent::DefaultDeltasPerStep;
    // The remainder is kept with its sign: three deltas of 50 make 150, which gives one step and
    // leaves 30 for the next event.
    FWheelDelta -= Notches * QWheelEvent::DefaultDeltasPerStep;
    if (Notches != 0) {
        Step(Notches * FIncrement);
    }
    Event->accept();
}

void TSpinTime::contextMenuEvent(QContextMenuEvent* Event) {
    QMenu* Menu = createStandardContextMenu();
    // popup returns at once, so the menu has to delete itself when it closes.
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!FEditorEnabled) {
        for (QAction* Action : Menu->actions()) {
            const QString Name = Action->objectName();
            if (Name == "edit-paste" || Name == "edit-cut" || Name == "edit-delete") {
                Action->setEnabled(false);
            }
        }
    }
    Menu->popup(Event->globalPos());
}

void TSpinTime::focusInEvent(QFocusEvent* Event) {
    QLineEdit::focusInEvent(Event);
    // Runs after the base handler to override its selection. A pressed mouse button means a click
    // is placing the cursor, which selecting everything would undo.
    if (FAutoSelect && QApplication::mouseButtons() == Qt::NoButton) {
        selectAll();
    } else if (!FAutoSelect && Event->reason() != Qt::MouseFocusReason) {
        deselect();
    }
}

void TSpinTime::focusOutEvent(QFocusEvent* Event) {
    QLineEdit::focusOutEvent(Event);
    try {
        const int Read = Value();
        // Rewrites only a value outside the limits: "25:00" becomes "23:59" by default, while
        // "7:5" stays as typed.
        if (Limited(Read) != Read) {
            SetValue(Read);
        }
    } catch (const Exception&) {
        // The text stays as typed; the form that reads the value meets the
        // error at the top of its own action.
        SystemBeep();
    }
}

int TSpinTime::MinHeight() const {
    const int FontHeight = QFontMetrics(font()).height();
    const int SystemHeight = QFontMetrics(QApplication::font()).height();
    constexpr int BorderHeight = 1;
    // The smaller of the two fonts sets the padding: heights of 32 and 16 give 32 + 4 + 4 + 2 =
    // 42.
    return FontHeight + std::min(SystemHeight, FontHeight) / 4 + 4 * BorderHeight + 2;
}

QSize TSpinTime::sizeHint() const {
    const QSize Size = QLineEdit::sizeHint();
    return {Size.width(), std::max(Size.height(), MinHeight())};
}

QSize TSpinTime::minimumSizeHint() const {
    const QSize Size = QLineEdit::minimumSizeHint();
    return {Size.width() + ButtonWidth, std::max(Size.height(), MinHeight())};
}

void TSpinTime::PlaceButton() {
    QStyleOptionFrame Option;
    initStyleOption(&Option);
    const int Frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &Option, this);
    // Inside the frame, one pixel clear of its right edge and its bottom.
    FButton->setGeometry(width() - Frame - 1 - ButtonWidth, Frame, ButtonWidth,
                         std::max(height() - 2 * Frame - 1, 1));
}

void TSpinTime::resizeEvent(QResizeEvent* Event) {
    QLineEdit::resizeEvent(Event);
    PlaceButton();
}

void TSpinTime::changeEvent(QEvent* Event) {
    QLineEdit::changeEvent(Event);
    // The font determines the minimum height and the style the frame width, so both results are
    // worked out again.
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) {
        setMinimumHeight(MinHeight());
        PlaceButton();
    }
}
