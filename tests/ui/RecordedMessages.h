#pragma once

#include "ui/controls/MessageBoxes.h"

#include <string>
#include <vector>

namespace testsupport {

// Message boxes for tests: keeps the text of every box and answers it at
// once with OK.
class TRecordedMessages : public TMessageBoxes {
public:
    void Show(const TMessage& Message, TMessageAnswered Answered) override {
        Shown.push_back(Message.Text);
        if (Answered) {
            Answered(TMessageAnswer::Ok);
        }
    }
    std::vector<std::string> Shown;
};

} // namespace testsupport
