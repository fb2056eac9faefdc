/*
 * Builds a TRepository of variables and layout entries, lets TWinRepFormatter turn it into Qt
 * controls on a dialog, and checks the kind, place and contents of what appears. The order in
 * which entries are added matters, since layout entries open and close containers around the
 * variables between them. FormatNode has to run before FindControl, VariablesToControls or
 * ControlsToVariables are of use, as it creates the controls. Expected positions are mostly
 * derived from the measured sizes of neighbouring controls, so they do not depend on the font.
 */
#include "ui/controls/WinRepFormatter.h"

#include "foundation/Repository.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "tests/support/ErrorMessage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Adds one layout entry at Path. Type says what the entry does and Style which variant of it;
// "EndContainer" entries need neither style nor caption. The pointer stays valid for further
// changes, but the callers here do not need it.
TNodeFormatting* AddLayout(TRepository& Repository, const std::string& Path,
                           const std::string& Type, const std::string& Style,
                           const std::string& Caption = "", int Columns = 1) {
    TNodeFormatting* formatting = Repository.AddNodeFormatting(Path);
    formatting->Type = Type;
    formatting->Style = Style;
    formatting->Caption = Caption;
    formatting->Columns = Columns;
    return formatting;
}

// Adds a one-line text variable whose name is also its caption. The empty default matters: it
// gives the variable its string type, and without a type or a kind no control would be made.
TRepVariable* AddString(TRepository& Repository, const std::string& Path, const std::string& Name,
                        int Width, TRepAlignment Alignment = TRepAlignment::Left) {
    TRepVariable* variable = Repository.AddVariable(Path, Name, 0, Width, "", Name, "");
    variable->Default().SetAsString("");
    variable->Alignment = Alignment;
    return variable;
}

// Finds the label by its buddy link, not by its text or position. Control must exist and have a
// parent; the result is null when the control has no label, as with check boxes.
QLabel* LabelOf(const QWidget* Control) {
    for (QLabel* label : Control->parentWidget()->findChildren<QLabel*>()) {
        if (label->buddy() == Control) {
            return label;
        }
    }
    return nullptr;
}

TEST(WinRepFormatter, ControlsFollowTheNativeTypeOrTheKind) {
    TRepository repository;
    // With no kind given, the type of the value decides: a boolean gives a check box, and
    // integers, floats and strings give an edit. The number after the name is the count of text
    // lines; 3 turns the edit of Notes into a memo.
    TRepVariable* flag = repository.AddVariable("\\", "Flag", 0, 0, "", "Use it", "");
    flag->Default().SetAsBoolean(true);
    TRepVariable* count = repository.AddVariable("\\", "Count", 0, 10, "", "Count", "");
    count->Default().SetAsInteger(3);
    TRepVariable* notes = repository.AddVariable("\\", "Notes", 3, 20, "", "Notes", "");
    notes->Default().SetAsString("");
    TRepVariable* ratio = repository.AddVariable("\\", "Ratio", 0, 4, "", "Ratio", "");
    ratio->Default().SetAsFloat(0.5);
    TRepVariable* when = repository.AddVariable("\\", "When", 0, 4, "", "When", "");
    when->Default().SetAsDateTime(1.0);
    // Has neither a value nor a kind, so there is nothing to choose a control by.
    TRepVariable* nothing = repository.AddVariable("\\", "Nothing", 0, 4, "", "Nothing", "");
    // A kind is enough on its own: this variable has no value and still gets a radio button.
    TRepVariable* fast = repository.AddVariable("\\", "Fast", 0, 0, "", "Fast", "RadioButton");
    // The kind goes before the type, so this string gets a check box. Upper and lower case make no
    // difference.
    TRepVariable* text = repository.AddVariable("\\", "Text", 0, 4, "", "As box", "CHECKBOX");
    text->Default().SetAsString("yes");
    // An unknown kind gives no control at all; the string type is not used as a fallback.
    TRepVariable* other = repository.AddVariable("\\", "Other", 0, 4, "", "Other", "combo");
    other->Default().SetAsString("x");

    QDialog window;
    TWinRepFormatter formatter(nullptr, &window);
    formatter.FormatNode(repository);

    auto* check = qobject_cast<QCheckBox*>(formatter.FindControl(flag));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), "Use it");
    // A check box shows the caption itself, so it has no separate label.
    EXPECT_EQ(LabelOf(check), nullptr);
    auto* edit = qobject_cast<QLineEdit*>(formatter.FindControl(count));
    ASSERT_NE(edit, nullptr);
    // Widths are 8 pixels a character plus 8, here 88. Memo heights are 12 pixels a line plus 8,
    // so three lines give 44.
    EXPECT_EQ(edit->width(), 10 * 8 + 8);
    ASSERT_NE(LabelOf(edit), nullptr);
    EXPECT_EQ(LabelOf(edit)->text(), "Count:");
    auto* memo = qobject_cast<QPlainTextEdit*>(formatter.FindControl(notes));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->size(), QSize(20 * 8 + 8, 3 * 12 + 8));
    EXPECT_NE(qobject_cast<QLineEdit*>(formatter.FindControl(ratio)), nullptr);
    EXPECT_EQ(formatter.FindControl(when), nullptr);
    EXPECT_EQ(formatter.FindControl(nothing), nullptr);
    EXPECT_EQ(qobject_cast<QRadioButton*>(formatter.FindControl(fast))->text(), "Fast");
    EXPECT_EQ(qobject_cast<QCheckBox*>(formatter.FindControl(text))->text(), "As box");
    EXPECT_EQ(formatter.FindControl(other), nullptr);

    QDialog plain;
    TWinRepFormatter noColon(nullptr, &plain);
    // Set before FormatNode, because the label texts are made there.
    noColon.LabelColon = false;
    noColon.FormatNode(repository);
    EXPECT_EQ(LabelOf(noColon.FindControl(count))->text(), "Count");
}

