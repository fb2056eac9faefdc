#pragma once

#include "foundation/Classes2.h"
#include "sites/WebAction.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The web actions of one site, in order; owns them.
//
// In the site tag the actions are the last attributes: each begins with
// "webaction=" and its type name, and the attributes after it, up to the next
// "webaction", are the action's. A reader makes the action with
// CreateWebAction, adds it here, and hands it the following attributes
// (TWebAction::ReadAttribute) until the next one.
class TWebActionList {
public:
    // The number the next action without name and number gets.
    std::int32_t NextRefNo = 1;

    // Appends Action and gives its position. An action with neither name nor
    // number gets NextRefNo, which then goes up; any other raises NextRefNo
    // above its number when it is not already.
    int Add(std::unique_ptr<TWebAction> Action);
    void Clear() { FItems.Clear(); }
    int Count() const { return FItems.Count(); }
    TWebAction* Items(int Index) const { return FItems.Items(Index); }
    // The last action whose display name equals Name exactly; null when none.
    TWebAction* FindByName(std::string_view Name) const;

    // For each action a blank and its attributes, in order: the actions' part
    // of the site tag.
    std::string GetAttributesText() const;
    // Appends GetAttributesText to Text.
    void WriteAttributes(std::string& Text) const;

private:
    TObjectList<TWebAction> FItems;
};
