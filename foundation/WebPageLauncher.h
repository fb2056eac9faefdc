#pragma once

#include <string>

// Sending the user to a web page outside the program.

// "?v=" followed by the program's version, which tells the product's web
// site which version the user runs.
std::string GetVersionQuery();

// Whether OpenWebPage opens URL: an http, https or mailto address (scheme in
// any case, something after it).
bool MayOpenWebPage(const std::string& URL);

// Opens URL in the user's default browser (a mailto address in the mail
// program), with the version query added when AddVersionQuery is set: after
// the address's own query joined by "&", and always before a fragment.
//
// Pages choose these addresses, so only http, https and mailto addresses are
// opened; anything else (a file: address, a local path, another scheme that
// could start a program) is ignored. True when the address was handed to the
// desktop's opener; what the opener then does is not reported.
bool OpenWebPage(const std::string& URL, bool AddVersionQuery);
