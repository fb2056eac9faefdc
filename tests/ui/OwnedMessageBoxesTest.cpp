#include "ui/controls/MessageBoxes.h"

#include "tests/ui/OpenMessageBoxes.h"
#include "tests/ui/RecordedMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::OpenMessageBoxes;

// A window that asks two questions, then is freed with the first still open
// and the second waiting: neither answer reaches it, neither box stays, and
// a box asked by the main window behind them still gets its turn.
TEST(OwnedMessageBoxes, BoxesOfAFreedWindowGoWithItAndTheQueueMovesOn) {
    QWidget Main;
    Main.show();
    TScreenMessageBoxes Screen(&Main);
    std::vector<std::string> Answers;
    auto* Window = new QWidget(&Main, Qt::Dialog);
    Window->show();
    TWindowMessageBoxes Boxes(Screen, Window);
    Boxes.Show({TMessageKind::Question, "first", TMessageButtons::YesNo},
               [&](TMessageAnswer) { Answers.push_back("first"); });
    Boxes.Show({TMessageKind::Question, "second", TMessageButtons::YesNo},
               [&](TMessageAnswer) { Answers.push_back("second"); });
    Screen.Show({TMessageKind::Plain, "main", TMessageButtons::Ok},
                [&](TMessageAnswer) { Answers.push_back("main"); });
    auto Open = OpenMessageBoxes();
    ASSERT_EQ(Open.size(), 1u);
    EXPECT_EQ(Open[0]->text(), "first");
    // Modal to the window that asked, not to the main window.
    EXPECT_EQ(Open[0]->parentWidget(), Window);

    delete Window;
    QApplication::processEvents();
    Open = OpenMessageBoxes();
    ASSERT_EQ(Open.size(), 1u);
    EXPECT_EQ(Open[0]->text(), "main");
    EXPECT_EQ(Open[0]->parentWidget(), &Main);
    Open[0]->button(QMessageBox::Ok)->click();
    EXPECT_EQ(Answers, std::vector<std::string>{"main"});
    EXPECT_TRUE(OpenMessageBoxes().empty());
}

// Through any boxes (here the recorded ones of the tests), an answer that
// comes after the asking window is gone is dropped.
TEST(OwnedMessageBoxes, ALateAnswerDoesNotReachAFreedWindow) {
    testsupport::TRecordedMessages Recorded;
    Recorded.Hold = true;
    int Called = 0;
    {
        QWidget Window;
        TWindowMessageBoxes Boxes(Recorded, &Window);
        Boxes.Show({TMessageKind::Question, "kept", TMessageButtons::YesNo},
                   [&](TMessageAnswer) { ++Called; });
        Boxes.Show({TMessageKind::Question, "dropped", TMessageButtons::YesNo},
                   [&](TMessageAnswer) { ++Called; });
        ASSERT_EQ(Recorded.Messages.size(), 2u);
        EXPECT_EQ(Recorded.Messages[0].Owner, &Window);
        Recorded.Answer(TMessageAnswer::Yes);
        EXPECT_EQ(Called, 1);
    }
    Recorded.Answer(TMessageAnswer::Yes);
    EXPECT_EQ(Called, 1);
}

} // namespace
