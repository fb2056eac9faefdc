#pragma once

// The link rewriters: the common base with its events, the rewriter on the
// page parser and the older rewriter on the tag tokenizer.
#include "parsing/AbstractStripParser.h"
#include "parsing/FastStripParser.h"
