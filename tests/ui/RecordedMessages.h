#pragma once

#include "ui/controls/MessageBoxes.h"

#include <deque>
#include <string>
#include <vector>

namespace testsupport {

// Message boxes for tests: keeps the text of every box and answers it at
// once, with the next of Answers while there are any, else with OK. While
// Hold is set a box stays open instead: its answer waits in Held.
class TRecordedMessages : public TMessageBoxes {
public:
    void Show(const TMessage& Message, TMessageAnswered Answered) override {
        Shown.push_back(Message.Text);
        Messages.push_back(Message);
        if (Hold) {
            Held.push_back(std::move(Answered));
            return;
        }
        TMessageAnswer Answer = TMessageAnswer::Ok;
        if (!Answers.empty()) {
            Answer = Answers.front();
            Answers.pop_front();
        }
        if (Answered) {
            Answered(Answer);
        }
    }
    // Answers the oldest box still open.
    void Answer(TMessageAnswer Answer) {
        TMessageAnswered Answered = std::move(Held.front());
        Held.pop_front();
        if (Answered)
            Answered(Answer);
    }
    std::vector<std::string> Shown;
    std::vector<TMessage> Messages;
    std::deque<TMessageAnswer> Answers;
    bool Hold = false;
    std::deque<TMessageAnswered> Held;
};

} // namespace testsupport
