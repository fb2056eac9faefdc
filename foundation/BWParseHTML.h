#pragma once

// The tag files of the program: the tag model, the event-driven tokenizer
// that reads them and the data file shared by several parts.
#include "foundation/DataStreamer.h"
#include "foundation/TagModel.h"
#include "foundation/TagTokenizer.h"
