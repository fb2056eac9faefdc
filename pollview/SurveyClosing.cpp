/*
 * Decides by plain substring search, anywhere in the text, whether an address or posted data ends
 * the survey.
 */
#include "pollview/SurveyClosing.h"

bool IsClosingNavigation(std::string_view Address, std::string_view PostData) {
    return IsClosingLocation(Address) || PostData.find("&cancel=") != std::string_view::npos;
}

bool IsClosingLocation(std::string_view Location) {
    return Location.find("close_survey") != std::string_view::npos;
}
