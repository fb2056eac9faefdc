#pragma once

#include <string>
#include <string_view>

// UTF-8, the program's text form, and the code page windows-1252 that older
// files and feeds are written in.

// The code point of the UTF-8 sequence at Pos, moving Pos past it. A byte
// that does not begin a complete, shortest-form sequence of a Unicode scalar
// value gives U+FFFD and moves Pos on by that one byte. Pos must be below the
// size of S.
char32_t NextUTF8(std::string_view S, std::size_t& Pos);

// Appends the UTF-8 form of Code; a surrogate or a value beyond U+10FFFF is
// appended as U+FFFD.
void AppendUTF8(std::string& Out, char32_t Code);

// S with every byte that is not part of a valid UTF-8 sequence replaced by
// U+FFFD; valid text comes back unchanged.
std::string ValidUTF8(std::string_view S);

// The windows-1252 text S as UTF-8. The five bytes the code page leaves
// undefined (81, 8D, 8F, 90, 9D) stand for the control characters of the same
// number, as web browsers read them.
std::string Windows1252ToUTF8(std::string_view S);

// The windows-1252 byte (0 to 255) of Code, or -1 when the code page has no
// character for it.
int Windows1252Byte(char32_t Code);
