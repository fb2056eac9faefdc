#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text helpers over byte strings. Positions are 0-based; where a position
// can also mean "past the end, no more text" it is std::string::npos. Case is
// ignored for the ASCII letters only. None keeps state; all are thread-safe.

// The backslash escape that lets any text stand inside a double-quoted
// attribute of a tag file: ">" -> "\G", "<" -> "\L", LF -> "\N", CR -> "\R",
// '"' -> "\Q", "\" -> "\\"; every other byte is copied.
std::string EscapeString(std::string_view S);
// Undoes EscapeString; the escape letters may be in either case, a backslash
// before any other character gives that character, and a backslash at the
// very end stays.
std::string DeEscapeString(std::string_view S);
// Puts a backslash before every double quote, single quote and backslash.
std::string EscapeQuotes(std::string_view S);

// Position of the first C in the zero-terminated text P; npos when P is null,
// empty or holds no C (the terminating zero is never found).
std::size_t CharPos(char C, const char* P);

// The text from Pos up to the next D. Pos moves past that D, or becomes npos
// when the end of S was reached; with Pos npos (or past the end) the result
// is empty and Pos npos.
std::string GetNextToken(std::string_view S, char D, std::size_t& Pos);

// The segment from Pos up to the next D; with Trim, characters of code 32 or
// less are dropped at both ends. Pos is left on the delimiter (the caller
// steps over it), or becomes npos when the end of S was reached.
std::string ExtractStringSegment(std::string_view S, std::size_t& Pos, char D, bool Trim);

// Every segment of S between the delimiters D: a trailing D gives a last
// empty item, and an empty S one empty item.
std::vector<std::string> SplitString(std::string_view S, char D, bool Trim);

// S with every occurrence of OldText (ignoring ASCII case) replaced by
// NewText, scanning on after each inserted text, so NewText may contain
// OldText. An empty OldText replaces nothing.
std::string ReplaceString(std::string_view S, std::string_view OldText, std::string_view NewText);

// The digits of S grouped in threes from the right with ",", whatever the
// locale; a leading minus stays in front. Three digits or fewer are returned
// unchanged.
std::string AddThousandSeparators(std::string_view S);

// The class library's integer conversion: leading blanks, an optional sign,
// then decimal digits or "$" and hexadecimal digits, nothing after. Decimal
// values must fit 32 bits signed; hexadecimal ones up to $FFFFFFFF are taken
// as the 32-bit pattern ($FFFFFFFF is -1). Nothing when S is no such integer.
std::optional<int32_t> TryStrToInt(std::string_view S);
// As TryStrToInt; raises EConvertError "'S' is not a valid integer value".
int32_t StrToInt(std::string_view S);
// As TryStrToInt, 0 when S is no integer; never raises.
int32_t SafeStrToInt(std::string_view S);

// The general float text, the same in every locale: at most 15 significant
// digits and "." as the decimal separator; fixed notation unless the value
// has more than 15 digits before the point or is below 0.00001, then
// scientific notation as in 1.5E-6 and 1E20. "NAN", "INF" and "-INF" for the
// values that are no number.
std::string FloatToStr(double Value);

// How much of a text is shown where a long one would swamp what shows it (a
// report row, a log line): addresses run to 64 KiB, and a list keeps them
// whole, but a reader needs only their start and end.
inline constexpr std::size_t ShownTextMost = 1024;
// S when it has at most Most bytes; otherwise its start and its end with
// "..." between, Most bytes in all, cut between characters of UTF-8.
std::string ShortenedText(std::string_view S, std::size_t Most = ShownTextMost);
// S with every run of bytes above code 32 that is longer than Most
// shortened as ShortenedText does; the blanks between stay.
std::string ShortenLongWords(std::string_view S, std::size_t Most = ShownTextMost);

// S without any character of code 32 or less.
std::string RemoveWhiteSpace(std::string_view S);

// Upper-case hexadecimal digit of the low 4 bits of V.
char HexNibble(int V);
// Two upper-case hexadecimal digits of the low 8 bits of V, high digit first.
std::string HexByte(int V);
// S read as hexadecimal digits (either case), Default at the first other
// character, 0 for an empty S. Digits beyond 32 bits shift out at the top.
int32_t HexToInt(std::string_view S, int32_t Default);

int MaxInteger(int A, int B);
