#pragma once

// The page parser: records and the shared parse factory, the tokenizer, the
// writer, and the iterator and plug-ins that passes use.
#include "parsing/FastHTMLData.h"
#include "parsing/FastHTMLPlugIn.h"
#include "parsing/FastHTMLReader.h"
#include "parsing/FastHTMLWriter.h"
#include "parsing/Identifiers.h"
#include "parsing/ParseFactory.h"
#include "parsing/ParseIterator.h"
