#pragma once

#include <string_view>
#include <vector>

// The addresses in HTML markup that a string of a script holds: the values
// of src and href attributes ('<img src="a.png">', also with escaped
// quotes), and the start of a string that finishes such a value which the
// string before it (Previous) opened: '<img src="' + root + 'a.png" alt="">'
// gives a.png. A value that runs on past its string is computed by the
// script and names nothing as it stands.
std::vector<std::string_view> MarkupAddresses(std::string_view String, std::string_view Previous);
