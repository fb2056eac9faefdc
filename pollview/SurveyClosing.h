#pragma once

#include <string_view>

// The survey page says it is done by navigating to an address that holds
// "close_survey", or by posting a form whose data holds "&cancel=" (its
// Cancel button). Both are compared exactly, case included.
bool IsClosingNavigation(std::string_view Address, std::string_view PostData);

// After a page has loaded: its address holds "close_survey".
bool IsClosingLocation(std::string_view Location);