TEST(WinRepFormatter, RowsWithLabelsBesideOrAbove) {
    TRepository repository;
    // The last argument asks for a single column; without a FormLayout entry the controls are
    // spread over two. The caption becomes the window title.
    AddLayout(repository, "\\", "FormLayout", "", "Settings", 1);
    TRepVariable* shortOne = AddString(repository, "\\", "A", 5);
    TRepVariable* longLabel = AddString(repository, "\\", "A much longer caption", 10);
    TRepVariable* flag = repository.AddVariable("\\", "Flag", 0, 0, "", "Flag", "checkbox");

    QDialog window;
    TWinRepFormatter formatter(nullptr, &window);
    formatter.FormatNode(repository);
    EXPECT_EQ(window.windowTitle(), "Settings");

    QWidget* first = formatter.FindControl(shortOne);
    QWidget* second = formatter.FindControl(longLabel);
    QWidget* third = formatter.FindControl(flag);
    QLabel* firstLabel = LabelOf(first);
    QLabel* secondLabel = LabelOf(second);
    // The margin is 4, and a label beside its control sits 2 pixels lower than the control's top.
    EXPECT_EQ(firstLabel->pos(), QPoint(4, 4 + 2));
    EXPECT_EQ(first->y(), 4);
    EXPECT_EQ(secondLabel->pos(), QPoint(4, first->y() + first->height() + 4 + 2));
    EXPECT_EQ(second->y(), first->y() + first->height() + 4);
    // The controls line up on the largest left edge.
    EXPECT_EQ(second->x(), 4 + secondLabel->width() + 4);
    EXPECT_EQ(first->x(), second->x());
    // The check box has no label, yet it starts where the edits do and not at the margin.
    EXPECT_EQ(third->x(), second->x());
    EXPECT_EQ(third->y(), second->y() + second->height() + 4);
    // The second edit is the widest at 10 characters, so its right edge plus the margin sets the
    // window width.
    EXPECT_EQ(window.width(), second->x() + second->width() + 4);
    EXPECT_EQ(window.height(), third->y() + third->height() + 4);

    TRepository above;
    AddLayout(above, "\\", "FormLayout", "LabelAbove", "", 1);
    TRepVariable* a = AddString(above, "\\", "A", 5);
    TRepVariable* b = AddString(above, "\\", "B", 5);
    QDialog aboveWindow;
    TWinRepFormatter aboveFormatter(nullptr, &aboveWindow);
    aboveFormatter.FormatNode(above);
    QWidget* aControl = aboveFormatter.FindControl(a);
    QWidget* bControl = aboveFormatter.FindControl(b);
    EXPECT_EQ(LabelOf(aControl)->pos(), QPoint(4, 4));
    // With the label above, the gap between label and control is 2, while the gap between one row
    // and the next stays 4.
    EXPECT_EQ(aControl->pos(), QPoint(4, 4 + LabelOf(aControl)->height() + 2));
    EXPECT_EQ(LabelOf(bControl)->y(), aControl->y() + aControl->height() + 4);
    EXPECT_EQ(bControl->y(), LabelOf(bControl)->y() + LabelOf(bControl)->height() + 2);
}

