#include "sites/WebActionList.h"

#include <limits>

int TWebActionList::Add(std::unique_ptr<TWebAction> Action) {
    if (Action->Name.empty() && Action->RefNo == 0)
        Action->RefNo = NextRefNo++;
    else if (NextRefNo <= Action->RefNo)
        // A number read from a file may be the largest there is.
        NextRefNo = Action->RefNo == std::numeric_limits<std::int32_t>::max() ? Action->RefNo
                                                                              : Action->RefNo + 1;
    return FItems.Add(std::move(Action));
}

TWebAction* TWebActionList::FindByName(std::string_view Name) const {
    for (int I = FItems.Count() - 1; I >= 0; --I)
        if (FItems[I]->DisplayName() == Name)
            return FItems[I];
    return nullptr;
}

std::string TWebActionList::GetAttributesText() const {
    std::string Text;
    WriteAttributes(Text);
    return Text;
}

void TWebActionList::WriteAttributes(std::string& Text) const {
    for (const auto& Action : FItems.List()) {
        Text += ' ';
        Action->WriteAttributes(Text);
    }
}
