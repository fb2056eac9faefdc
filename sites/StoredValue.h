#pragma once

#include <string>
#include <string_view>

class TAttr;

// How every text value of a site's stored text is written (the site tag with
// its start addresses and web actions, the filter items) and of the
// schedules in NewData.dat, so that each reads back identical.
//
// A value is written in the quotes its attribute uses (double quotes, or
// single quotes for a filter item's value) when it can stand there
// unchanged; otherwise it is written between double quotes with the
// backslash escape (EscapeString). A value between double quotes is read
// through DeEscapeString, a value between single quotes or bare as it
// stands. A double-quoted value without backslash, double quote or line
// break is the same in both forms, so such values are written exactly as
// the plain format has them.

// Appends a blank, Name, "=" and Value quoted as above; Quote is the quote
// the attribute uses, '"' or '\''.
void AppendQuotedValue(std::string& Text, std::string_view Name, std::string_view Value,
                       char Quote = '"');

// Appends a blank, Name, "=" and Value without quotes when it can stand bare
// (not empty, no blank or control character, no quote and no ">"), else as
// AppendQuotedValue does.
void AppendBareValue(std::string& Text, std::string_view Name, std::string_view Value);

// The value of an attribute written by either of the above.
std::string StoredValue(const TAttr& Attr);
