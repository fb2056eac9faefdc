#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The numbered addresses of the URL generator: one address per number of an
// arithmetic series, the number padded to a fixed length and put in place of
// the "$" of a template. Texts are UTF-8.

// The generator's fields as the user typed them.
struct TURLSeriesFields {
    std::string Template;
    std::string Start;
    std::string Finish;
    std::string Step;
    std::string Padding;
    std::string Length;
};

// More lines than this would freeze the window that shows them.
inline constexpr std::int64_t MaxURLLines = 100000;
// The longest padded number.
inline constexpr std::int32_t MaxURLNumberLength = 255;
// The most characters the whole list may hold.
inline constexpr std::int64_t MaxURLListSize = 16 * 1024 * 1024;

// The entries of the generated list: warnings first (an entry of two lines
// holds a line break), then one address per number. Numbers that do not
// read count as 0; start and finish are swapped when start is the greater;
// a negative step counts down from the greater to the smaller. A step of 0,
// a series of more than MaxURLLines numbers, a length above
// MaxURLNumberLength and a list larger than MaxURLListSize give a single
// "ERROR: " entry instead.
std::vector<std::string> GenerateURLList(const TURLSeriesFields& Fields);
