#pragma once

#include "parsing/AbstractStripParser.h"

#include <memory>

// The rewriter the global option UseFastStripParser selects.
std::unique_ptr<TAbstractStripParser> CreateStripParser();
