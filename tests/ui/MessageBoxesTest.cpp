/*
 * Drives the on-screen message box queue with real Qt widgets, finding each box among the
 * application's top-level windows and pressing its buttons from code. No event loop is run in
 * between, so a click must deliver the answer and bring up the next box before it returns. The
 * tests cover the queue's order, boxes whose owner is destroyed, and the Help button, which
 * depends on a handler set outside the queue.
 */
#include "ui/controls/MessageBoxes.h"

#include "ui/controls/HelpTopic.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Hidden boxes are skipped, since a closed one can remain a top-level widget until it is deleted.
// Qt promises no order for that list, so the tests check for a single box before using the first.
std::vector<QMessageBox*> OpenBoxes() {
    std::vector<QMessageBox*> Boxes;
    for (QWidget* Widget : QApplication::topLevelWidgets()) {
        if (auto* Box = qobject_cast<QMessageBox*>(Widget); Box != nullptr && Box->isVisible()) {
            Boxes.push_back(Box);
        }
    }
    return Boxes;
}

TEST(ScreenMessageBoxes, OneBoxAtATimeInTheOrderAsked) {
    QWidget Window;
    Window.show();
    TScreenMessageBoxes Messages(&Window);
    std::vector<std::string> Answers;
    Messages.Show({TMessageKind::Error, "<b>first</b>", TMessageButtons::Ok},
                  [&](TMessageAnswer Answer) {
                      Answers.push_back(Answer == TMessageAnswer::Ok ? "first ok" : "first ?");
                  });
    Messages.Show({TMessageKind::Question, "second", TMessageButtons::YesNo},
                  [&](TMessageAnswer Answer) {
                      Answers.push_back(Answer == TMessageAnswer::No ? "second no" : "second ?");
                  });

    auto Boxes = OpenBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0]->text(), "<b>first</b>");
    EXPECT_EQ(Boxes[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(Boxes[0]->icon(), QMessageBox::Critical);
    // After this click the old pointer no longer stands for an open box, so the list is fetched
    // again.
    Boxes[0]->button(QMessageBox::Ok)->click();

    Boxes = OpenBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0]->text(), "second");
    EXPECT_NE(Boxes[0]->button(QMessageBox::Yes), nullptr);
    // Closed without a button: the answer that does least.
    Boxes[0]->reject();
    EXPECT_EQ(Answers, (std::vector<std::string>{"first ok", "second no"}));
    EXPECT_TRUE(OpenBoxes().empty());
}

TEST(ScreenMessageBoxes, BoxesGoWithTheirOwner) {
    QWidget Window;
    Window.show();
    // Lives outside the block because it is read after the owner is destroyed.
    bool Answered = false;
    {
        TScreenMessageBoxes Messages(&Window);
        Messages.Show({TMessageKind::Plain, "open", TMessageButtons::Ok},
                      [&](TMessageAnswer) { Answered = true; });
        EXPECT_EQ(OpenBoxes().size(), 1u);
    }
    EXPECT_TRUE(OpenBoxes().empty());
    EXPECT_FALSE(Answered);
}

// A box with a help topic has a Help button only while help is installed;
// the button shows the topic and the box stays until answered.
TEST(ScreenMessageBoxes, HelpButtonShowsTheTopic) {
    QWidget Window;
    Window.show();
    TScreenMessageBoxes Messages(&Window);
    TMessage Message{TMessageKind::Error, "Error running browser", TMessageButtons::Ok};
    Message.HelpContext = 10000;
    // An empty handler means no help is installed, whatever was set before.
    SetHelpHandler({});
    Messages.Show(Message, {});
    ASSERT_EQ(OpenBoxes().size(), 1u);
    EXPECT_EQ(OpenBoxes()[0]->findChild<QPushButton*>(QStringLiteral("HelpButton")), nullptr);
    OpenBoxes()[0]->button(QMessageBox::Ok)->click();

    std::vector<int> Topics;
    SetHelpHandler([&](int Topic) { Topics.push_back(Topic); });
    bool Answered = false;
    Messages.Show(Message, [&](TMessageAnswer) { Answered = true; });
    ASSERT_EQ(OpenBoxes().size(), 1u);
    auto* Help = OpenBoxes()[0]->findChild<QPushButton*>(QStringLiteral("HelpButton"));
    ASSERT_NE(Help, nullptr);
    Help->click();
    EXPECT_EQ(Topics, std::vector<int>{10000});
    EXPECT_FALSE(Answered);
    ASSERT_EQ(OpenBoxes().size(), 1u);
    OpenBoxes()[0]->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(Answered);
    // The handler refers to the local Topics, so it is cleared before that goes out of scope.
    SetHelpHandler({});
}

} // namespace
