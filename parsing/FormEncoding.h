#pragma once

#include <string>
#include <string_view>

// The application/x-www-form-urlencoded coding of form names and values, as
// browsers send a form (WHATWG URL standard, section 5): ASCII letters,
// digits and "*", "-", ".", "_" stay; a blank becomes "+"; every other byte
// (bytes above 127 included) becomes "%" and two upper-case hexadecimal
// digits. So "%41" and "a;b" arrive at the server as typed.
std::string FormURLEncode(std::string_view S);
// The same appended to Out; S must not lie inside Out.
void AppendFormURLEncoded(std::string& Out, std::string_view S);

// The reverse: "+" gives a blank and "%" with two hexadecimal digits gives
// that byte; a "%" not followed by two hexadecimal digits stays as it is.
std::string FormURLDecode(std::string_view S);
