#pragma once

// The link rewriters: the common base with its events, the rewriter on the
// page parser and the older rewriter on the tag tokenizer.
#include "parsing/AbstractStripParser.h"
#include "parsing/FastStripParser.h"
#include "parsing/TagStripParser.h"

#include <memory>

// The rewriter the global option UseFastStripParser selects.
std::unique_ptr<TAbstractStripParser> CreateStripParser();
