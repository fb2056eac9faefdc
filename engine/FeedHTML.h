#pragma once

#include <string>
#include <string_view>

// Feed texts go into the program's own pages, whose links can run program
// commands; what a feed carries must never become markup or a command there.

// The address when it is an http or https address, HTML-escaped for an
// attribute; empty for any other (javascript:, data:, app:, relative).
std::string SafeFeedLink(std::string_view URL);

// An item description reduced to simple formatting: the tags p, br, b, i,
// em, strong, ul, ol and li without attributes, and a with an http or https
// href (which opens in the user's web browser). Every other tag is dropped,
// script and style with their content, and comments; text is escaped (an
// entity reference stays as it is). Tags left open are closed at the end,
// and an end tag that closes nothing open is dropped.
std::string SanitizeFeedHTML(std::string_view HTML);
