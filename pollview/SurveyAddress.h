#pragma once

#include "pollview/SurveyConfig.h"

#include <string>
#include <string_view>

// Text as a query value: every byte but the letters, digits, "-", ".", "_"
// and "~" as "%" and two upper-case hexadecimal digits (RFC 3986), so any
// value reaches the survey service exactly as given.
std::string UrlEncode(std::string_view Text);

// The address of the survey page: Url, then "?p=" and the product, "&k="
// and the key, "&v=" and the version, each value encoded (Url itself is
// taken as it is). Reports "ERROR: URL not present", "ERROR: Product code
// not present", "ERROR: APIKey not present" and "WARNING: Version not
// present" for each that is empty; an empty Version becomes "UNKNOWN".
std::string SurveyAddress(TSurveyConfig& Config, TSurveyMessages& Messages);

// What keeps the window from showing a survey at the configured Url, in
// words for whoever starts it; empty when Url is a web address.
std::string SurveyUrlProblem(const std::string& Url);
