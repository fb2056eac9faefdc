/*
 * Drives the URL generator form as a user would, by typing into its fields, and reads the result
 * from its list box. The form replaces the $ of a template with each number of a series set by its
 * start, step, finish and padding length, and shows an error line in the list when the series
 * cannot be made. Further tests run the form through Execute, which hands the lines back only on
 * OK, and check how the Help button depends on an installed handler.
 */
#include "ui/sites/URLGeneratorForm.h"

#include "ui/controls/HelpTopic.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Finds a field by its object name, so renaming a widget in the form breaks the lookup here.
QLineEdit* Edit(TURLGenerator& Form, const char* Name) {
    auto* Found = Form.findChild<QLineEdit*>(QString::fromUtf8(Name));
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
}

QString ListText(TURLGenerator& Form) {
    return Form.findChild<QPlainTextEdit*>(QStringLiteral("URLList"))->toPlainText();
}

// Selects the whole field and types Text over it, key by key.
void TypeInto(QLineEdit* Field, const QString& Text) {
    // The field needs the focus and a full selection first, so that the first key replaces the old
    // text instead of adding to it.
    Field->setFocus();
    QTest::keyClick(Field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Field, Text);
}

TEST(URLGeneratorForm, TheListFollowsEveryKeyTyped) {
    TURLGenerator Form;
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Form.Generate();
    EXPECT_EQ(ListText(Form), "http://www.example.com/file001.html\n"
                              "http://www.example.com/file021.html\n"
                              "http://www.example.com/file041.html\n"
                              "http://www.example.com/file061.html\n"
                              "http://www.example.com/file081.html\n"
                              "http://www.example.com/file101.html");

    TypeInto(Edit(Form, "Template"), "http://e/p$");
    EXPECT_EQ(ListText(Form), "http://e/p001\nhttp://e/p021\nhttp://e/p041\nhttp://e/p061\n"
                              "http://e/p081\nhttp://e/p101");
    // Each key of "5" then "0" in Finish regenerates: first 1..5, then 1..50.
    QLineEdit* Finish = Edit(Form, "Finish");
    TypeInto(Finish, "5");
    EXPECT_EQ(ListText(Form), "http://e/p001");
    QTest::keyClicks(Finish, "0");
    // 61 would pass the finish of 50, so the series ends at 41.
    EXPECT_EQ(ListText(Form), "http://e/p001\nhttp://e/p021\nhttp://e/p041");
    TypeInto(Edit(Form, "Length"), "0");
    EXPECT_EQ(ListText(Form), "http://e/p1\nhttp://e/p21\nhttp://e/p41");
    QLineEdit* Step = Edit(Form, "Step");
    Step->setFocus();
    // Two Backspaces from the end remove both digits of the step 20 and leave the field empty.
    QTest::keyClick(Step, Qt::Key_End);
    QTest::keyClick(Step, Qt::Key_Backspace);
    QTest::keyClick(Step, Qt::Key_Backspace);
    EXPECT_EQ(ListText(Form), "ERROR: Step must be specified.");
    QTest::keyClicks(Step, "1");
    // 1 to 50 in steps of 1 makes 50 lines, with 49 breaks between them and none after the last.
    EXPECT_EQ(ListText(Form).count(QLatin1Char('\n')), 49);
}

TEST(URLGeneratorForm, MillionsOfLinesAreRefusedWhileTyping) {
    TURLGenerator Form;
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    TypeInto(Edit(Form, "Step"), "1");
    // The list is made anew at each digit: up to 50000 the series is still within the cap of
    // 100000, and from 500000 on it is refused.
    TypeInto(Edit(Form, "Finish"), "5000000");
    EXPECT_EQ(ListText(Form),
              "ERROR: The series has 5000000 numbers; at most 100000 can be generated.");
    TypeInto(Edit(Form, "Finish"), "3");
    TypeInto(Edit(Form, "Length"), "99999999999");
    // Too long for a 32-bit number: it counts as 0, so no padding.
    EXPECT_EQ(ListText(Form).section(QLatin1Char('\n'), 0, 0), "http://www.example.com/file1.html");
    TypeInto(Edit(Form, "Length"), "1000000");
    EXPECT_EQ(ListText(Form), "ERROR: Length must not be more than 255.");
}

TEST(URLGeneratorForm, OKReplacesTheLinesAndCancelKeepsThem) {
    TURLGenerator Form;
    std::vector<std::string> Lines = {"http://old/"};
    // Execute does not return until the dialog closes, so the typing is queued beforehand and runs
    // inside the dialog's own event loop.
    QTimer::singleShot(0, &Form, [&Form] {
        TypeInto(Edit(Form, "Finish"), "41");
        // Enter in a field presses the default button, OK.
        QTest::keyClick(Edit(Form, "Finish"), Qt::Key_Return);
    });
    EXPECT_TRUE(Form.Execute(Lines));
    // The test never set this number; the form has it after Execute.
    EXPECT_EQ(Form.HelpContext(), 1310);
    EXPECT_EQ(Lines, (std::vector<std::string>{"http://www.example.com/file001.html",
                                               "http://www.example.com/file021.html",
                                               "http://www.example.com/file041.html"}));

    QTimer::singleShot(0, &Form, [&Form] {
        TypeInto(Edit(Form, "Finish"), "1");
        QTest::keyClick(&Form, Qt::Key_Escape);
    });
    // The finish of 1 left a single line in the form, so the three lines still in Lines show that
    // Escape handed nothing over.
    EXPECT_FALSE(Form.Execute(Lines));
    EXPECT_EQ(Lines.size(), 3u);
}

TEST(URLGeneratorForm, HelpOpensTheTopicWhenHelpIsInstalled) {
    std::vector<int> Topics;
    {
        TURLGenerator Form;
        Form.SetHelpContext(1310);
        Form.show();
        auto* Help = Form.findChild<QPushButton*>(QStringLiteral("Help"));
        ASSERT_NE(Help, nullptr);
        // No help handler is installed yet, so the button has nothing to call.
        EXPECT_FALSE(Help->isEnabled());
    }
    SetHelpHandler([&Topics](int Topic) { Topics.push_back(Topic); });
    {
        // A new form, created once the handler is in place, so that its button starts out enabled.
        TURLGenerator Form;
        Form.SetHelpContext(1310);
        Form.show();
        auto* Help = Form.findChild<QPushButton*>(QStringLiteral("Help"));
        ASSERT_TRUE(Help->isEnabled());
        QTest::mouseClick(Help, Qt::LeftButton);
    }
    // The handler refers to the local Topics, so it has to be removed before this test returns.
    SetHelpHandler(nullptr);
    EXPECT_EQ(Topics, (std::vector<int>{1310}));
}

} // namespace
