#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

// Reading and writing a string of bytes from and to a stream.

// With `Count` 0 or more: the next `Count` bytes from the current position,
// fewer when the stream ends first. With `Count` negative: the whole stream,
// read from its start wherever the position was. A short read leaves the
// stream usable (its end-of-file state is cleared).
std::string StreamToString(std::istream& Stream, int64_t Count);

// Writes the bytes of `S` at the current position.
void StringToStream(std::ostream& Stream, std::string_view S);
