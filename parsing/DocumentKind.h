#pragma once

#include <cstdint>

// The kinds of document the page parser reads, and the link rewriters with
// it: a page, a whole script file, or a whole style sheet. The numbers are
// those the callers have always passed.
enum class TDocumentKind : uint8_t { Page = 0, Script = 1, StyleSheet = 2 };