TEST(WinRepFormatter, TwoColumnsSplitAtHalfTheHeight) {
    TRepository repository;
    std::vector<TRepVariable*> variables;
    for (const char* name : {"One", "Two", "Three", "Four"}) {
        // Equal widths and heights put half of the total height exactly between Two and Three.
        variables.push_back(AddString(repository, "\\", name, 6));
    }
    QDialog window;
    TWinRepFormatter formatter(nullptr, &window);
    formatter.FormatNode(repository);

    QWidget* one = formatter.FindControl(variables[0]);
    QWidget* two = formatter.FindControl(variables[1]);
    QWidget* three = formatter.FindControl(variables[2]);
    QWidget* four = formatter.FindControl(variables[3]);
    EXPECT_EQ(one->y(), 4);
    EXPECT_EQ(two->y(), one->y() + one->height() + 4);
    // The second half moves up to the top margin, 8 beyond the first column.
    const int firstRight = std::max(one->x() + one->width(), two->x() + two->width());
    EXPECT_EQ(three->y(), 4);
    EXPECT_EQ(LabelOf(three)->x(), firstRight + 8);
    EXPECT_EQ(four->y(), three->y() + three->height() + 4);
    EXPECT_EQ(four->x(), three->x());
    EXPECT_EQ(window.width(), four->x() + four->width() + 4);
    EXPECT_EQ(window.height(), two->y() + two->height() + 4);
}

TEST(WinRepFormatter, AlignmentsPlaceControlsOnTheRowOrAtTheRightEdge) {
    TRepository repository;
    AddLayout(repository, "\\", "FormLayout", "", "", 1);
    // The order of adding decides what "above" refers to. First has nothing before it, Wide starts
    // a row, and Next and Before both join that row.
    TRepVariable* first = AddString(repository, "\\", "First", 4, TRepAlignment::LeftOfAbove);
    TRepVariable* wide = AddString(repository, "\\", "Wide", 30);
    TRepVariable* next = AddString(repository, "\\", "Next", 4, TRepAlignment::RightOfAbove);
    TRepVariable* before = AddString(repository, "\\", "Before", 4, TRepAlignment::LeftOfAbove);
    QDialog window;
    TWinRepFormatter formatter(nullptr, &window);
    formatter.FormatNode(repository);

    // The first control cannot join a row and counts as Right.
    QWidget* firstControl = formatter.FindControl(first);
    EXPECT_EQ(firstControl->x() + firstControl->width(), window.width() - 4);
    QWidget* wideControl = formatter.FindControl(wide);
    QWidget* nextControl = formatter.FindControl(next);
    QWidget* beforeControl = formatter.FindControl(before);
    // Equal y shows that both joined the row of Wide. From left to right the row ends up as Wide,
    // Before, Next, each with its label.
    EXPECT_EQ(nextControl->y(), wideControl->y());
    EXPECT_EQ(beforeControl->y(), wideControl->y());
    // "Before" took the place of "Next", which moved 4 to its right.
    EXPECT_EQ(LabelOf(beforeControl)->x(), wideControl->x() + wideControl->width() + 4);
    EXPECT_EQ(LabelOf(nextControl)->x(), beforeControl->x() + beforeControl->width() + 4);
    EXPECT_EQ(window.width(), nextControl->x() + nextControl->width() + 4);
}

