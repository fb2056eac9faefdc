#include "parsing/StripParser.h"

#include "foundation/GlobalOptions.h"

std::unique_ptr<TAbstractStripParser> CreateStripParser() {
    if (UseFastStripParser.load())
        return std::make_unique<TFastStripParser>();
    return std::make_unique<TTagStripParser>();
}
