#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

// Where the contents of one string literal of a script stand: the bytes
// between its quotes.
struct TScriptString {
    int64_t Offset;
    int64_t Length;
};

// Reads Text from Start up to End as JavaScript is read, and appends the
// contents of every string literal (in single or double quotes) to Strings,
// in text order. Only such contents can name a file: comments, regular
// expression literals, template literals and the code between strings never
// do, so a quote inside one of them pairs with nothing.
//
// Whether a "/" starts a regular expression or divides is told by what
// stands before it, as a browser tells it: after an operand (a name, a
// number, a string, ")" or "]") it divides, anywhere else (after an operator,
// "(", "," or a keyword such as return) a regular expression starts.
//
// A string that a line break ends before its quote is no string literal (the
// script does not run as it stands) and is not listed; reading goes on after
// the line break. So does reading after a regular expression that a line
// break ends. A string still open at End is listed up to End.
//
// Reading stops once Strings holds MaxStrings entries: a bound on what a
// script of countless tiny strings can cost.
void LexScriptStrings(std::string_view Text, int64_t Start, int64_t End,
                      std::vector<TScriptString>& Strings,
                      size_t MaxStrings = std::numeric_limits<size_t>::max());

// Whether Ahead starts with the closing tag that ends a script section in a
// browser: "</script" in any case, followed by a blank (tab, line feed, form
// feed, carriage return or space), "/" or ">". Nothing else ends it: not
// "< /script>", not "</scripts>", not a "</script" cut by the end of Ahead.
bool IsScriptSectionEnd(std::string_view Ahead);
