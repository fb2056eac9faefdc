/*
 * Checks a line edit that shows a time as hours:minutes and gives its value in minutes. The tests
 * set a value or a text, act on the control by key, wheel, arrow button or focus change, and
 * compare the text left behind. BeepCounter takes the place of the system beep, so that refused
 * input can be counted, and TimeWindow supplies an active window where focus or real clicks
 * matter. The limits act when a value is written, stepped or left by the focus, but not when the
 * text is read.
 */
#include "ui/controls/SpinTime.h"

#include "ui/controls/SystemBeep.h"

#include "tests/support/ErrorMessage.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::ErrorMessage;

// Counts the beeps of the controls for the life of a test.
class BeepCounter {
public:
    // The installed function captures this, so the counter has to stay in place until its
    // destructor installs an empty function instead.
    BeepCounter() {
        SetSystemBeepFunction([this] { ++FCount; });
    }
    ~BeepCounter() { SetSystemBeepFunction({}); }
    int Count() const { return FCount; }

private:
    int FCount = 0;
};

std::string TextOf(const QLineEdit& Edit) {
    return Edit.text().toStdString();
}

// A shown, active window holding a time edit and a second edit to move the
// focus to.
struct TimeWindow {
    TimeWindow() {
        auto* Layout = new QVBoxLayout(&Window);
        Spin = new TSpinTime(&Window);
        Other = new QLineEdit(&Window);
        Layout->addWidget(Spin);
        Layout->addWidget(Other);
        Window.show();
        Window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        Spin->setFocus();
    }

    // Owns both edits as their parent; the pointers below last as long as this object.
    QWidget Window;
    TSpinTime* Spin;
    QLineEdit* Other;
};

