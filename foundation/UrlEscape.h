#pragma once

#include <string>
#include <string_view>

// Percent-encoding of query and form values and the escaping of text put
// into XML and double-quoted attributes.

// `S` with every byte 0 to 32 and every byte found in `Extra` written as "%"
// and two upper-case hexadecimal digits; other bytes stay. With "%" in
// `Extra`, `UnQuoteChars` gives back exactly the text that went in.
std::string PercentEncode(std::string_view S, std::string_view Extra);

// The same appended to `Out`; `S` must not lie inside `Out`.
void AppendPercentEncoded(std::string& Out, std::string_view S, std::string_view Extra);

// `S` with every byte 0 to 32 and each of "#", "%", "+" and "=" written as "%"
// and two upper-case hexadecimal digits; other bytes (also those above 127)
// stay. "%" is encoded as well so that `UnQuoteChars` gives back exactly the
// text that went in.
std::string QuoteChars(std::string_view S);

// The same for form field names and values, with the set: bytes 0 to 32 and
// "#", "$", "%", "&", "+", "/" and "=".
std::string QuoteFormChars(std::string_view S);

// Every "%" and the two characters after it become the byte whose
// hexadecimal value they give; two characters that are no hexadecimal number
// give a blank. "+" stays. A "%" with one character after it at the end reads
// that digit alone; a "%" that ends the text stays as it is.
std::string UnQuoteChars(std::string_view S);

// A backslash before every double quote, single quote and backslash, for
// text put into a quoted script string.
std::string EscapeScriptQuotes(std::string_view S);

// "&", "<", ">" and the double quote as "&amp;", "&lt;", "&gt;" and "&quot;";
// the values go inside double-quoted attributes, so the quote must be
// encoded too.
std::string XMLEncode(std::string_view S);

// "&amp;", "&lt;", "&gt;" and "&quot;" in any case back to their characters,
// in one pass (so "&amp;lt;" gives "&lt;"); any other "&" sequence stays.
std::string XMLDecode(std::string_view S);
