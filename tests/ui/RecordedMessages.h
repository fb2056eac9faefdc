#pragma once

#include "ui/controls/MessageBoxes.h"

#include <deque>
#include <string>
#include <vector>

namespace testsupport {

// Message boxes for tests: keeps the text of every box and answers it at
// once, with the next of Answers while there are any, else with OK.
class TRecordedMessages : public TMessageBoxes {
public:
    void Show(const TMessage& Message, TMessageAnswered Answered) override {
        Shown.push_back(Message.Text);
        TMessageAnswer Answer = TMessageAnswer::Ok;
        if (!Answers.empty()) {
            Answer = Answers.front();
            Answers.pop_front();
        }
        if (Answered) {
            Answered(Answer);
        }
    }
    std::vector<std::string> Shown;
    std::deque<TMessageAnswer> Answers;
};

} // namespace testsupport