TEST(WinRepFormatter, ContainersHoldTheirContent) {
    TRepository repository;
    AddLayout(repository, "\\", "FormLayout", "", "", 1);
    // The container entries are in the root node, while the variable inside the group has a node
    // of its own, "\\Proxy\\".
    AddLayout(repository, "\\", "Container", "GroupBox", "Proxy", 1);
    TRepVariable* host = AddString(repository, "\\Proxy\\", "Host", 20);
    AddLayout(repository, "\\", "EndContainer", "");
    AddLayout(repository, "\\", "Container", "PageControl", "", 1);
    AddLayout(repository, "\\", "Container", "TabSheet", "General", 1);
    TRepVariable* name = AddString(repository, "\\General\\", "Name", 10);
    AddLayout(repository, "\\", "EndContainer", "");
    AddLayout(repository, "\\", "Container", "TabSheet", "Advanced", 1);
    // Eight lines of 40 characters make 328 by 104 pixels, much larger than the edit on the first
    // page, so the size of the page control has to come from the second.
    TRepVariable* big = repository.AddVariable("\\Advanced\\", "Big", 8, 40, "", "Big", "");
    big->Default().SetAsString("");
    AddLayout(repository, "\\", "EndContainer", "");
    // Closes the page control; the entry before it closed the Advanced page. Each container needs
    // its own EndContainer.
    AddLayout(repository, "\\", "EndContainer", "");
    AddLayout(repository, "\\", "Container", "HiddenPanel", "", 1);
    TRepVariable* hidden = repository.AddVariable("\\", "Hidden", 0, 0, "", "Hidden", "checkbox");
    AddLayout(repository, "\\", "EndContainer", "");

    QDialog window;
    TWinRepFormatter formatter(nullptr, &window);
    formatter.FormatNode(repository);

    QWidget* hostControl = formatter.FindControl(host);
    auto* group = qobject_cast<QGroupBox*>(hostControl->parentWidget());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), " Proxy: ");
    EXPECT_EQ(group->pos(), QPoint(4, 4));
    // Controls in a group box start at 16 instead of 4, which leaves room for the title. The other
    // three sides keep the margin of 4.
    EXPECT_EQ(hostControl->y(), 16);
    EXPECT_EQ(LabelOf(hostControl)->x(), 4);
    EXPECT_EQ(group->size(), QSize(hostControl->x() + hostControl->width() + 4,
                                   hostControl->y() + hostControl->height() + 4));

    auto* pages = window.findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), "General");
    EXPECT_EQ(pages->tabText(1), "Advanced");
    EXPECT_EQ(pages->y(), group->y() + group->height() + 4);
    QWidget* bigMemo = formatter.FindControl(big);
    EXPECT_EQ(bigMemo->parentWidget(), pages->widget(1));
    EXPECT_EQ(bigMemo->y(), 4);
    // At least, not exactly: the tab bar and the frame take space of their own around the pages.
    EXPECT_GE(pages->width(), bigMemo->x() + bigMemo->width() + 4);
    EXPECT_GE(pages->height(), bigMemo->y() + bigMemo->height() + 4);
    EXPECT_EQ(formatter.FindControl(name)->parentWidget(), pages->widget(0));

    QWidget* hiddenBox = formatter.FindControl(hidden);
    // A hidden panel adds no margins: its content starts at its corner and the panel is exactly as
    // large as the content. It still takes a row of its own in the window.
    EXPECT_EQ(hiddenBox->pos(), QPoint(0, 0));
    EXPECT_EQ(hiddenBox->parentWidget()->y(), pages->y() + pages->height() + 4);
    EXPECT_EQ(hiddenBox->parentWidget()->size(), hiddenBox->size());
    EXPECT_EQ(window.height(), hiddenBox->parentWidget()->y() + hiddenBox->height() + 4);
}