void Wheel(QWidget* Widget, int Delta) {
    const QPointF Position(Widget->width() / 2.0, Widget->height() / 2.0);
    // The delta is passed as the angle, in eighths of a degree, where 120 is one notch of a common
    // wheel. The pixel delta is left empty, so the control has only the angle to go by.
    QWheelEvent Event(Position, Widget->mapToGlobal(Position), QPoint(), QPoint(0, Delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Widget, &Event);
}

TEST(SpinTime, ReadsHoursAndMinutesFromTheText) {
    // The text is split at its first colon, so "1:2:3" leaves "2:3" as the minutes, which is no
    // integer. Minutes above 59 carry over: "1:75" is 60 + 75 = 135. A text without a colon is not
    // a time, and neither is "99999999:00", whose 5999999940 minutes do not fit a 32-bit integer.
    const struct {
        const char* Text;
        const char* Expected;
    } Cases[] = {
        {"7:5", "425"},
        {"00:00", "0"},
        {"24:00", "1440"},
        {"1:75", "135"},
        {"100:00", "6000"},
        {"00:-5", "-5"},
        {" 2:03", "123"},
        {"0745", "Not a time"},
        {"", "Not a time"},
        {"a:05", "'a' is not a valid integer value"},
        {"1:2:3", "'2:3' is not a valid integer value"},
        {"99999999:00", "Not a time"},
    };
    TSpinTime Spin;
    for (const auto& Case : Cases) {
        Spin.setText(Case.Text);
        std::string Result;
        // A failed read leaves Result empty, so the message is compared in its place; "(no error)"
        // marks a read that went through.
        const std::string Error = ErrorMessage([&] { Result = std::to_string(Spin.Value()); });
        EXPECT_EQ(Error == "(no error)" ? Result : Error, Case.Expected) << Case.Text;
    }
    // The limits are for writing only.
    Spin.setText("30:00");
    // 30 * 60, well above the default maximum of 1439.
    EXPECT_EQ(Spin.Value(), 1800);
}

TEST(SpinTime, WritesTheLimitedValueAsTwoDigitHoursAndMinutes) {
    // The limits hold only if the maximum is greater than the minimum: 0..0 lets 6000 and -5
    // through, and 60..60 lets 5 through. With 120..600 the value 90 is raised to 120, "02:00". An
    // unlimited -5 splits into 0 hours and -5 minutes, "00:-5", which the reading test above turns
    // back into -5.
    const struct {
        int Min, Max, Value;
        const char* Text;
    } Cases[] = {
        {0, 1439, 0, "00:00"},    {0, 1439, 425, "07:05"}, {0, 1439, 75, "01:15"},
        {0, 1439, 2000, "23:59"}, {0, 1439, -5, "00:00"},  {0, 1440, 1440, "24:00"},
        {0, 0, 6000, "100:00"},   {0, 0, -5, "00:-5"},     {60, 60, 5, "00:05"},
        {120, 600, 90, "02:00"},
    };
    for (const auto& Case : Cases) {
        TSpinTime Spin;
        // Both limits are set before the value, because SetValue applies the limits it finds.
        Spin.SetMinValue(Case.Min);
        Spin.SetMaxValue(Case.Max);
        Spin.SetValue(Case.Value);
        EXPECT_EQ(TextOf(Spin), Case.Text) << Case.Min << ".." << Case.Max << " " << Case.Value;
    }
}

TEST(SpinTime, StartsAtMidnightWithTheDefaultLimits) {
    TSpinTime Spin;
    EXPECT_EQ(TextOf(Spin), "00:00");
    EXPECT_EQ(Spin.MinValue(), 0);
    EXPECT_EQ(Spin.MaxValue(), 1439);
    EXPECT_EQ(Spin.Increment(), 15);
    EXPECT_TRUE(Spin.EditorEnabled());
}

TEST(SpinTime, HoursAndMinutesEachKeepTheOther) {
    TSpinTime Spin;
    Spin.SetValue(7 * 60 + 5);
    Spin.SetHours(9);
    EXPECT_EQ(TextOf(Spin), "09:05");
    Spin.SetMinutes(40);
    EXPECT_EQ(TextOf(Spin), "09:40");
    EXPECT_EQ(Spin.Hours(), 9);
    EXPECT_EQ(Spin.Minutes(), 40);
    Spin.setText("9.40");
    // SetHours has to read the minutes from the text to keep them, so with a dot in place of the
    // colon it fails instead of writing 03:00.
    EXPECT_EQ(ErrorMessage([&] { Spin.SetHours(3); }), "Not a time");
}

TEST(SpinTime, UpAndDownKeysStepWithinTheLimits) {
    BeepCounter Beeps;
    TSpinTime Spin;
    // 1430 + 15 would be 1445, so the first step is cut to 1439 and the next one changes nothing.
    Spin.SetValue(23 * 60 + 50);
    QTest::keyClick(&Spin, Qt::Key_Up);
    EXPECT_EQ(TextOf(Spin), "23:59");
    QTest::keyClick(&Spin, Qt::Key_Up);
    EXPECT_EQ(TextOf(Spin), "23:59");

    Spin.SetValue(10);
    QTest::keyClick(&Spin, Qt::Key_Down);
    EXPECT_EQ(TextOf(Spin), "00:00");
    QTest::keyClick(&Spin, Qt::Key_Down);
    EXPECT_EQ(TextOf(Spin), "00:00");

    Spin.SetIncrement(30);
    QTest::keyClick(&Spin, Qt::Key_Up);
    EXPECT_EQ(TextOf(Spin), "00:30");
    // Stopping at a limit is not refused input, so it makes no sound.
    EXPECT_EQ(Beeps.Count(), 0);
}

TEST(SpinTime, ArrowButtonsStepTheValue) {
    TimeWindow Form;
    Form.Spin->SetValue(60);
    QTest::mouseClick(Form.Spin->Button()->UpButton(), Qt::LeftButton);
    EXPECT_EQ(TextOf(*Form.Spin), "01:15");
    QTest::mouseClick(Form.Spin->Button()->DownButton(), Qt::LeftButton);
    QTest::mouseClick(Form.Spin->Button()->DownButton(), Qt::LeftButton);
    EXPECT_EQ(TextOf(*Form.Spin), "00:45");
    // The arrows sit inside the edit, at its right, and leave it the focus.
    const QRect Arrows = Form.Spin->Button()->geometry();
    EXPECT_TRUE(Form.Spin->rect().contains(Arrows));
    EXPECT_GT(Arrows.left(), Form.Spin->width() / 2);
    EXPECT_TRUE(Form.Spin->hasFocus());
}

TEST(SpinTime, WheelStepsByTheIncrementPerNotch) {
    TSpinTime Spin;
    Spin.SetValue(60);
    Wheel(&Spin, 120);
    EXPECT_EQ(TextOf(Spin), "01:15");
    // Two notches in a single event make two steps: 75 - 30 = 45.
    Wheel(&Spin, -240);
    EXPECT_EQ(TextOf(Spin), "00:45");
    // Half notches of a touchpad add up to one step.
    Wheel(&Spin, 60);
    // The half notch has to be remembered between events; the next 60 completes the 120 of one
    // step.
    EXPECT_EQ(TextOf(Spin), "00:45");
    Wheel(&Spin, 60);
    EXPECT_EQ(TextOf(Spin), "01:00");
    Spin.setReadOnly(true);
    Wheel(&Spin, 120);
    EXPECT_EQ(TextOf(Spin), "01:00");
}

TEST(SpinTime, ReadOnlyEditBeepsAtTheArrows) {
    BeepCounter Beeps;
    // Declared after Beeps and so destroyed before it, which keeps the beep function usable while
    // the window is taken down.
    TimeWindow Form;
    Form.Spin->SetValue(60);
    Form.Spin->setReadOnly(true);
    QTest::keyClick(Form.Spin, Qt::Key_Up);
    QTest::mouseClick(Form.Spin->Button()->DownButton(), Qt::LeftButton);
    EXPECT_EQ(TextOf(*Form.Spin), "01:00");
    // One beep for the key and one for the button: a refused step is heard whichever way it was
    // asked for.
    EXPECT_EQ(Beeps.Count(), 2);
}

TEST(SpinTime, StepOnATextThatIsNoTimeBeepsAndKeepsIt) {
    BeepCounter Beeps;
    TSpinTime Spin;
    // A step starts from the value in the text, and this one has none to start from.
    Spin.setText("noon");
    QTest::keyClick(&Spin, Qt::Key_Up);
    EXPECT_EQ(TextOf(Spin), "noon");
    EXPECT_EQ(Beeps.Count(), 1);
}

TEST(SpinTime, TypingTakesOnlyTheCharactersOfATime) {
    BeepCounter Beeps;
    TSpinTime Spin;
    Spin.clear();
    QTest::keyClicks(&Spin, "7:05");
    EXPECT_EQ(TextOf(Spin), "7:05");
    EXPECT_EQ(Beeps.Count(), 0);
    QTest::keyClicks(&Spin, "a");
    EXPECT_EQ(TextOf(Spin), "7:05");
    EXPECT_EQ(Beeps.Count(), 1);
    QTest::keyClick(&Spin, Qt::Key_Backspace);
    QTest::keyClicks(&Spin, "+- ");
    // Backspace took the 5, plus and minus were accepted, and the blank was refused with the
    // second beep. The filter looks at single characters, not at whether the whole text is a time.
    EXPECT_EQ(TextOf(Spin), "7:0+-");
    EXPECT_EQ(Beeps.Count(), 2);
}

TEST(SpinTime, WithTheEditorDisabledNothingIsTypedPastedOrCut) {
    BeepCounter Beeps;
    TSpinTime Spin;
    Spin.SetValue(90);
    Spin.SetEditorEnabled(false);
    // Differs from the text of the edit, so that a paste would show in the edit and a cut would
    // show in the clipboard.
    QApplication::clipboard()->setText("12:00");
    Spin.selectAll();
    QTest::keyClicks(&Spin, "5");
    QTest::keyClick(&Spin, Qt::Key_Backspace);
    QTest::keyClick(&Spin, Qt::Key_Delete);
    QTest::keyClick(&Spin, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&Spin, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(TextOf(Spin), "01:30");
    // Five keys were refused but only three beeps counted, so some refusals are silent.
    EXPECT_EQ(Beeps.Count(), 3);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "12:00");
    // The arrows still step.
    QTest::keyClick(&Spin, Qt::Key_Up);
    EXPECT_EQ(TextOf(Spin), "01:45");

    Spin.SetEditorEnabled(true);
    Spin.selectAll();
    QTest::keyClick(&Spin, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(TextOf(Spin), "12:00");
    Spin.setReadOnly(true);
    Spin.selectAll();
    QTest::keyClick(&Spin, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(TextOf(Spin), "12:00");
}

TEST(SpinTime, LeavingLimitsAndReformatsOnlyAValueOutsideTheLimits) {
    BeepCounter Beeps;
    TimeWindow Form;
    Form.Spin->selectAll();
    QTest::keyClicks(Form.Spin, "7:5");
    Form.Other->setFocus();
    // 7:5 is 425 minutes and within the limits, so it stays as typed and is not rewritten as
    // 07:05.
    EXPECT_EQ(TextOf(*Form.Spin), "7:5");

    Form.Spin->setFocus();
    Form.Spin->selectAll();
    QTest::keyClicks(Form.Spin, "25:00");
    Form.Other->setFocus();
    // 25:00 is 1500 minutes, above 1439, so leaving writes the maximum in its full form.
    EXPECT_EQ(TextOf(*Form.Spin), "23:59");

    // This text has no value to compare with the limits, so leaving the edit must not replace it.
    Form.Spin->setText("9.30");
    Form.Spin->setFocus();
    Form.Other->setFocus();
    EXPECT_EQ(TextOf(*Form.Spin), "9.30");
    EXPECT_EQ(Beeps.Count(), 1);
}

TEST(SpinTime, EnteringByKeyboardSelectsTheText) {
    TimeWindow Form;
    Form.Spin->SetValue(75);
    Form.Other->setFocus();
    // Focus has to arrive by key here: setFocus passes another focus reason and would not test
    // entry by keyboard.
    QTest::keyClick(Form.Other, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(Form.Spin->hasFocus());
    EXPECT_EQ(Form.Spin->selectedText().toStdString(), "01:15");

    // QLineEdit itself selects its text when focus comes by Tab or Backtab, so with this setting
    // off the control has to work against its base class.
    Form.Spin->SetAutoSelect(false);
    Form.Other->setFocus();
    QTest::keyClick(Form.Other, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(Form.Spin->hasFocus());
    EXPECT_FALSE(Form.Spin->hasSelectedText());
}

TEST(SpinTime, IsTallEnoughForItsFont) {
    TSpinTime Spin;
    const int FontHeight = QFontMetrics(Spin.font()).height();
    // The quarter is an integer division: a font 18 high needs at least 18 + 4 + 6 = 28.
    EXPECT_GE(Spin.minimumHeight(), FontHeight + FontHeight / 4 + 6);
    Spin.resize(80, 4);
    EXPECT_GE(Spin.height(), Spin.minimumHeight());
}

} // namespace
