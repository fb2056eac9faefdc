#pragma once

// The tag files of the program: the tag model, the event-driven tokenizer
// that reads them, the data file shared by several parts and the page
// templates built on the tokenizer.
#include "foundation/DataStreamer.h"
#include "foundation/HTMLDocument.h"
#include "foundation/MetaHTML.h"
#include "foundation/TagModel.h"
#include "foundation/TagTokenizer.h"
