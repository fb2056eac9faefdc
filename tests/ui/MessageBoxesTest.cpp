#include "ui/controls/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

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

} // namespace
