/*
 * Ties registration with a parser, if one is given, to object lifetime.
 */
#include "parsing/FastHTMLPlugIn.h"

#include "parsing/FastHTMLParser.h"

TFastHTMLPlugIn::TFastHTMLPlugIn(TFastHTMLParser* AParser) : FParser(AParser) {
    if (FParser != nullptr)
        FParser->RegisterPlugIn(this);
}

TFastHTMLPlugIn::~TFastHTMLPlugIn() {
    // FParser is never reset, so a non-null parser must still exist here.
    if (FParser != nullptr)
        FParser->UnregisterPlugIn(this);
}