TEST(WinRepFormatter, ButtonsCloseTheDialog) {
    TRepository repository;
    AddLayout(repository, "\\", "Button", "OK", "OK");
    AddLayout(repository, "\\", "Button", "Cancel", "Cancel");
    AddLayout(repository, "\\", "Button", "Apply", "Apply");
    QDialog window;
    TWinRepFormatter formatter(nullptr, &window);
    formatter.FormatNode(repository);
    const auto buttons = window.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_TRUE(buttons[0]->isDefault());
    // A new dialog already has the result Rejected, so clicking Apply first shows that it does not
    // accept. OK then changes the result, which makes the effect of Cancel visible afterwards.
    buttons[2]->click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    buttons[0]->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    buttons[1]->click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST(WinRepFormatter, LayoutErrorsCarryTheirTexts) {
    // Each entry builds one faulty layout and gives the complete message expected for it. A
    // TabSheet is a known style only inside a PageControl, so on its own it counts as unknown.
    const std::vector<std::pair<std::function<void(TRepository&)>, std::string>> cases = {
        {[](TRepository& r) { AddLayout(r, "\\", "Container", "Frame"); },
         "WinRepFormatter.AddFormatting: Unknown Container Style"},
        {[](TRepository& r) { AddLayout(r, "\\", "Container", "TabSheet"); },
         "WinRepFormatter.AddFormatting: Unknown Container Style"},
        {[](TRepository& r) { AddLayout(r, "\\", "Container", "GroupBox"); },
         "WinRepFormatter Error: Container not closed"},
        {[](TRepository& r) {
             // This container is never closed either, but the FormLayout entry inside it is met
             // first and decides the message.
             AddLayout(r, "\\", "Container", "HiddenPanel");
             AddLayout(r, "\\", "FormLayout", "");
         },
         "FormLayout tag is only allowed ouside of containers"},
        {[](TRepository& r) { AddLayout(r, "\\", "Button", "Help", "Help"); },
         "FormLayout: Unknown Button Style: Help"},
    };
    for (const auto& [build, message] : cases) {
        // A new repository and window for each case, so that a layout that stopped halfway leaves
        // nothing behind for the next.
        TRepository repository;
        build(repository);
        QDialog window;
        TWinRepFormatter formatter(nullptr, &window);
        EXPECT_EQ(testsupport::ErrorMessage([&] { formatter.FormatNode(repository); }), message);
    }
}

TEST(WinRepFormatter, ValuesMoveBetweenVariablesAndControls) {
    TRepository repository;
    TRepVariable* flag = repository.AddVariable("\\", "Flag", 0, 0, "", "Flag", "");
    flag->Default().SetAsBoolean(false);
    // The value differs from the default, so the checked box below shows that a set value goes
    // before the default.
    flag->SetAsBoolean(true);
    TRepVariable* count = repository.AddVariable("\\Sub\\", "Count", 0, 5, "", "Count", "");
    // Only the default is set, and the edit has to show it: "42".
    count->Default().SetAsInteger(42);
    TRepVariable* notes = repository.AddVariable("\\Sub\\", "Notes", 2, 10, "", "Notes", "");
    // Has a value and no default; the value alone gives the variable its string type, and the two
    // lines make it a memo.
    notes->SetAsString("line 1\nline 2");

    QDialog window;
    TWinRepFormatter formatter(nullptr, &window);
    formatter.FormatNode(repository);
    // FormatNode made the controls; this call fills them, including those of variables in the
    // "\\Sub\\" node.
    formatter.VariablesToControls();
    auto* check = qobject_cast<QCheckBox*>(formatter.FindControl(flag));
    auto* edit = qobject_cast<QLineEdit*>(formatter.FindControl(count));
    auto* memo = qobject_cast<QPlainTextEdit*>(formatter.FindControl(notes));
    ASSERT_TRUE(check && edit && memo);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(edit->text(), "42");
    EXPECT_EQ(memo->toPlainText(), "line 1\nline 2");

    check->setChecked(false);
    edit->setText("17");
    memo->setPlainText("new");
    // Until this call the edits exist only in the controls. The text "17" is converted back, so
    // Count can be read as an integer.
    formatter.ControlsToVariables();
    EXPECT_FALSE(repository.GetAsBoolean("\\", "Flag"));
    EXPECT_EQ(repository.GetAsInteger("\\Sub\\", "Count"), 17);
    EXPECT_EQ(notes->AsString(), "new");
}

} // namespace
