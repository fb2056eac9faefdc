#pragma once

#include <cstdint>
#include <string>

// The User-Agent text of the program's requests. `Kind` is the option
// "Referer": 1 Internet Explorer 7, 2 Firefox 2, 3 the user's own text
// (`CustomText`, sent as it stands, also when empty), anything else
// "Quillfen/" and the program's version.
std::string GetUserAgent(std::int32_t Kind, const std::string& CustomText);

// The name of the system that the browser texts claim. The texts are those of
// Windows browsers, and this system has no Windows version to name, so it is
// what they give when the version cannot be found: "Windows 95".
std::string UserAgentSystemName();
