/*
 * Reads the global switch at each call, so flipping it affects only rewriters created later, not
 * existing ones.
 */
#include "parsing/StripParser.h"

#include "foundation/GlobalOptions.h"
#include "parsing/FastStripParser.h"
#include "parsing/TagStripParser.h"

std::unique_ptr<TAbstractStripParser> CreateStripParser() {
    if (UseFastStripParser.load())
        return std::make_unique<TFastStripParser>();
    return std::make_unique<TTagStripParser>();
}
