#pragma once

#include "sites/FilterItem.h"

#include <string>
#include <string_view>

// The texts of the Filters page: the line that shows a rule, and the
// rewriting of the rule numbers in the advanced expression when rules are
// deleted or moved. Plain text work, kept apart from the widgets.

// The line of Item shown at visible position Index (from 0). With Advanced
// (the advanced expression is in use) the line begins with its number and
// ") ", and Include and Required rules read "When ".
std::string FilterRuleLine(const TFilterItem& Item, int Index, bool Advanced);

// Expression with the numbers A and B exchanged wherever a run of digits
// reads exactly as one of them in decimal ("01" is neither 1 nor anything
// else).
std::string SwapRuleNumbers(std::string_view Expression, int A, int B);

// Expression after the rule numbered Deleted (from 1) was deleted: that
// number becomes "[deleted]", higher numbers go down by one, lower ones
// stay. A digit run counts by its value ("01" is 1); one too long for a
// number stays as it is.
std::string RenumberAfterDelete(std::string_view Expression, int Deleted);
